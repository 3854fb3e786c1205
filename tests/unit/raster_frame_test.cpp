// The software rasteriser on its own: a frame of the world drawn into a plain pixel buffer, with
// no SDL and no window, and the drawing order that every painter is handed.
#include "platform/raster/frame_drawer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/raster/pixel_painter.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"

#if __has_include(<SDL.h>)
#include <SDL.h>
#define GF_TEST_SEES_SDL 1
#endif

namespace {

using gf::Color;
using gf::Obj;

// Every command a painter is handed, as one line of text: the frame's draw list.
class RecordingPainter final : public gf::raster::Painter {
  public:
    std::vector<std::string> lines;
    void beginFrame(int w, int h) override { add("begin", w, h); }
    void setClip(gf::raster::IntRect c) override { add("clip", c.w, c.h); }
    void fill(gf::raster::FRect r, Color c) override {
        add(c.b > 0.5f ? "fill blue" : c.r > 0.5f ? "fill red" : "fill dark", int(r.w), int(r.h));
    }
    void image(const gf::raster::DrawImage& img, gf::Vec2, gf::Vec2 size, float degrees, bool,
               Color) override {
        add(degrees != 0 ? "turned" : "image", int(size.x), img ? 1 : 0);
    }
    void imagePart(const gf::raster::DrawImage&, gf::raster::IntRect, gf::raster::FRect d,
                   Color) override {
        add("part", int(d.w), int(d.h));
    }
    void radial(const gf::raster::DrawImage&, gf::raster::FRect d, float, Color) override {
        add("radial", int(d.w), int(d.h));
    }
    void triangles(const gf::raster::ColorVertex*, int n, const int*, int m) override {
        add("triangles", n, m);
    }
    int submissions() const override { return int(lines.size()); }

  private:
    void add(const char* what, int a, int b) {
        lines.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

class RasterFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.log().setCapturing(true);
        Obj cam = world.create("Camera");
        world.add<gf::Camera>(cam).background = Color::rgba8(0, 0, 255);
    }
    gf::SpriteRenderer& square(const char* name, gf::Vec2 at, Color c, int order) {
        Obj o = world.create(name);
        o.setPosition({at.x, at.y, 0});
        auto& s = world.add<gf::SpriteRenderer>(o);
        s.sprite = "white";
        s.size = {1, 1};
        s.color = c;
        s.order = order;
        return s;
    }
    gf::Image& panel(gf::Vec2 size, Color c) {
        Obj canvas = world.create("Canvas");
        world.add<gf::Canvas>(canvas);
        Obj o = world.create("Panel", canvas);
        world.add<gf::RectTransform>(o).sizeDelta = size;
        auto& i = world.add<gf::Image>(o);
        i.sprite = "white";
        i.color = c;
        return i;
    }
    gf::World world;
};

TEST_F(RasterFrameTest, AFrameIsDrawnIntoAPlainBufferWithoutSdl) {
    square("Red", {1, 2}, {1, 0, 0, 1}, 0);
    square("Turned", {-1, -2}, {0, 1, 0, 1}, 0).object().setLocalEuler({0, 0, 45});
    panel({100, 100}, {1, 1, 1, 0.5f});

    // A buffer wider than 9:16: black bars left and right of a 540 x 960 picture.
    const int w = 740, h = 960;
    std::vector<uint32_t> buffer(size_t(w) * h, 0x12345678u);
    gf::raster::PixelPainter painter;
    painter.setTarget({buffer.data(), w, h, w});
    gf::raster::FrameDrawer drawer(painter, nullptr, {0, 1L << 40, false});
    drawer.draw(world, {float(w), float(h)});
    auto at = [&](int x, int y) { return buffer[size_t(y) * w + x] | 0xff000000u; };

    EXPECT_EQ(at(50, 480), 0xff000000u);  // the bar
    EXPECT_EQ(at(690, 10), 0xff000000u);  // the other bar
    EXPECT_EQ(at(110, 10), 0xff0000ffu);  // the camera's background
    // 96 pixels per unit: the red square at (1, 2) is centred 96 right of and 192 over the
    // middle of the picture (x 100 + 270, y 480).
    EXPECT_EQ(at(100 + 270 + 96, 480 - 192), 0xffff0000u);
    // The turned square's centre, and its corner turned off the axis.
    EXPECT_EQ(at(100 + 270 - 96, 480 + 192), 0xff00ff00u);
    EXPECT_EQ(at(100 + 270 - 96 + 66, 480 + 192), 0xff00ff00u);       // along the diagonal: 68
    EXPECT_EQ(at(100 + 270 - 96 + 46, 480 + 192 - 46), 0xff0000ffu);  // past the turned edge
    // The half-white panel (100 canvas units: 50 pixels) over the blue at the centre.
    const uint32_t mid = at(100 + 270, 480);
    EXPECT_NEAR(int(mid >> 16 & 0xff), 128, 2);
    EXPECT_NEAR(int(mid & 0xff), 255, 1);
    // Every pixel of the buffer was drawn.
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i] >> 24, 0xffu) << "pixel " << i % w << ", " << i / w;
#ifdef GF_TEST_SEES_SDL
    EXPECT_EQ(SDL_WasInit(0), 0u);
#endif
}

TEST_F(RasterFrameTest, ThePainterIsHandedBarsBackgroundFieldThenCanvas) {
    square("Over", {0, 0}, {1, 0, 0, 1}, 5);
    square("Under", {0, 0}, {0, 1, 0, 1}, -5).object().setLocalEuler({0, 0, 30});
    panel({200, 100}, {1, 1, 1, 1});
    RecordingPainter painter;
    gf::raster::FrameDrawer drawer(painter, nullptr, {0, 1L << 40, false});
    drawer.draw(world, {740, 960});
    // The bars (black), each bar's own clip for canvases behind the field, the field's clip and
    // background, the field by order, the canvas in the interface's clip.
    const std::vector<std::string> want = {
        "begin 740 960", "clip 740 960", "fill dark 100 960", "fill dark 100 960", "clip 100 960",
        "clip 100 960",  "clip 540 960", "fill blue 540 960", "turned 96 1",       "image 96 1",
        "clip 540 960",  "image 100 1",  "clip 740 960"};
    EXPECT_EQ(painter.lines, want);
    EXPECT_EQ(drawer.stats().sprites, 2);
    EXPECT_EQ(drawer.stats().canvasItems, 1);
}

// A sprite far larger than the screen (a backdrop made for the widest monitors, on a tall full
// screen) is not kept at its size: the part on screen is scaled once and then only copied, with
// one debug line that says so.
TEST_F(RasterFrameTest, ASpriteTooLargeToKeepIsScaledOnceNotEveryFrame) {
    auto& big = square("Backdrop", {0, 0}, {1, 1, 1, 1}, -10);
    big.sprite = "backdrop_default";
    big.size = {70, 40};  // 6720 x 3840 pixels at 96 a unit
    ASSERT_FALSE(gf::raster::SpriteImages::keepable(6720, 3840));
    const int w = 540, h = 960;
    std::vector<uint32_t> buffer(size_t(w) * h, 0);
    gf::raster::PixelPainter painter;
    painter.setTarget({buffer.data(), w, h, w});
    gf::raster::FrameDrawer drawer(painter, nullptr, {});
    long madeAfterFirst = 0;
    for (int frame = 0; frame < 6; ++frame) {
        std::fill(buffer.begin(), buffer.end(), 0u);
        drawer.draw(world, {float(w), float(h)});
        drawer.endFrame();
        if (frame == 0) madeAfterFirst = painter.scaledMade();
        // The backdrop's own dusk fills the picture, frame after frame.
        EXPECT_NE(buffer[size_t(h / 2) * w + w / 2] & 0xffffffu, 0x0000ffu) << "frame " << frame;
        EXPECT_EQ(buffer[size_t(h / 2) * w + w / 2] >> 24, 0xffu);
    }
    EXPECT_GE(madeAfterFirst, 1);
    EXPECT_EQ(painter.scaledMade(), madeAfterFirst);
    EXPECT_EQ(world.log().count("render: sprite 'backdrop_default' is asked for at 6720 x 3840"),
              1u);
}

// Sizes a tall full screen needs of a panel are kept exactly; past the limit they are not.
TEST(SpriteImages, KeepsSizesUpToItsLimits) {
    using gf::raster::SpriteImages;
    for (auto [w, h, keep] :
         {std::tuple{1350, 3000, true}, std::tuple{4096, 1024, true}, std::tuple{4097, 16, false},
          std::tuple{2100, 2100, false}, std::tuple{0, 10, false}})
        EXPECT_EQ(SpriteImages::keepable(w, h), keep) << w << " x " << h;
    SpriteImages sprites({0, 1L << 40, false});
    sprites.load(1.25f);
    const gf::raster::DrawImage panel = sprites.get("white", 1350, 3000);
    EXPECT_EQ(panel.w, 1350);
    EXPECT_EQ(panel.h, 3000);
    EXPECT_EQ(sprites.get("white", 4500, 3000).w, 10);  // the catalogue's own 8 x 8, scaled
}

}  // namespace

namespace {

TEST(PixelPainterTint, AFadingPictureGetsTheSamePixelsAsATintedCopyOfIt) {
    // A label fading in over twelve frames at its own size, a frame whole and one in parts: each
    // frame's pixels equal blending a tinted copy made for that frame's colour.
    auto px = std::make_shared<gf::raster::Pixels>();
    px->w = 21;
    px->h = 6;
    for (int i = 0; i < px->w * px->h; ++i) px->argb.push_back(uint32_t(i * 40503u) | 0x30000000u);
    const gf::raster::DrawImage label = gf::raster::imageOf(px, 900);
    std::vector<uint32_t> buffer(40 * 20), want(40 * 20);
    gf::raster::PixelPainter painter;
    painter.setTarget({buffer.data(), 40, 20, 40});
    for (int frame = 0; frame < 12; ++frame) {
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = want[i] = 0xff000000u | uint32_t(i * 7919u);
        const gf::Color tint{0.9f, 0.95f, 1.0f, 0.3f + 0.05f * float(frame)};
        painter.beginFrame(40, 20);
        if (frame % 2) {  // drawn in two parts, as a frame drawn again where it changed
            painter.setLimit({0, 0, 17, 20});
            painter.image(label, {19.5f, 9}, {21, 6}, 0, false, tint);
            painter.setLimit({17, 0, 23, 20});
        }
        painter.image(label, {19.5f, 9}, {21, 6}, 0, false, tint);
        painter.endFrame();
        gf::raster::Pixels copy = *px;
        const uint32_t rgba = uint32_t(gf::raster::toByte(tint.r)) << 24 |
                              uint32_t(gf::raster::toByte(tint.g)) << 16 |
                              uint32_t(gf::raster::toByte(tint.b)) << 8 |
                              gf::raster::toByte(tint.a);
        gf::raster::tintRow(copy.argb.data(), px->argb.data(), px->argb.size(), rgba);
        gf::raster::blendOver({want.data(), 40, 20, 40}, copy, {0, 0, 21, 6}, 9, 6, {0, 0, 40, 20},
                              false);
        ASSERT_EQ(buffer, want) << "frame " << frame;
    }
    EXPECT_LE(painter.tintCount(), 2u) << "no copy made for each step of the fade";
}

TEST(PixelPainterTint, APictureWhollyOutsideTheClipGetsNoTintedCopy) {
    // A tinted panel waiting just off screen on each side draws nothing and gets no copy of
    // its pixels made; one reaching a single column in is copied and laid as ever.
    auto px = std::make_shared<gf::raster::Pixels>();
    px->w = 21;
    px->h = 6;
    for (int i = 0; i < px->w * px->h; ++i) px->argb.push_back(uint32_t(i * 40503u) | 0xc0000000u);
    const gf::raster::DrawImage panel = gf::raster::imageOf(px, 901);
    const gf::Color tint{0.2f, 0.4f, 0.9f, 1.0f};
    const struct {
        const char* name;
        float x, y;  // the picture's top-left
        bool shows;
    } cases[] = {
        {"left, touching the edge", -21, 7, false}, {"right, touching", 40, 7, false},
        {"above, touching", 9, -6, false},          {"below, touching", 9, 20, false},
        {"far off to the left", -600, 7, false},    {"one column in", -20, 7, true},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> buffer(40 * 20), want(40 * 20);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = want[i] = 0xff000000u | uint32_t(i * 7919u);
        gf::raster::PixelPainter painter;
        painter.setTarget({buffer.data(), 40, 20, 40});
        painter.beginFrame(40, 20);
        painter.image(panel, {c.x + 10.5f, c.y + 3}, {21, 6}, 0, false, tint);
        painter.endFrame();
        if (c.shows) {
            gf::raster::Pixels copy = *px;
            const uint32_t rgba = uint32_t(gf::raster::toByte(tint.r)) << 24 |
                                  uint32_t(gf::raster::toByte(tint.g)) << 16 |
                                  uint32_t(gf::raster::toByte(tint.b)) << 8 |
                                  gf::raster::toByte(tint.a);
            gf::raster::tintRow(copy.argb.data(), px->argb.data(), px->argb.size(), rgba);
            gf::raster::blendOver({want.data(), 40, 20, 40}, copy, {0, 0, 21, 6}, int(c.x),
                                  int(c.y), {0, 0, 40, 20}, false);
            EXPECT_NE(buffer, std::vector<uint32_t>(want.size())) << c.name;
        }
        EXPECT_EQ(buffer, want) << c.name;
        EXPECT_EQ(painter.tintCount(), c.shows ? 1u : 0u) << c.name;
    }
}

}  // namespace
