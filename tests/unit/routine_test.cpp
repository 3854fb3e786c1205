// Routines: waits in game time, next frame, conditions, and their end with the owner.
#include <gtest/gtest.h>

#include "tests/unit/probe.hpp"

using namespace gftest;

namespace {

// Test component whose routines log the frame number each time they run on, so a test can compare
// exact frames.
class Waiter : public gf::Behaviour {
    GF_COMPONENT(Waiter)
  public:
    // Shared by both routines and never cleared, so a second routine on the same component appends
    // after the first one's entries.
    std::vector<uint64_t> resumedAt;
    bool flag = false;
    // Each wait begins in the frame the one before it resumed in, so the delays add up from there.
    gf::Routine waits(double seconds, int times) {
        for (int i = 0; i < times; ++i) {
            co_await gf::Wait{seconds};
            resumedAt.push_back(world().frame());
        }
    }
    gf::Routine untilFlag() {
        resumedAt.push_back(world().frame());
        // The condition is read again on later frames, so setting the flag does not resume the
        // routine by itself.
        co_await gf::Until{[this] { return flag; }};
        resumedAt.push_back(world().frame());
        co_await gf::NextFrame{};
        resumedAt.push_back(world().frame());
    }
};

}  // namespace

TEST(Routines, WaitResumesOnTheFirstFrameAtOrAfterItsDeadline) {
    Fixture f;
    Waiter* w = nullptr;
    f.load([&](gf::World& world) { w = &world.add<Waiter>(world.create("W")); });
    f.frames(1);  // frame 1
    w->startRoutine(w->waits(0.3, 2));
    f.frames(40);
    // 0.3 s is 18 frames: started in frame 1, resumed in frames 19 and 37.
    EXPECT_EQ(w->resumedAt, (std::vector<uint64_t>{19, 37}));
    f.world.setTimeScale(0);
    w->startRoutine(w->waits(0.0, 1));
    f.frames(1);
    EXPECT_EQ(w->resumedAt.size(), 3u) << "a zero wait resumes next frame even when paused";
}

TEST(Routines, StartingRunsToTheFirstWaitAndConditionsAreCheckedEachFrame) {
    Fixture f;
    Waiter* w = nullptr;
    f.load([&](gf::World& world) { w = &world.add<Waiter>(world.create("W")); });
    w->startRoutine(w->untilFlag());
    EXPECT_EQ(w->resumedAt, (std::vector<uint64_t>{0})) << "runs at once to its first wait";
    f.frames(5);
    w->flag = true;
    f.frames(2);
    // Frames 1 to 5 find the flag false, frame 6 sees it set, and NextFrame adds frame 7.
    EXPECT_EQ(w->resumedAt, (std::vector<uint64_t>{0, 6, 7}));
}

TEST(Routines, TimeScaleZeroHoldsWaitsAndDeactivationEndsThem) {
    Fixture f;
    Waiter* w = nullptr;
    gf::Obj o;
    f.load([&](gf::World& world) {
        o = world.create("W");
        w = &world.add<Waiter>(o);
    });
    w->startRoutine(w->waits(0.1, 3));
    f.world.setTimeScale(0);
    f.frames(100);
    EXPECT_TRUE(w->resumedAt.empty());
    f.world.setTimeScale(1);
    // 0.1 s is 6 frames, so seven frames cover the first wait but not the second.
    f.frames(7);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    o.setActive(false);
    // The routine is still counted until the next frame runs.
    EXPECT_EQ(f.world.runningRoutines(), 1u);
    f.frames(1);
    EXPECT_EQ(f.world.runningRoutines(), 0u) << "deactivation ends the owner's routines";
    o.setActive(true);
    // Sixty frames would cover both remaining waits, so an unchanged count shows that reactivation
    // does not revive the routine.
    f.frames(60);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    w->startRoutine(w->waits(0.1, 3));
    o.destroy();
    f.frames(1);
    EXPECT_EQ(f.world.runningRoutines(), 0u) << "destruction ends them too";
}
