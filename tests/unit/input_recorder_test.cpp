// The player's input written as scenario lines: pixels of the 1080 x 1920 headless screen, and
// exactly as many frames as were played.
#include "platform/sdl/input_recorder.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using gf::InputState;
using gf::Key;
using gf::Touch;
using gf::TouchPhase;
using gf::ViewMapping;

class InputRecorderTest : public ::testing::Test {
  protected:
    // A 540 x 960 window: one pixel is two canvas units.
    ViewMapping map{{540, 960}, {}};
    std::ostringstream out;
    gf::sdl::InputRecorder rec{out};

    void touch(TouchPhase phase, gf::Vec2 pos, gf::Vec2 delta = {}) {
        InputState s;
        s.touches.push_back(Touch{0, phase, pos, delta});
        rec.frame(s, map);
    }
    void idle(int n) {
        for (int i = 0; i < n; ++i) rec.frame(InputState{}, map);
    }
};

TEST_F(InputRecorderTest, ADragBecomesTouchDragAndUpWithTheFramesBetween) {
    idle(3);
    touch(TouchPhase::Began, {270, 480});
    touch(TouchPhase::Moved, {275, 480}, {5, 0});
    touch(TouchPhase::Moved, {280, 480}, {5, 0});
    touch(TouchPhase::Moved, {290, 480}, {10, 0});
    touch(TouchPhase::Stationary, {290, 480});
    touch(TouchPhase::Ended, {290, 480});
    idle(2);
    rec.finish();
    // Window pixels are half the replay's: 5 window pixels a frame are 10 replay pixels.
    EXPECT_EQ(out.str(),
              "frames 3\n"
              "touch down 540.0 960.0\n"
              "drag 20.0 2\n"
              "drag 20.0 1\n"
              "frames 1\n"
              "touch up\n"
              "frames 2\n");
}

TEST_F(InputRecorderTest, PositionsGoThroughTheCanvasToTheReplayScreen) {
    touch(TouchPhase::Began, {0, 960});  // the top-left corner of the window
    rec.finish();
    EXPECT_EQ(out.str(), "touch down 0.0 1920.0\ntouch up\n");
}

TEST(InputRecorderWindow, WideWindowBarsAreLeftOutOfThePositions) {
    std::ostringstream out;
    gf::sdl::InputRecorder rec(out);
    InputState s;
    // A 1000 x 960 window shows the 540 x 960 picture from x 230.
    s.touches.push_back(Touch{0, TouchPhase::Began, {230 + 135, 240}, {}});
    rec.frame(s, ViewMapping({1000, 960}, {}));
    rec.finish();
    EXPECT_EQ(out.str(), "touch down 270.0 480.0\ntouch up\n");
}

TEST_F(InputRecorderTest, GameKeysGoDownAndUpAndWindowKeysAreLeftOut) {
    InputState s;
    s.pressed[size_t(Key::C)] = true;
    s.pressed[size_t(Key::F3)] = true;
    rec.frame(s, map);
    idle(2);
    InputState up;
    up.released[size_t(Key::C)] = true;
    rec.frame(up, map);
    rec.finish();
    EXPECT_EQ(out.str(), "key down c\nframes 2\nkey up c\n");
}

TEST_F(InputRecorderTest, TwoLinesInOneFrameTakeTheExtraFrameFromTheNextWait) {
    InputState s;
    s.pressed[size_t(Key::Space)] = true;
    s.touches.push_back(Touch{0, TouchPhase::Began, {270, 480}, {}});
    rec.frame(s, map);
    for (int i = 0; i < 3; ++i) touch(TouchPhase::Stationary, {270, 480});
    rec.finish();
    EXPECT_EQ(out.str(), "key down space\ntouch down 540.0 960.0\nframes 2\ntouch up\n");
}

}  // namespace
