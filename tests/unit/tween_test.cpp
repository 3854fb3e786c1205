// Tweens and the panel slide: the ease-out curve, the exact end, destroyed targets, pauses.
#include <gtest/gtest.h>

#include "game/flow/panel_slide.hpp"
#include "platform/tween/tween.hpp"
#include "tests/unit/probe.hpp"

using namespace gftest;
using gf::Obj;

// Checks that tweens and the panel slide follow their curve, end exactly on their target and cope
// with changes made while they run. Each test builds objects inside the fixture's load, starts
// tweens on the world's tween system or through the slide helpers, then steps frames of 1/60 s and
// reads positions, angles and the count of running tweens. Frame counts are chosen to stop just
// before or right on an end, so a tween that finishes one frame early or late fails.
TEST(Tween, EaseOutCurveAtAFewFractions) {
    struct Point {
        float f, expected;
    };
    // The points follow 1 - 2^(-10f): f = 0.1 gives 1 - 1/2 and f = 0.2 gives 1 - 1/4. At f = 1
    // that formula yields only 0.99902, outside the tolerance, so the end has to return 1 as a
    // case of its own.
    for (Point p : {Point{0, 0}, Point{0.1f, 0.5f}, Point{0.2f, 0.75f}, Point{0.5f, 0.96875f},
                    Point{0.999f, 0.99902f}, Point{1, 1}})
        EXPECT_NEAR(gf::TweenSystem::ease(p.f), p.expected, 1e-4) << "f = " << p.f;
}

TEST(Tween, MoveTakesItsStartAtTheFirstUpdateAndEndsExactly) {
    Fixture f;
    Obj o;
    f.load([&](gf::World& w) { o = w.create("O"); });
    gf::tweens(f.world).moveTo(o, {10, 0, 0}, 1.0f);
    o.setPosition({2, 0, 0});  // moved before the tween's first update: that is its start
    f.frames(6);               // 0.1 s: half of the way
    EXPECT_NEAR(o.position().x, 2 + 8 * 0.5f, 1e-3);
    // Frame 59 of 60: the curve is within about 0.01 of the target but must not have arrived. The
    // next frame completes the second and has to set 10 itself, which is why the check after it
    // compares exactly.
    f.frames(53);
    EXPECT_LT(o.position().x, 10.0f);
    f.frames(1);
    EXPECT_EQ(o.position().x, 10.0f) << "exactly on the end value, not 2^-10 short";
    EXPECT_EQ(gf::tweens(f.world).running(), 0u);
}

TEST(Tween, ScaleAndRotationAndDestroyedTargets) {
    Fixture f;
    Obj a, b;
    f.load([&](gf::World& w) {
        a = w.create("A");
        b = w.create("B");
    });
    auto& t = gf::tweens(f.world);
    a.setLocalEuler({0, 0, 30});
    t.scaleTo(a, {2, 3, 1}, 0.5f);
    t.rotateBy(a, {0, 0, 90}, 0.5f);
    t.moveTo(b, {5, 5, 0}, 0.5f);
    // Two frames let the move on b get under way, so its target disappears in the middle of the
    // tween and not before it starts.
    f.frames(2);
    b.destroy();
    f.frames(40);
    EXPECT_EQ(a.localScale(), (gf::Vec3{2, 3, 1}));
    // The turn is relative: 30 degrees at the start plus 90 gives 120.
    EXPECT_EQ(a.localEuler().z, 120.0f);
    EXPECT_EQ(t.running(), 0u) << "a tween whose target is gone ends silently";
    EXPECT_EQ(f.world.log().lines().size(), 0u);
}

// Moves under one parent land where they are sent in the world, also when a tween of the same
// frame moves, scales or turns the parent (or the parent's parent) between them.
TEST(Tween, MovesUnderAParentLandWhereSentWhenTheParentChangesInTheSameFrame) {
    enum class Change { None, MoveParent, ScaleParent, TurnParent, ScaleGrandparent };
    for (Change change : {Change::None, Change::MoveParent, Change::ScaleParent, Change::TurnParent,
                          Change::ScaleGrandparent}) {
        Fixture f;
        Obj top, parent, a, b, c;
        f.load([&](gf::World& w) {
            top = w.create("Top");
            parent = w.create("Parent", top);
            a = w.create("A", parent);
            b = w.create("B", parent);
            c = w.create("C", parent);
        });
        top.setPosition({1, 2, 0});
        parent.setLocalPosition({3, -1, 0});
        // With top at (1, 2) and this offset the parent sits at (4, 1) in the world, and its scale
        // halves local distances. A child sent to (5, 6) therefore needs the local position (0.5,
        // 2.5), so a stale parent transform shows up as a wrong landing.
        parent.setLocalScale({2, 2, 1});
        auto& t = gf::tweens(f.world);
        // Zero durations finish every tween in the single frame below. The parent's change is
        // started after the move of a and before those of b and c.
        t.moveTo(a, {5, 6, 0}, 0);
        switch (change) {
            case Change::None:
                break;
            case Change::MoveParent:
                t.moveTo(parent, {-4, 7, 0}, 0);
                break;
            case Change::ScaleParent:
                t.scaleTo(parent, {0.5f, 4, 1}, 0);
                break;
            case Change::TurnParent:
                t.rotateBy(parent, {0, 0, 90}, 0);
                break;
            case Change::ScaleGrandparent:
                t.scaleTo(top, {3, 0.25f, 1}, 0);
                break;
        }
        t.moveTo(b, {-2, 8, 0}, 0);
        t.moveTo(c, {7, -3, 0}, 0);
        f.frames(1);
        const int which = int(change);
        EXPECT_NEAR(b.position().x, -2, 1e-4) << "change " << which;
        EXPECT_NEAR(b.position().y, 8, 1e-4) << "change " << which;
        EXPECT_NEAR(c.position().x, 7, 1e-4) << "change " << which;
        EXPECT_NEAR(c.position().y, -3, 1e-4) << "change " << which;
        // Only checked without a parent change, because a is carried along by one that follows its
        // move: sending the parent from (4, 1) to (-4, 7) would take a from (5, 6) to (-3, 12).
        if (change == Change::None) {
            EXPECT_NEAR(a.position().x, 5, 1e-4);
            EXPECT_NEAR(a.position().y, 6, 1e-4);
        }
    }
}

// Two rotations of one object at once add up, and so does a turn set while one runs: a second
// glass pickup turns the pieces further.
TEST(Tween, RotationsAtOnceAddUp) {
    Fixture f;
    Obj a;
    f.load([&](gf::World& w) { a = w.create("A"); });
    auto& t = gf::tweens(f.world);
    a.setLocalEuler({0, 0, 12});
    t.rotateBy(a, {0, 0, -2}, 1);
    f.frames(7);
    t.rotateBy(a, {0, 0, -2}, 1);
    f.frames(20);
    // Written while both turns are running, so each tween must add its own increments to the
    // current angle; one that wrote start plus progress would wipe out this change. The sum is 12
    // - 2 - 2 + 10 = 18.
    a.setLocalEuler({0, 0, a.localEuler().z + 10});
    f.frames(60);
    EXPECT_NEAR(a.localEuler().z, 18, 1e-4);
    EXPECT_EQ(t.running(), 0u);
}

TEST(PanelSlide, EndsOnTheAnchorReadAtTheCallAndStandsStillWhilePaused) {
    Fixture f;
    Obj panel, anchor, canvas;
    f.load([&](gf::World& w) {
        canvas = w.create("Canvas");
        canvas.setLocalPosition({0, 100, 0});
        panel = w.create("Panel", canvas);
        panel.setLocalPosition({-1080, 0, 0});
        anchor = w.create("center", canvas);
    });
    // The slide lasts 30 frames, 10 before the pause and 20 after it. Its end is the anchor's
    // world position at this moment, (0, 100, 0), which includes the canvas offset.
    glassfall::slidePanel(panel, anchor, 0.5f);
    anchor.setLocalPosition({500, 0, 0});  // later movement of the anchor does not matter
    f.frames(10);
    f.world.setTimeScale(0);
    gf::Vec3 held = panel.position();
    f.frames(100);
    EXPECT_EQ(panel.position(), held);
    f.world.setTimeScale(1);
    f.frames(20);
    EXPECT_EQ(panel.position(), (gf::Vec3{0, 100, 0}));
}

// A behaviour that runs the controller's delayed hide.
class Hider : public gf::Behaviour {
    GF_COMPONENT(Hider)
  public:
    // The delayed hide is a routine, so it needs a behaviour to start it.
    void hide(Obj panel) { startRoutine(glassfall::hidePanelLater(panel)); }
};

TEST(PanelSlide, HiddenPanelStaysWhereTheSlideLeftIt) {
    Fixture f;
    Obj panel, right;
    Hider* hider = nullptr;
    f.load([&](gf::World& w) {
        panel = w.create("Panel");
        right = w.create("right");
        right.setLocalPosition({1080, 0, 0});
        hider = &w.add<Hider>(w.create("Controller"));
    });
    glassfall::slidePanel(panel, right, 0.2f);
    hider->hide(panel);
    // The 0.2 s slide is over after 12 frames, so the panel already rests on its target when the
    // hide comes on frame 18. Frame 17 is the last one on which it must still be active.
    f.frames(17);
    EXPECT_TRUE(panel.activeSelf()) << "0.3 s is 18 frames";
    f.world.setTimeScale(0);
    f.frames(50);
    EXPECT_TRUE(panel.activeSelf()) << "the wait stands still while paused";
    f.world.setTimeScale(1);
    f.frames(1);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(panel.position(), (gf::Vec3{1080, 0, 0}));
}
