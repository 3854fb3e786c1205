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

// GCC 12 at -O2 and above reports a bogus -Wrestrict inside std::string's operator+ here (GCC bug
// 105329: the inlined memcpy "may overlap up to 9223372036854775813 bytes"); only that warning is
// silenced, only here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
inline std::string formatVec(Vec2 v) {
    return "(" + formatNumber(v.x) + ", " + formatNumber(v.y) + ")";
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace gf
