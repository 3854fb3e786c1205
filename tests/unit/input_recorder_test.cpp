// The player's input written as scenario lines, in canvas units and frames.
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
    EXPECT_EQ(out.str(),
              "frames 3\n"
              "touch down 0.0 0.0\n"
              "frames 1\n"
              "drag 10.0 2\n"
              "drag 20.0 1\n"
              "frames 1\n"
              "touch up\n"
              "frames 3\n");
}

TEST_F(InputRecorderTest, PositionsAreCanvasUnitsFromTheCentre) {
    touch(TouchPhase::Began, {0, 960});  // the top-left corner of the window
    rec.finish();
    EXPECT_EQ(out.str(), "touch down -540.0 960.0\nframes 1\ntouch up\n");
}

TEST_F(InputRecorderTest, GameKeysAreTappedAndWindowKeysAreLeftOut) {
    InputState s;
    s.pressed[size_t(Key::C)] = true;
    s.pressed[size_t(Key::F3)] = true;
    rec.frame(s, map);
    idle(1);
    rec.finish();
    EXPECT_EQ(out.str(), "key tap C\nframes 2\n");
}

}  // namespace
