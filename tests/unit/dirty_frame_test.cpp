// Frames drawn again only where they changed must be the frames drawn whole: the real scene
// "main" is played for some hundreds of frames (a game started and kept going with the wave
// running, the ring turned to and fro, the pause and shop pop-ups sliding in and out, the score
// changing) and every frame is drawn twice, once only where it changed and once whole, and the
// two pictures compared pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/flow/game_manager.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/raster/dirty_rect_painter.hpp"
#include "platform/raster/dirty_region.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/offscreen_frame.hpp"

namespace {

using gf::raster::IntRect;

// Where two frames of the same size first differ, or "" when they are the same.
std::string firstDifference(const gf::sdl::OffscreenFrame& a, const gf::sdl::OffscreenFrame& b) {
    const int w = int(a.size().x), h = int(a.size().y);
    for (int y = 0; y < h; ++y) {
        const uint32_t *ra = a.row(y), *rb = b.row(y);
        if (std::memcmp(ra, rb, size_t(w) * 4) == 0) continue;
        for (int x = 0; x < w; ++x)
            if (ra[x] != rb[x]) {
                char line[96];
                std::snprintf(line, sizeof line, "pixel (%d, %d): %08x drawn in parts, %08x whole",
                              x, y, ra[x], rb[x]);
                return line;
            }
    }
    return "";
}

struct Play {
    gf::HeadlessRuntime rt{7};
    gf::Rigidbody2D* ring = nullptr;

    explicit Play(gf::Vec2 screen) {
        gf::World& w = rt.world();
        w.setScreenSize(screen);
        glassfall::installGame(w, {});
        gf::TrailRecorder::install(w);
        w.loadSceneNow("main");
        rt.frames(3);
        ring = w.find("rotation_circle").find<gf::Rigidbody2D>();
    }
    glassfall::Game_manager* gm() { return glassfall::Game_manager::instance.get(); }
    // One frame with the ball held up: straight up whenever it falls low, so that the game
    // goes on and the wave keeps running.
    void frame() {
        rt.frame();
        if (auto* b = gm() ? gm()->ball.find<gf::Rigidbody2D>() : nullptr)
            if (b->position().y < -3.5f) b->setVelocity({0.3f, 4});
    }
};

struct Tally {
    int frames = 0, inParts = 0;
    double share = 0;
};

// Plays the script on `screen`, drawing every frame both ways; fails at the first frame where
// the two differ.
Tally playAndCompare(gf::Vec2 screen) {
    Tally t;
    Play play(screen);
    auto parts = gf::sdl::OffscreenFrame::create(int(screen.x), int(screen.y), {});
    auto whole = gf::sdl::OffscreenFrame::create(int(screen.x), int(screen.y), {});
    if (!parts || !whole) {
        ADD_FAILURE() << "no offscreen frames";
        return t;
    }
    whole->drawer().changes().setIncremental(false);
    auto drawBoth = [&](const char* stage) {
        parts->draw(play.rt.world());
        whole->draw(play.rt.world());
        const auto& r = parts->drawer().changes().redrawn();
        ++t.frames;
        if (!r.whole) {
            ++t.inParts;
            t.share += double(r.pixels) / double(screen.x * screen.y);
        }
        const std::string diff = firstDifference(*parts, *whole);
        EXPECT_EQ(diff, "") << stage << ", frame " << t.frames;
        return diff.empty();
    };
    auto run = [&](const char* stage, int frames, bool turning) {
        for (int i = 0; i < frames; ++i) {
            if (turning && play.ring)
                play.ring->moveRotation(25 * std::sin(0.05f * float(t.frames)));
            play.frame();
            if (!drawBoth(stage)) return false;
        }
        return true;
    };
    if (!run("menu", 20, false)) return t;
    play.gm()->Start_game();
    if (!run("start", 20, false)) return t;
    play.gm()->ballthrowing();
    if (!run("play", 120, false) || !run("ring turning", 120, true)) return t;
    play.gm()->pausegame();
    if (!run("pause pop-up", 60, false)) return t;
    play.gm()->Shop_game();
    if (!run("shop", 60, false)) return t;
    play.gm()->shop_back();
    if (!run("back from the shop", 40, false)) return t;
    play.gm()->Playgame();
    run("play again, ring turning", 120, true);
    return t;
}

TEST(DirtyFrames, PlayDrawnWhereItChangedMatchesWholeFramesEveryFrame) {
    // Portrait (the picture fills the screen) and a wider screen with bars at the sides.
    for (gf::Vec2 screen : {gf::Vec2{540, 960}, gf::Vec2{720, 1000}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y)));
        const Tally t = playAndCompare(screen);
        ASSERT_GE(t.frames, 500);
        // Most frames were drawn in parts, and those parts were a small share of the screen:
        // the comparison saw the incremental path, not a whole frame every time.
        EXPECT_GT(t.inParts, t.frames / 2);
        EXPECT_LT(t.share / std::max(t.inParts, 1), 0.35);
    }
}

// ----------------------------------------------------------------------- the painter alone

struct Buffer {
    std::vector<uint32_t> px;
    gf::raster::PixelTarget target;
    Buffer(int w, int h) : px(size_t(w) * h, 0) { target = {px.data(), w, h, w}; }
};

gf::raster::DrawImage dot(uint32_t argb, int side) {
    auto p = std::make_shared<gf::raster::Pixels>();
    p->w = p->h = side;
    p->argb.assign(size_t(side) * side, argb);
    return gf::raster::imageOf(p, argb);
}

// A frame of a backdrop, a moving half-clear dot, a turned one and a ribbon, drawn into `b`.
void drawScene(gf::raster::Painter& p, int frame) {
    static const gf::raster::DrawImage red = dot(0x80ff0000u, 12), blue = dot(0xff0000ffu, 10);
    p.beginFrame(100, 80);
    p.setClip({0, 0, 100, 80});
    p.fill({0, 0, 100, 80}, {0.1f, 0.2f, 0.3f, 1});
    p.image(red, {20.0f + float(frame) * 3.3f, 40}, {12, 12}, 0, false, {1, 1, 1, 1});
    p.image(blue, {70, 30}, {10, 10}, frame < 3 ? 0.0f : float(frame) * 7, false, {1, 1, 1, 1});
    const gf::raster::ColorVertex v[4] = {{10, 70, 255, 255, 0, 200},
                                          {10, 75, 255, 255, 0, 200},
                                          {40.0f + float(frame), 70, 255, 0, 0, 50},
                                          {40.0f + float(frame), 75, 255, 0, 0, 50}};
    const int idx[6] = {0, 1, 2, 1, 3, 2};
    p.setClip({0, 0, 100, 80});
    p.triangles(v, 4, idx, 6);
    p.finish();
}

TEST(DirtyFrames, ThePainterRedrawsOnlyWhatChangedAndStartsOverWhenTold) {
    gf::raster::PixelPainter partsPixels, wholePixels;
    gf::raster::DirtyRectPainter parts(partsPixels);
    gf::raster::DirtyRectPainter whole(wholePixels);
    whole.setIncremental(false);
    Buffer a(100, 80), b(100, 80);
    parts.setTarget(a.target);
    whole.setTarget(b.target);
    for (int frame = 0; frame < 12; ++frame) {
        drawScene(parts, frame);
        drawScene(whole, frame);
        EXPECT_EQ(a.px, b.px) << "frame " << frame;
        EXPECT_EQ(parts.redrawn().whole, frame == 0) << "frame " << frame;
    }
    // The same frame again: nothing to draw.
    drawScene(parts, 11);
    EXPECT_FALSE(parts.redrawn().whole);
    EXPECT_EQ(parts.redrawn().pixels, 0);

    // Something else drew into the target: told so, the painter draws it whole again.
    std::fill(a.px.begin(), a.px.begin() + 400, 0xff00ff00u);
    parts.invalidate();
    drawScene(parts, 11);
    EXPECT_TRUE(parts.redrawn().whole);
    EXPECT_EQ(a.px, b.px);

    // A new buffer (a resized window) is drawn whole as well.
    Buffer c(100, 80);
    parts.setTarget(c.target);
    drawScene(parts, 11);
    EXPECT_TRUE(parts.redrawn().whole);
    EXPECT_EQ(c.px, b.px);
}

TEST(DirtyFrames, TheRegionJoinsTilesIntoRectanglesInsideTheTarget) {
    struct Case {
        std::vector<IntRect> added;
        long area;
        size_t rects;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{{3, 3, 2, 2}}, 16 * 16, 1},                      // one tile
        {{{10, 10, 30, 30}}, 48 * 48, 1},                  // 3 x 3 tiles, one rectangle
        {{{0, 0, 16, 16}, {80, 48, 16, 16}}, 2 * 256, 2},  // far apart: two
        {{{0, 0, 16, 16}, {32, 0, 16, 16}}, 3 * 256, 1},   // a tile apart: joined into their box
        {{{0, 0, 32, 16}, {0, 16, 16, 16}}, 4 * 256, 1},   // an L: its box
        {{{90, 50, 100, 100}}, 20 * 32, 1},                // tiles clipped to the 100 x 80 target
        {{{-50, -50, 10, 10}, {200, 0, 5, 5}}, 0, 0},      // wholly outside
    };
    for (const Case& c : cases) {
        gf::raster::DirtyRegion r;
        r.reset(100, 80);
        for (IntRect a : c.added) r.add(a);
        EXPECT_EQ(r.area(), c.area);
        ASSERT_EQ(r.rects().size(), c.rects);
        long sum = 0;
        for (IntRect a : r.rects()) {
            sum += long(a.w) * a.h;
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.w, 100);
            EXPECT_LE(a.y + a.h, 80);
        }
        EXPECT_EQ(sum, c.area);
        // The rectangles do not overlap (each is drawn into once), and every pixel added lies in
        // one of them.
        const auto& rs = r.rects();
        auto inside = [](IntRect a, int x, int y) {
            return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
        };
        for (size_t i = 0; i < rs.size(); ++i)
            for (size_t j = i + 1; j < rs.size(); ++j)
                EXPECT_FALSE(rs[i].x < rs[j].x + rs[j].w && rs[j].x < rs[i].x + rs[i].w &&
                             rs[i].y < rs[j].y + rs[j].h && rs[j].y < rs[i].y + rs[i].h);
        for (IntRect a : c.added)
            for (int y = std::max(a.y, 0); y < std::min(a.y + a.h, 80); ++y)
                for (int x = std::max(a.x, 0); x < std::min(a.x + a.w, 100); ++x)
                    EXPECT_TRUE(std::any_of(rs.begin(), rs.end(),
                                            [&](IntRect q) { return inside(q, x, y); }));
    }
}

}  // namespace
