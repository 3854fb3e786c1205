// The screens of the local services, drawn offscreen over a plain frame: the video overlay and
// the leaderboard panel appear, take the presses meant for them, and keep input from the game.
#include "platform/sdl/service_screens.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/world.hpp"
#include "platform/headless/scripted_input.hpp"
#include "platform/render/camera.hpp"
#include "platform/sdl/offscreen_frame.hpp"

namespace {

namespace fs = std::filesystem;
using gf::ShowResult;

struct Rgb {
    int r, g, b;
};
Rgb rgb(uint32_t p) {
    return {int(p >> 24 & 0xff), int(p >> 16 & 0xff), int(p >> 8 & 0xff)};
}

class ServiceScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.log().setCapturing(true);
        world.add<gf::Camera>(world.create("Camera")).background = gf::Color::rgba8(0, 128, 0);
        // A folder per case: ctest runs the cases side by side, and each wipes its own.
        dir = fs::path(GF_TEST_TMP) / "service_screens" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        video = std::make_shared<gf::OverlayVideo>(world.log(), gf::VideoSettings{});
        board = std::make_shared<gf::SqliteLeaderboard>(world.log(), dir, "Ada");
        screens = std::make_unique<gf::sdl::ServiceScreens>(video, board, nullptr, nullptr);
        input = std::make_shared<gf::ScriptedInput>();
        world.setInputSource(screens->gate(input));
        frame = gf::sdl::OffscreenFrame::create(540, 960);
        ASSERT_TRUE(frame);
    }
    void draw() {
        frame->draw(world);
        screens->draw(frame->drawer());
        SDL_RenderFlush(frame->drawer().renderer());
    }
    // A frame pixel at a canvas point (540 x 960: half a pixel per canvas unit, y up).
    Rgb at(gf::Vec2 canvas) {
        return rgb(frame->pixel(int(270 + canvas.x / 2), int(480 - canvas.y / 2)));
    }
    SDL_Event mouseDown(gf::Vec2 canvas) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(270 + canvas.x / 2);
        e.button.y = int(480 - canvas.y / 2);
        return e;
    }
    bool gameSeesATouch() {
        input->touchDown({540, 960});
        world.step();
        bool seen = world.input().touchCount() > 0;
        input->touchUp();
        world.step();
        return seen;
    }
    const gf::ViewMapping& map() { return frame->drawer().mapping(); }

    gf::World world;
    fs::path dir;
    std::shared_ptr<gf::OverlayVideo> video;
    std::shared_ptr<gf::SqliteLeaderboard> board;
    std::unique_ptr<gf::sdl::ServiceScreens> screens;
    std::shared_ptr<gf::ScriptedInput> input;
    std::unique_ptr<gf::sdl::OffscreenFrame> frame;
};

TEST_F(ServiceScreensTest, TheVideoCoversTheGameCountsDownAndClosesAsSkipped) {
    draw();
    EXPECT_GT(at({300, 300}).g, 100);  // the plain frame
    EXPECT_TRUE(gameSeesATouch());

    int answers = 0;
    ShowResult got = ShowResult::Finished;
    video->show("rewardedVideo", [&](ShowResult r) {
        EXPECT_FALSE(video->showing()) << "the answer comes after the overlay is gone";
        got = r;
        ++answers;
    });
    ASSERT_TRUE(screens->covering());
    screens->update(2.5);
    draw();
    frame->saveJpeg(world, dir / "video.jpeg");
    // Half the clip played: the progress bar along the bottom is half filled with the accent.
    Rgb bar = at({-300, -930}), rest = at({300, -930});
    EXPECT_GT(bar.r, 200);
    EXPECT_GT(bar.g, 180);
    EXPECT_LT(bar.b, 140);
    EXPECT_LT(rest.r, 150);
    EXPECT_EQ(video->secondsLeft(), 3);
    // The game's green is gone everywhere the clip is.
    EXPECT_LT(at({300, 300}).g, 100);

    EXPECT_FALSE(gameSeesATouch());
    // A press beside the close control is taken and changes nothing.
    EXPECT_TRUE(screens->handle(mouseDown({0, 0}), {540, 960}, map()));
    EXPECT_TRUE(video->showing());
    EXPECT_TRUE(screens->handle(mouseDown(gf::sdl::ServiceScreens::kCloseAt), {540, 960}, map()));
    EXPECT_FALSE(video->showing());
    EXPECT_EQ(answers, 0);
    screens->update(1.0 / 60);
    screens->update(1.0 / 60);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got, ShowResult::Skipped);
    EXPECT_TRUE(gameSeesATouch());
    draw();
    EXPECT_GT(at({0, 0}).g, 100);
}

// Nothing of the clip passes over the countdown, "Reward in 5 s" or the close control: in the
// first second, while the title comes in and the first balls fall, that band looks the same in
// every frame.
TEST_F(ServiceScreensTest, NothingCoversTheVideosControls) {
    video->show("rewardedVideo", [](ShowResult) {});
    auto band = [&] {
        std::vector<int> px;
        for (float y = 780; y <= 900; y += 4)
            for (float x = -536; x <= 536; x += 4) {
                const Rgb c = at({x, y});
                px.push_back(c.r + c.g + c.b);
            }
        return px;
    };
    std::vector<std::vector<int>> frames;
    for (int frameNo = 0; frameNo < 19; ++frameNo) {
        screens->update(0.05);
        draw();
        ASSERT_EQ(video->secondsLeft(), 5);
        frames.push_back(band());
    }
    for (size_t f = 0; f + 1 < frames.size(); ++f) {
        int differ = 0;
        for (size_t i = 0; i < frames[f].size(); ++i)
            differ += std::abs(frames[f][i] - frames.back()[i]) > 24;
        EXPECT_EQ(differ, 0) << "at " << 0.05 * double(f + 1) << " s";
    }
}

TEST_F(ServiceScreensTest, AVideoWatchedToTheEndFinishesAndTheNextIsReadyLater) {
    gf::VideoSettings settings{.readyAgainSeconds = 10, .clipSeconds = 5};
    video = std::make_shared<gf::OverlayVideo>(world.log(), settings);
    screens = std::make_unique<gf::sdl::ServiceScreens>(video, board, nullptr, nullptr);
    std::vector<ShowResult> answers;
    auto record = [&](ShowResult r) { answers.push_back(r); };
    ASSERT_TRUE(video->isReady());
    video->show("video", record);
    for (int i = 0; i < 5 * 60 + 1; ++i) screens->update(1.0 / 60);
    ASSERT_EQ(answers, std::vector<ShowResult>{ShowResult::Finished});
    EXPECT_FALSE(video->isReady());
    // Shown while not ready: failed, still after the call.
    video->show("video", record);
    EXPECT_EQ(answers.size(), 1u);
    screens->update(1.0 / 60);
    EXPECT_EQ(answers.back(), ShowResult::Failed);
    screens->update(10);
    EXPECT_TRUE(video->isReady());

    // A clip that cannot be drawn fails.
    video->show("rewardedVideo", record);
    video->fail();
    screens->update(0.01);
    EXPECT_EQ(answers.back(), ShowResult::Failed);
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(ServiceScreensTest, TheLeaderboardPanelShowsTheBoardAndGoesBack) {
    board->setDefaultLeaderboard("board");
    board->showLeaderboardUI();
    draw();
    frame->saveJpeg(world, dir / "board_empty.jpeg");
    EXPECT_TRUE(screens->covering());
    EXPECT_FALSE(gameSeesATouch());

    // Eleven others ahead of Ada: her best shows under the top ten, highlighted.
    for (int i = 0; i < 11; ++i) {
        gf::SqliteLeaderboard other(world.log(), dir, "Player " + std::to_string(i + 1));
        other.reportScore(100 + i * 10, "board", nullptr);
    }
    board->reportScore(42, "board", nullptr);
    board->showLeaderboardUI();
    draw();
    frame->saveJpeg(world, dir / "board.jpeg");
    ASSERT_TRUE(board->screen().own);
    EXPECT_EQ(board->screen().own->rank, 12);
    EXPECT_EQ(board->screen().top.size(), 10u);
    Rgb back = at(gf::sdl::ServiceScreens::kBackAt + gf::Vec2{-200, 0});
    EXPECT_GT(back.b, back.r + 60) << "the back control in the game's blue";

    // Escape closes the panel, as does the back control.
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_TRUE(screens->handle(esc, {540, 960}, map()));
    EXPECT_FALSE(screens->covering());
    board->showLeaderboardUI();
    EXPECT_TRUE(screens->handle(mouseDown(gf::sdl::ServiceScreens::kBackAt), {540, 960}, map()));
    EXPECT_FALSE(screens->covering());
    SDL_Event lift{};
    lift.type = SDL_MOUSEBUTTONUP;
    EXPECT_TRUE(screens->handle(lift, {540, 960}, map())) << "the lift of the press it took";
    EXPECT_FALSE(screens->handle(lift, {540, 960}, map()));
    EXPECT_FALSE(screens->handle(mouseDown({0, 0}), {540, 960}, map())) << "the game's again";
    EXPECT_TRUE(gameSeesATouch());
}

}  // namespace
