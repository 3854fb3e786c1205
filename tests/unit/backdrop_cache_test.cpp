// The kept backdrop under a pop-up, on the real scene: every frame drawn over a kept backdrop is
// the frame drawn whole, pixel for pixel, through a pause and a shop visit with everything that
// can change under or in a pop-up; and the comparison is what makes it so (without it, stale
// pixels show).
#include "platform/raster/backdrop_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/game_manager.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/raster/frame_drawer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/offscreen_frame.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"

namespace {

using gf::raster::BackdropCache;
using gf::raster::FrameDrawer;
using gf::raster::PixelPainter;
using gf::raster::SpriteImages;

// One way of drawing frames into a buffer of its own: the window's sprite options, its own text.
struct Drawing {
    explicit Drawing(bool cached) : cached(cached) {}
    void resize(int w, int h) {
        pixels.assign(size_t(w) * h, 0xff00ff00u);  // what was there before is never shown
        painter.setTarget({pixels.data(), w, h, w});
    }
    void draw(gf::World& world) {
        drawer.draw(world, world.screenSize());
        drawer.painter().finish();
        drawer.endFrame();
    }
    bool cached;
    std::vector<uint32_t> pixels;
    PixelPainter painter;
    BackdropCache cache{painter};
    gf::sdl::TextCache text;
    FrameDrawer drawer{cached ? static_cast<gf::raster::Painter&>(cache) : painter, &text,
                       SpriteImages::Options{}};
};

// The real scene, drawn whole and through the cache side by side, frame by frame.
class PopupFrames {
  public:
    // `trustBlindly`: the fault check, which stops drawing at the first frame that differs.
    explicit PopupFrames(bool trustBlindly)
        : rt_(7), whole_(false), cached_(true), stopAtFirst_(trustBlindly) {
        cached_.cache.trustWithoutComparingForTests(trustBlindly);
        gf::World& w = rt_.world();
        w.log().setCapturing(true);
        resize(360, 640);
        glassfall::installGame(w, {});
        gf::TrailRecorder::install(w);
        w.loadSceneNow("main");
    }

    void resize(int wPx, int hPx) {
        rt_.world().setScreenSize({float(wPx), float(hPx)});
        whole_.resize(wPx, hPx);
        cached_.resize(wPx, hPx);
    }

    // `n` frames of the game, each drawn both ways and compared.
    void frames(int n, const std::string& what) {
        for (int i = 0; i < n; ++i) {
            rt_.frame();
            // The ball is held up, so that play goes on under the pop-ups.
            if (auto* gm = glassfall::Game_manager::instance.get())
                if (auto* b = gm->ball.find<gf::Rigidbody2D>(); b && b->position().y < -3.5f)
                    b->setVelocity({0.3f, 4});
            compare(what + " +" + std::to_string(i));
        }
    }

    void press(const char* method, std::optional<int> arg = std::nullopt) {
        gf::Button* b = gf::findControl(rt_.world(), method, arg);
        ASSERT_NE(b, nullptr) << method;
        b->press();
    }

    // Another picture at the same address: what a window's framebuffer made anew after a resize
    // to the same size holds.
    void overwriteTheCachedTarget() {
        std::fill(cached_.pixels.begin(), cached_.pixels.end(), 0xff000000u);
    }

    gf::World& world() { return rt_.world(); }
    glassfall::Game_manager& game() { return *glassfall::Game_manager::instance.get(); }
    const BackdropCache::Stats& stats() const { return cached_.cache.stats(); }
    const std::vector<std::string>& mismatches() const { return mismatches_; }

  private:
    void compare(const std::string& what) {
        if (stopAtFirst_ && !mismatches_.empty()) return;
        gf::World& w = rt_.world();
        whole_.draw(w);
        cached_.draw(w);
        const auto& a = whole_.pixels;
        const auto& b = cached_.pixels;
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && differing++ == 0) first = i;
        if (differing == 0) return;
        const int width = int(w.screenSize().x);
        mismatches_.push_back(what + ": " + std::to_string(differing) +
                              " pixels differ, first at (" + std::to_string(int(first) % width) +
                              ", " + std::to_string(int(first) / width) + ")");
    }

    gf::HeadlessRuntime rt_;
    Drawing whole_, cached_;
    bool stopAtFirst_;
    std::vector<std::string> mismatches_;
};

// A pause and a shop visit with everything that changes a frame under or inside a pop-up.
void playThrough(PopupFrames& f) {
    gf::World& w = f.world();
    w.settings().set("Point", 50);
    f.frames(20, "menu");

    // The shop slides in, stands, changes page, asks before buying, buys.
    f.press("Shop_game");
    f.frames(40, "shop opens and stands");
    f.world().find("shop_paddles_page").setActive(true);
    f.frames(10, "shop shows the paddles");
    f.world().find("shop_paddles_page").setActive(false);
    f.frames(10, "shop shows the balls");
    f.press("AskBall", 150);
    f.frames(20, "buy question opens");
    f.press("Buy");
    f.frames(20, "bought, the balance under the shop changes");
    f.press("backButton");
    f.frames(30, "back to the menu");

    // A game, then the pause pop-up over it.
    f.press("Start_game");
    f.frames(20, "game starts");
    f.game().ballthrowing();
    f.frames(60, "play");
    f.game().pausegame();
    f.frames(40, "pause appears and stands");
    // A button of the pop-up lights up and goes back.
    gf::Obj resume = w.find("resume");
    ASSERT_TRUE(resume.alive());
    auto* face = resume.get()->get<gf::Image>();
    ASSERT_NE(face, nullptr);
    const gf::Color was = face->color;
    face->color = gf::Color::rgba8(255, 214, 90);
    f.frames(5, "resume lit");
    face->color = was;
    f.frames(5, "resume as it was");
    // Under the dimmer: the score changes, and a field sprite moves once.
    gf::Obj score = w.find("collect_balls_score");
    ASSERT_TRUE(score.alive());
    score.get()->get<gf::TextLabel>()->text = "12345";
    f.frames(5, "the score under the pause changes");
    for (gf::SpriteRenderer* s : w.all<gf::SpriteRenderer>())
        if (s->isActiveAndEnabled()) {
            s->color.r *= 0.5f;
            break;
        }
    f.frames(5, "a sprite under the pause changes colour");
    f.overwriteTheCachedTarget();
    f.frames(3, "the target holds other pixels under the standing pause");
    // A new window size under the standing pop-up.
    f.resize(540, 960);
    f.frames(20, "pause in a larger window");
    f.resize(640, 360);
    f.frames(20, "pause in a landscape window");
    f.press("Playgame");
    f.frames(40, "pause closes, play goes on");
}

TEST(BackdropCache, FramesOverAKeptBackdropAreTheWholeFramesPixelForPixel) {
    PopupFrames f(false);
    playThrough(f);
    EXPECT_TRUE(f.mismatches().empty())
        << f.mismatches().size()
        << " frames differ, the first: " << (f.mismatches().empty() ? "" : f.mismatches().front());
    // The backdrop was kept and drawn over for the pause and the shop, and let go each time
    // something under them changed.
    EXPECT_GT(f.stats().framesReused, 80);
    EXPECT_GE(f.stats().backdropsKept, 6);
    EXPECT_GE(f.stats().invalidated, 4);
}

TEST(BackdropCache, WithoutTheComparisonStalePixelsShow) {
    // The fault the comparison prevents: the kept backdrop reused whatever is drawn under it.
    PopupFrames f(true);
    playThrough(f);
    EXPECT_FALSE(f.mismatches().empty());
}

TEST(BackdropCache, TheWindowsDrawerKeepsTheBackdropUnderAStandingPause) {
    gf::HeadlessRuntime rt(7);
    gf::World& w = rt.world();
    w.log().setCapturing(true);
    w.setScreenSize({360, 640});
    glassfall::installGame(w, {});
    w.loadSceneNow("main");
    rt.frames(3);
    auto* gm = glassfall::Game_manager::instance.get();
    ASSERT_NE(gm, nullptr);
    gm->Start_game();
    rt.frames(20);
    gm->pausegame();
    auto kept = gf::sdl::OffscreenFrame::create(360, 640, {});
    auto whole = gf::sdl::OffscreenFrame::create(360, 640, {});
    ASSERT_TRUE(kept && whole);
    whole->drawer().backdrop().setEnabled(false);
    for (int i = 0; i < 60; ++i) {
        rt.frame();
        kept->draw(w);
        whole->draw(w);
    }
    EXPECT_GT(kept->drawer().backdrop().stats().framesReused, 30);
    EXPECT_EQ(whole->drawer().backdrop().stats().framesReused, 0);
    int differing = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 360; ++x) differing += kept->pixel(x, y) != whole->pixel(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
