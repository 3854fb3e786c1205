#pragma once
// Sums on one 8-bit colour channel that the blends, the turned copies and the ribbons share.
#include <cstdint>

namespace gf::raster {

// x / 255 for x in 0 .. 255 * 255 + 128, rounded to the nearest as SDL rounds its blends.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

}  // namespace gf::raster
