// What a player sees around the 9:16 picture, and the screenshot key, drawn offscreen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "game/fitting/capture_screen_shot.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/sdl/offscreen_frame.hpp"
#include "platform/sdl/screenshots.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"

namespace {

namespace fs = std::filesystem;
using gf::Color;
using gf::Obj;

constexpr uint32_t kRed = 0xff0000ff, kBlue = 0x0000ffff, kGreen = 0x00ff00ff;

bool near(uint32_t got, uint32_t want) {
    for (int shift = 8; shift < 32; shift += 8)
        if (std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)) > 3) return false;
    return true;
}

Obj whiteImage(gf::World& w, const char* name, Obj parent, gf::Vec3 at, gf::Vec2 size, Color c) {
    Obj o = w.create(name, parent);
    o.setPosition(at);
    w.add<gf::RectTransform>(o).sizeDelta = size;
    auto& i = w.add<gf::Image>(o);
    i.sprite = "white";
    i.color = c;
    return o;
}

// A tall screen: the field is the blue 9:16 picture, a canvas behind it is red all over, and the
// interface canvas has a green square in the band above the picture and one beside it.
TEST(FittingFrame, BackdropFillsTheBarsAndTheInterfaceReachesIntoTheBandsOnly) {
    gf::World world;
    world.log().setCapturing(true);
    world.add<gf::Camera>(world.create("Camera"));
    Obj field = world.create("field");
    auto& s = world.add<gf::SpriteRenderer>(field);
    s.sprite = "white";
    s.size = {5.625f, 10};
    s.color = {0, 0, 1, 1};
    Obj back = world.create("Backdrop");
    world.add<gf::Canvas>(back).sortingOrder = -100;
    whiteImage(world, "red", back, {}, {4000, 4000}, {1, 0, 0, 1});
    Obj ui = world.create("Canvas");
    world.add<gf::Canvas>(ui);
    whiteImage(world, "band", ui, {0, 1060, 0}, {200, 100}, {0, 1, 0, 1});
    whiteImage(world, "beside", ui, {-1080, 0, 0}, {1080, 1920}, {0, 1, 0, 1});

    // 108 x 234: the picture is 108 x 192 with bars of 21 pixels above and below.
    auto f = gf::sdl::OffscreenFrame::create(108, 234);
    ASSERT_TRUE(f);
    f->draw(world);
    EXPECT_TRUE(near(f->pixel(54, 117), kBlue));  // the picture
    EXPECT_TRUE(near(f->pixel(5, 5), kRed));      // the bar above, backdrop
    EXPECT_TRUE(near(f->pixel(5, 228), kRed));    // the bar below, backdrop
    EXPECT_TRUE(near(f->pixel(54, 10), kGreen));  // the interface in the band above
    EXPECT_TRUE(near(f->pixel(54, 30), kBlue));   // ... that does not spill into the picture

    // A landscape window: bars at the sides; the panel resting beside the picture stays hidden.
    auto wide = gf::sdl::OffscreenFrame::create(400, 192);
    ASSERT_TRUE(wide);
    wide->draw(world);
    EXPECT_TRUE(near(wide->pixel(200, 96), kBlue));
    EXPECT_TRUE(near(wide->pixel(20, 96), kRed));
    EXPECT_TRUE(near(wide->pixel(380, 96), kRed));
    EXPECT_TRUE(near(wide->pixel(140, 96), kRed));  // where the resting panel would be
}

// The real scene in play on a 1080 x 2340 phone: the top bar, moved up into the band, still
// reaches the screen's top edge, and the band under the picture runs on from the field with no
// line between them.
TEST(FittingFrame, TallPhoneShowsNoStripAboveTheTopBarAndNoSeamUnderThePicture) {
    gf::HeadlessRuntime rt(3);
    gf::World& w = rt.world();
    w.log().setCapturing(true);
    w.setScreenSize({1080, 2340});
    glassfall::installGame(w, {});
    w.loadSceneNow("main");
    rt.frames(3);
    ASSERT_TRUE(glassfall::Game_manager::instance);
    glassfall::Game_manager::instance->Start_game();
    rt.frames(60);
    auto f = gf::sdl::OffscreenFrame::create(1080, 2340);
    ASSERT_TRUE(f);
    f->draw(w);
    const uint32_t bar = 0x10132aff;  // the top bar's colour
    for (int y : {0, 20, 50, 100})
        EXPECT_TRUE(near(f->pixel(300, y), bar)) << std::hex << f->pixel(300, y) << " at " << y;
    // The picture's last row is 2129; the band starts at 2130.
    for (int x : {60, 300, 1000}) {
        const uint32_t field = f->pixel(x, 2129), band = f->pixel(x, 2130);
        EXPECT_TRUE(near(field, band)) << std::hex << field << " over " << band << " at " << x;
    }
}

// C held for five frames, on a scene of its own, saves Demo0.jpeg to Demo4.jpeg; a later run
// starts again at Demo0 and writes over the files of the same names.
TEST(ScreenshotKey, HeldSavesOneAFrameAndALaterRunWritesOver) {
    const fs::path dir = fs::path(GF_TEST_TMP) / "screenshot_key";
    fs::remove_all(dir);
    auto run = [&](int held) {
        gf::HeadlessRuntime rt;
        gf::World& w = rt.world();
        w.log().setCapturing(true);
        w.provide<gf::ScreenshotService>(gf::sdl::makeOffscreenScreenshots(w, 54, 96, dir));
        w.registerScene("shots", [](gf::World& s) {
            s.add<glassfall::CaptureScreenShot>(s.create("CaptureScreenShot"));
        });
        w.loadSceneNow("shots");
        rt.frames(2);
        rt.input().keyDown(gf::Key::C);
        rt.frames(held);
        rt.input().keyUp(gf::Key::C);
        rt.frames(3);
    };
    run(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(fs::is_regular_file(dir / ("Demo" + std::to_string(i) + ".jpeg"))) << i;
    EXPECT_FALSE(fs::exists(dir / "Demo5.jpeg"));

    // Mark the files old, then hold C for two frames in a new run.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 5; ++i)
        fs::last_write_time(dir / ("Demo" + std::to_string(i) + ".jpeg"), old);
    run(2);
    for (int i = 0; i < 5; ++i) {
        const bool rewritten =
            fs::last_write_time(dir / ("Demo" + std::to_string(i) + ".jpeg")) > old;
        EXPECT_EQ(rewritten, i < 2) << i;
    }
    EXPECT_FALSE(fs::exists(dir / "Demo5.jpeg"));
}

}  // namespace

// The camera fitter's viewport is what the picture is drawn into: on a 1080 x 2340 phone the
// scene "main" in play drawn with the fitter's viewport and drawn again, in the same frame, with
// the viewport set wrongly to the whole screen are different pictures. (When the renderer
// letterboxed the picture inside any viewport, the two were the same to the pixel, and a wrong
// viewport could never show.)
TEST(FittingFrame, AWrongViewportOnATallPhoneMovesThePicture) {
    gf::HeadlessRuntime rt;
    rt.world().setScreenSize({1080, 2340});
    glassfall::installGame(rt.world(), {});
    ASSERT_TRUE(rt.world().loadSceneNow("main"));
    for (int i = 0; i < 3; ++i) rt.frame();
    // In play: the field, the wave and the ball are drawn by the camera.
    ASSERT_TRUE(glassfall::Game_manager::instance);
    glassfall::Game_manager::instance->Start_game();
    for (int i = 0; i < 120; ++i) rt.frame();
    gf::Camera* camera = nullptr;
    for (gf::Camera* c : rt.world().all<gf::Camera>()) camera = c;
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->viewport.y, 0.0897436f, 1e-4f);
    EXPECT_NEAR(camera->viewport.h, 0.8205128f, 1e-4f);

    auto fitted = gf::sdl::OffscreenFrame::create(1080, 2340);
    auto wrong = gf::sdl::OffscreenFrame::create(1080, 2340);
    ASSERT_TRUE(fitted && wrong);
    fitted->draw(rt.world());
    camera->viewport = {0, 0, 1, 1};
    wrong->draw(rt.world());

    long differ = 0;
    for (int y = 0; y < 2340; y += 3)
        for (int x = 0; x < 1080; x += 3)
            if (!near(fitted->pixel(x, y), wrong->pixel(x, y))) ++differ;
    const long sampled = long(2340 / 3) * (1080 / 3);
    // The whole picture grows by 2340 / 1920 about the middle: most of the frame changes.
    EXPECT_GT(differ, sampled / 4) << differ << " of " << sampled << " sampled pixels differ";
}
