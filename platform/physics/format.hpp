#pragma once
// Numbers as the physics module's error lines print them.
#include <cstdio>
#include <string>

#include "platform/core/math.hpp"

namespace gf {

inline std::string formatNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

inline std::string formatVec(Vec2 v) {
    return "(" + formatNumber(v.x) + ", " + formatNumber(v.y) + ")";
}

}  // namespace gf
