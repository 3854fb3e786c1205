#pragma once
// Seeded random numbers: integers from a half-open range, floats from a closed range. The same
// seed gives the same numbers on every platform (the engine and the draws are defined to the
// bit), so that a recorded game replays anywhere.
#include <cstdint>
#include <deque>
#include <random>

namespace gf {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // [lo, hi); an empty range (hi <= lo) answers lo. A queued value comes first (see queue).
    int range(int lo, int hi);
    // [lo, hi]; bounds in either order.
    float range(float lo, float hi);
    // A raw number in [0, 2^30) for seeding a cosmetic effect (a particle burst); never taken
    // from the queue, so that an effect does not eat a game draw a test has queued.
    int seedBits();

    // The next integer draws answer these values, in order, instead of drawing (scenarios use
    // this for exact draws). A queued value outside a draw's range is dropped and that draw is
    // made as usual; `rejected` counts such values, so that the caller can report them.
    void queue(int value) { queued_.push_back(value); }
    size_t queued() const { return queued_.size(); }
    size_t rejected() const { return rejected_; }

  private:
    uint64_t below(uint64_t n);  // [0, n), n > 0
    float canonical();           // [0, 1)

    std::mt19937_64 engine_;
    std::deque<int> queued_;
    size_t rejected_ = 0;
};

}  // namespace gf
