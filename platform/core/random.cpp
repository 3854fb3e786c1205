#include "platform/core/random.hpp"

#include <cmath>
#include <utility>

namespace gf {

namespace {

// The high and low 64 bits of a * b.
void multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    low = (middle << 32) | (p00 & 0xffffffffu);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

}  // namespace

// The draws are made here, not by the standard library's distributions: those are the
// library's own algorithms, and the browser page's library (libc++) draws other numbers from
// the same engine than the desktop's (libstdc++). These are the very steps libstdc++ takes for
// a 64-bit engine, so the desktop's games are the games they always were, and the page's are
// the same games.
uint64_t Random::below(uint64_t n) {
    // Lemire's multiply-and-shift with rejection of the few values that would favour some.
    uint64_t high = 0, low = 0;
    multiply(engine_(), n, high, low);
    if (low < n) {
        const uint64_t threshold = (0 - n) % n;
        while (low < threshold) multiply(engine_(), n, high, low);
    }
    return high;
}

float Random::canonical() {
    // One 64-bit draw over 2^64, rounded to a float, kept below 1.
    const float u = float(engine_()) / 18446744073709551616.0f;
    return u >= 1.0f ? std::nextafter(1.0f, 0.0f) : u;
}

int Random::range(int lo, int hi) {
    if (!queued_.empty()) {
        int v = queued_.front();
        queued_.pop_front();
        if (v >= lo && (v < hi || (hi <= lo && v == lo))) return v;
        ++rejected_;
    }
    if (hi <= lo) return lo;
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(below(span)));
}

int Random::seedBits() {
    return int(engine_() >> 34);
}

float Random::range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) return lo;
    // Half-open [lo, top) with the top nudged past hi, so that hi itself can come out.
    const float top = std::nextafter(hi, hi + 1.0f);
    return canonical() * (top - lo) + lo;
}

}  // namespace gf
