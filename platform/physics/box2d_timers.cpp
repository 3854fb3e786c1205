// Box2D times every step and every island with b2Timer, for its b2Profile: some 300 clock reads
// a step, a fifth of a headless game's time, for figures nothing here reads. libbox2d calls
// these three through the dynamic linker's indirection, so the definitions in our executable
// take their place: the timers do nothing and the profile reads zero. The step is untouched
// (the timers decide nothing in it), and a bare b2World in the same process (the benchmarks'
// halves) is timed alike, so the two still compare like with like. The link options of
// gf_platform make every executable that links it take this file.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
