#include "platform/core/random.hpp"

#include <utility>

namespace gf {

int Random::range(int lo, int hi) {
    if (!queued_.empty()) {
        int v = queued_.front();
        queued_.pop_front();
        if (v >= lo && (v < hi || (hi <= lo && v == lo))) return v;
        ++rejected_;
    }
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(engine_);
}

int Random::seedBits() {
    return int(engine_() >> 34);
}

float Random::range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) return lo;
    // uniform_real_distribution is half-open; nudge the top so hi itself can come out.
    std::uniform_real_distribution<float> d(lo, std::nextafter(hi, hi + 1.0f));
    return d(engine_);
}

}  // namespace gf
