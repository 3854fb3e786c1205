#pragma once
// The fitting rounds its ratios the way the layout data was tuned: the single-precision value is
// widened to double, rounded to a number of decimal places with halves going to the even
// neighbour (0.5625 to 0.562), and, where a float is kept, narrowed back.
#include <cmath>

namespace Torvane::Gaming::Engine {

// Exact powers of ten for the places the fitting uses (0 to 15).
inline double powerOfTen(int places) {
    double p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    return p;
}

// `v` rounded to `places` decimal places, halves to even, as a double. Values too large to have
// decimals at that scale, and NaN or infinities, come back as they are.
inline double roundHalfEven(double v, int places) {
    const double p = powerOfTen(places);
    const double scaled = v * p;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e16) return v;
    return std::nearbyint(scaled) / p;  // the default rounding mode rounds halves to even
}

inline float roundHalfEvenF(float v, int places) {
    return static_cast<float>(roundHalfEven(static_cast<double>(v), places));
}

}  // namespace Torvane::Gaming::Engine
