// Pointer and key events turned into one input state per frame.
#include "platform/sdl/input_queue.hpp"

#include <gtest/gtest.h>

namespace {

using gf::InputState;
using gf::Key;
using gf::TouchPhase;
using gf::Vec2;
using gf::sdl::InputQueue;
using gf::sdl::kMousePointer;
using gf::sdl::RawInput;
using K = RawInput::Kind;

// The fixture keeps one queue and one state for the whole test, because a touch's phase and delta
// and a held key depend on the frame before. push and key only queue an event; it reaches the
// state when frame() samples the queue.
class InputQueueTest : public ::testing::Test {
  protected:
    void push(K kind, Vec2 p, int64_t pointer = kMousePointer) { q.push({kind, pointer, p}); }
    void key(K kind, Key k) { q.push({kind, kMousePointer, {}, k}); }
    // A call plays one more frame, also when it stands inside an assertion, and returns the member
    // state, so the checks after it read that same frame.
    const InputState& frame() {
        q.sample(state);
        return state;
    }
    InputQueue q;
    InputState state;
};

TEST_F(InputQueueTest, MouseDragGoesThroughEveryPhase) {
    push(K::Down, {100, 200});
    ASSERT_EQ(frame().touchCount(), 1);
    EXPECT_EQ(state.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(state.touches[0].fingerId, 0);
    EXPECT_TRUE(state.mouseButton0());

    // Both moves fall in one frame and come out as one touch. Its delta runs from the last frame's
    // place: 130 - 100 = 30 and 190 - 200 = -10.
    push(K::Move, {110, 195});
    push(K::Move, {130, 190});
    frame();
    EXPECT_EQ(state.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(state.touches[0].deltaPosition, (Vec2{30, -10}));
    EXPECT_EQ(state.touches[0].position, (Vec2{130, 190}));

    frame();
    EXPECT_EQ(state.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(state.touches[0].deltaPosition, (Vec2{0, 0}));

    push(K::Up, {130, 190});
    frame();
    EXPECT_EQ(state.touches[0].phase, TouchPhase::Ended);
    EXPECT_FALSE(state.mouseButton0());
    // The lift was shown for one frame as Ended; this further frame drops the touch.
    EXPECT_EQ(frame().touchCount(), 0);
}

// A finger that goes down and moves within one frame, or moves and lifts, is given frame by
// frame: down standing still where it went down, the move, then the lift standing still. A
// recording of it (touch down, drag, touch up) then holds every frame exactly.
TEST_F(InputQueueTest, DownMoveAndLiftEachTakeAFrameOfTheirOwn) {
    push(K::Down, {100, 200});
    push(K::Move, {120, 200});
    // The lift comes at a new place, so it costs two frames: a Moved with delta 150 - 120 = 30 and
    // 210 - 200 = 10, then an Ended with no delta.
    push(K::Up, {150, 210});
    struct Want {
        TouchPhase phase;
        Vec2 position, delta;
    };
    const Want frames[] = {{TouchPhase::Began, {100, 200}, {0, 0}},
                           {TouchPhase::Moved, {120, 200}, {20, 0}},
                           {TouchPhase::Moved, {150, 210}, {30, 10}},
                           {TouchPhase::Ended, {150, 210}, {0, 0}}};
    for (const Want& w : frames) {
        ASSERT_EQ(frame().touchCount(), 1);
        EXPECT_EQ(state.touches[0].phase, w.phase);
        EXPECT_EQ(state.touches[0].position, w.position);
        EXPECT_EQ(state.touches[0].deltaPosition, w.delta);
    }
    EXPECT_EQ(frame().touchCount(), 0);
}

TEST_F(InputQueueTest, ClickShorterThanAFrameStillShowsDownThenUp) {
    push(K::Down, {10, 10});
    push(K::Up, {10, 10});
    push(K::Down, {50, 50});
    push(K::Up, {50, 50});
    // Four events take four frames: the second Down has to wait until the first click's Ended has
    // been shown.
    const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                   TouchPhase::Ended};
    for (TouchPhase phase : expected) {
        ASSERT_EQ(frame().touchCount(), 1);
        EXPECT_EQ(state.touches[0].phase, phase);
    }
    EXPECT_EQ(frame().touchCount(), 0);
    EXPECT_EQ(q.pending(), 0u);
}

TEST_F(InputQueueTest, HoveringMouseIsNoTouch) {
    push(K::Move, {10, 10});
    push(K::Up, {10, 10});
    EXPECT_EQ(frame().touchCount(), 0);
}

TEST_F(InputQueueTest, FingersTakeTheLowestFreeIdsAndSingleTouchModeShowsTheFirst) {
    push(K::Down, {1, 1}, 500);
    push(K::Down, {2, 2}, 501);
    frame();
    ASSERT_EQ(state.touchCount(), 2);
    EXPECT_EQ(state.touches[0].fingerId, 0);
    EXPECT_EQ(state.touches[1].fingerId, 1);

    push(K::Up, {1, 1}, 500);
    // This frame shows finger 0 as Ended. Its id is free by the next frame, where the new finger
    // takes it but goes behind the older one in the list, so an index into touches is not a
    // fingerId.
    frame();
    push(K::Down, {3, 3}, 502);
    frame();
    ASSERT_EQ(state.touchCount(), 2);
    EXPECT_EQ(state.touches[0].fingerId, 1);
    EXPECT_EQ(state.touches[1].fingerId, 0);  // the freed id is taken again

    // The flag is set on the state that the queue fills. Of the two fingers still down, the one
    // that stands first in the list is shown, id 1, not the one with the lowest id.
    state.multiTouch = false;
    frame();
    ASSERT_EQ(state.touchCount(), 1);
    EXPECT_EQ(state.touches[0].fingerId, 1);
}

TEST_F(InputQueueTest, KeysAreHeldPressedAndReleasedOncePerFrame) {
    key(K::KeyDown, Key::C);
    key(K::KeyDown, Key::C);  // a repeat changes nothing
    frame();
    EXPECT_TRUE(state.keyDown(Key::C));
    EXPECT_TRUE(state.key(Key::C));
    frame();
    EXPECT_FALSE(state.keyDown(Key::C));
    EXPECT_TRUE(state.key(Key::C));
    key(K::KeyUp, Key::C);
    frame();
    EXPECT_TRUE(state.keyUp(Key::C));
    EXPECT_FALSE(state.key(Key::C));

    // A tap inside one frame: down in one frame, up in the next.
    key(K::KeyDown, Key::Space);
    key(K::KeyUp, Key::Space);
    frame();
    EXPECT_TRUE(state.keyDown(Key::Space));
    EXPECT_FALSE(state.keyUp(Key::Space));
    frame();
    EXPECT_TRUE(state.keyUp(Key::Space));
    EXPECT_FALSE(state.key(Key::Space));
}

TEST_F(InputQueueTest, LosingFocusCancelsTouchesAndLetsKeysGo) {
    push(K::Down, {5, 5});
    key(K::KeyDown, Key::Left);
    frame();
    // This move never shows as Moved: the next frame already reports the cancel.
    push(K::Move, {50, 5});
    q.cancelAll();
    frame();
    ASSERT_EQ(state.touchCount(), 1);
    EXPECT_EQ(state.touches[0].phase, TouchPhase::Canceled);
    EXPECT_TRUE(state.keyUp(Key::Left));
    EXPECT_FALSE(state.key(Key::Left));
    EXPECT_EQ(frame().touchCount(), 0);
}

}  // namespace
