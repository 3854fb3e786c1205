#pragma once
// Counters that may grow without end (stored totals, counts a scenario can set to any value)
// stop at the ends of their type instead of wrapping to the other end.
#include <climits>

namespace gf {

constexpr int saturatingAdd(int a, int b) {
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
    return sum;
}

}  // namespace gf
