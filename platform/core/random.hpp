#pragma once
// Seeded random numbers: integers from a half-open range, floats from a closed range.
#include <cstdint>
#include <random>

namespace gf {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // [lo, hi); an empty range (hi <= lo) answers lo.
    int range(int lo, int hi);
    // [lo, hi]; bounds in either order.
    float range(float lo, float hi);

  private:
    std::mt19937_64 engine_;
};

}  // namespace gf
