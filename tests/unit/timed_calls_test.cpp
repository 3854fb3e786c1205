// Timed calls by method name: delays, repeats, cancels, time scale and unknown names.
#include <gtest/gtest.h>

#include "tests/unit/probe.hpp"

using namespace gftest;

namespace {

// Checks how often a timed call runs, counted in frames of 1/60 s: each test schedules by method
// name on a probe, steps the fixture's world, then reads the probe's call counter, the journal or
// the world's log. The table varies delay, interval and frame count, and the single tests cover
// cancelling, pausing, destruction, unknown names and direct calls.
struct TimedCase {
    const char* what;
    float delay;
    float interval;  // < 0: once
    int frames;
    int expectedCalls;
};

class TimedCalls : public ::testing::TestWithParam<TimedCase> {};

}  // namespace

TEST_P(TimedCalls, RunAsOftenAsTheirDelayAndIntervalAllow) {
    const TimedCase& c = GetParam();
    Fixture f;
    Probe* p = &f.single();
    if (c.interval < 0)
        p->invoke("ping", c.delay);
    else
        p->invokeRepeating("ping", c.delay, c.interval);
    EXPECT_EQ(p->calls, 0) << "never inside the scheduling call";
    f.frames(c.frames);
    EXPECT_EQ(p->calls, c.expectedCalls) << c.what;
}

// Both ends count: 0.5 s repeated every 0.5 s falls due on frames 30, 60, 90 and 120, so 120
// frames give four calls. With no delay and a 1 s interval the calls land on frames 1, 61 and 121,
// hence 121 frames for three.
INSTANTIATE_TEST_SUITE_P(
    Table, TimedCalls,
    ::testing::Values(TimedCase{"at once runs in the first frame", 0, -1, 1, 1},
                      TimedCase{"0.2 s lands on frame 12, not 13", 0.2f, -1, 12, 1},
                      TimedCase{"0.2 s not yet on frame 11", 0.2f, -1, 11, 0},
                      TimedCase{"once stays once", 0.1f, -1, 120, 1},
                      TimedCase{"repeat every 0.5 s over 2 s", 0.5f, 0.5f, 120, 4},
                      TimedCase{"an interval shorter than a frame runs once a frame", 0, 0.001f, 30,
                                30},
                      TimedCase{"first call at once, then every second", 0, 1.0f, 121, 3}));

TEST(TimedCallsControl, CancelByNameStopsEveryPendingCallOfThatName) {
    Fixture f;
    Probe* p = &f.single();
    p->invoke("ping", 0.1f);
    p->invokeRepeating("ping", 0.05f, 0.05f);
    p->invoke("pingArg", 0.1f);
    EXPECT_TRUE(p->isInvoking("ping"));
    p->cancelInvoke("ping");
    EXPECT_FALSE(p->isInvoking("ping"));
    f.frames(30);
    EXPECT_EQ(p->calls, 0);
    // The one entry comes from pingArg, since ping never ran.
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "p:ping0"), 1) << "other names run";
}

TEST(TimedCallsControl, TimeScaleZeroFreezesThemAndInactiveObjectsKeepThem) {
    Fixture f;
    Probe* p = &f.single();
    gf::Obj o = p->object();
    p->invoke("ping", 0.5f);
    // The 0.5 s delay is 30 frames: 10 here and 20 after the freeze, so the 600 frozen frames must
    // add nothing.
    f.frames(10);
    f.world.setTimeScale(0);
    f.frames(600);
    EXPECT_EQ(p->calls, 0);
    f.world.setTimeScale(1);
    o.setActive(false);
    f.frames(20);
    EXPECT_EQ(p->calls, 1) << "a timed call runs while its object is inactive";
}

TEST(TimedCallsControl, UnknownNameIsOneErrorLineAndCallsEndWithTheirBehaviour) {
    Fixture f;
    Probe* p = &f.single();
    gf::Obj o = p->object();
    p->invoke("no_such_method", 0);
    // No frame has run yet, so the error must come from the scheduling call itself.
    EXPECT_EQ(f.world.log().count("has no method 'no_such_method'"), 1u);
    p->invokeRepeating("ping", 0, 0.1f);
    o.destroy();
    f.frames(1);
    EXPECT_EQ(f.world.pendingTimedCalls(), 0u);
    f.frames(10);  // nothing runs on the freed behaviour
}

TEST(TimedCallsControl, MethodTableTakesAnIntegerArgument) {
    Fixture f;
    Probe* p = &f.single();
    EXPECT_TRUE(p->call("pingArg", 7));
    EXPECT_EQ(p->arg, 7);
    EXPECT_FALSE(p->call("missing"));
    EXPECT_EQ(f.world.log().count("has no method 'missing'"), 1u);
}
