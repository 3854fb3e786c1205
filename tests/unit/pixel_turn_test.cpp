// Turned copies of sprites made in our own code: where the turned pixels land, that edges fade
// without darkening, the mirror, bad input, and how long the frame drawer keeps a copy.
#include "platform/raster/pixel_turn.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/raster/turned_copies.hpp"

namespace {

using gf::raster::IntRect;
using gf::raster::Pixels;
using gf::raster::TurnedPart;
using gf::raster::TurnPlace;

Pixels picture(int w, int h, uint32_t fill) {
    Pixels p;
    p.w = w;
    p.h = h;
    p.argb.assign(size_t(w) * h, fill);
    return p;
}

// The turned part's pixel at target (x, y); clear outside it.
uint32_t at(const TurnedPart& t, int x, int y) {
    x -= t.x;
    y -= t.y;
    if (x < 0 || y < 0 || x >= t.pixels.w || y >= t.pixels.h) return 0;
    return t.pixels.argb[size_t(y) * t.pixels.w + x];
}

double alphaSum(const TurnedPart& t) {
    double sum = 0;
    for (uint32_t p : t.pixels.argb) sum += p >> 24;
    return sum / 255;
}

// Four opaque colours in a row, the first at the left.
Pixels row4() {
    Pixels p = picture(4, 1, 0);
    p.argb = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    return p;
}

TEST(PixelTurn, WholeTurnsLandOnTheTexelsExactly) {
    const Pixels p = row4();
    struct Case {
        float degrees;
        bool flip;
        int dx, dy;  // the target step from one texel to the next along the row
        int fx, fy;  // where the first texel lands
    };
    // The row spans (10, 20)..(14, 21), turned about the second texel's centre (11.5, 20.5): a
    // clockwise quarter turn (y down) stands it up with its first texel at the top.
    for (const Case& c : {Case{0, false, 1, 0, 10, 20}, Case{90, false, 0, 1, 11, 19},
                          Case{-90, false, 0, -1, 11, 21}, Case{180, false, -1, 0, 12, 20},
                          Case{0, true, -1, 0, 13, 20}}) {
        const TurnedPart t =
            gf::raster::turnPart(p, {0, 0, 4, 1}, {10, 20, 4, 1, c.degrees, 1.5f, 0.5f, c.flip});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(at(t, c.fx + i * c.dx, c.fy + i * c.dy), p.argb[size_t(i)])
                << c.degrees << " degrees, flip " << c.flip << ", texel " << i;
        EXPECT_NEAR(alphaSum(t), 4, 1e-6) << c.degrees << " degrees: nothing else has ink";
    }
}

TEST(PixelTurn, AnyTurnKeepsTheAreaAndFadesEdgesWithoutDarkening) {
    const Pixels p = picture(40, 12, 0xffffffffu);  // opaque white, clear all round
    for (float degrees : {17.0f, 36.0f, -72.5f, 144.0f}) {
        const TurnedPart t =
            gf::raster::turnPart(p, {0, 0, 40, 12}, {100.3f, 50.6f, 40, 12, degrees, 20, 6, false});
        EXPECT_NEAR(alphaSum(t), 40 * 12, 40 * 12 * 0.02) << degrees;
        int soft = 0;
        for (uint32_t px : t.pixels.argb) {
            if ((px >> 24) == 0) continue;
            soft += (px >> 24) < 255;
            ASSERT_EQ(px & 0xffffff, 0xffffffu) << degrees << ": an edge pixel is not white";
        }
        EXPECT_GT(soft, 40) << degrees << ": the turned edges are smooth";
        // The centre stays where it was.
        EXPECT_EQ(at(t, 120, 56) >> 24, 255u) << degrees;
    }
}

TEST(PixelTurn, StretchedPartCoversItsRectangle) {
    const Pixels p = picture(10, 10, 0xff204060u);
    // A quarter of the source, stretched to 30 x 10 pixels and turned a quarter about its
    // centre (15, 5): 10 wide, 30 tall, from y -10 to 20. The edges fade over half a texel.
    const TurnedPart t = gf::raster::turnPart(p, {0, 0, 5, 5}, {0, 0, 30, 10, 90, 15, 5, false});
    EXPECT_NEAR(alphaSum(t), 300, 300 * 0.03);
    for (int y : {-7, 5, 16}) EXPECT_EQ(at(t, 15, y), 0xff204060u) << y;
    EXPECT_GT(at(t, 15, 19) >> 24, 0u);
    EXPECT_LT(at(t, 15, 19) >> 24, 255u);
    EXPECT_EQ(at(t, 15, 24), 0u);
    EXPECT_EQ(at(t, 22, 5), 0u);
}

TEST(PixelTurn, NothingForAnEmptyOrUnusablePart) {
    const Pixels p = picture(8, 8, 0xffffffffu);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [src, place] :
         {std::pair{IntRect{0, 0, 0, 8}, TurnPlace{0, 0, 8, 8, 30, 4, 4, false}},
          std::pair{IntRect{6, 6, 8, 8}, TurnPlace{0, 0, 0, 8, 30, 4, 4, false}},
          std::pair{IntRect{-1, 0, 8, 8}, TurnPlace{0, 0, 8, 8, 30, 4, 4, false}},
          std::pair{IntRect{0, 0, 8, 8}, TurnPlace{0, 0, 8, 8, nan, 4, 4, false}},
          std::pair{IntRect{0, 0, 8, 8}, TurnPlace{nan, 0, 8, 8, 30, 4, 4, false}},
          std::pair{IntRect{0, 0, 8, 8}, TurnPlace{0, 0, 1e9f, 8, 30, 4, 4, false}}})
        EXPECT_EQ(gf::raster::turnPart(p, src, place).pixels.w, 0);
    // Larger than allowed.
    EXPECT_EQ(gf::raster::turnPart(p, {0, 0, 8, 8}, {0, 0, 800, 800, 30, 400, 400, false}, 10000)
                  .pixels.argb.size(),
              0u);
}

TEST(TurnedCopies, ACopyIsKeptWhileDrawnAndLetGoTwoFramesLater) {
    gf::raster::DrawImage tex;
    tex.pixels = std::make_shared<Pixels>(picture(16, 16, 0x80ff0000u));
    std::vector<uint32_t> screen(64 * 64, 0xff000000u);
    const gf::raster::PixelTarget target{screen.data(), 64, 64, 64};
    gf::raster::TurnedCopies copies;
    const TurnPlace place{20, 20, 16, 16, 45, 8, 8, false};
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(copies.draw(target, {0, 0, 64, 64}, tex, {0, 0, 16, 16}, place));
        copies.endFrame();
        EXPECT_EQ(copies.size(), 1u);
    }
    EXPECT_NE(screen[28 * 64 + 28], 0xff000000u);  // blended at the place
    EXPECT_EQ(screen[2 * 64 + 2], 0xff000000u);
    // Another turn is another copy; the first goes once it has not been drawn for two frames.
    TurnPlace other = place;
    other.degrees = 46;
    copies.draw(target, {0, 0, 64, 64}, tex, {0, 0, 16, 16}, other);
    copies.endFrame();
    EXPECT_EQ(copies.size(), 2u);
    copies.draw(target, {0, 0, 64, 64}, tex, {0, 0, 16, 16}, other);
    copies.endFrame();
    EXPECT_EQ(copies.size(), 1u);
    // No pixels on the side: nothing drawn, SDL's turn is left to do it.
    EXPECT_FALSE(
        copies.draw(target, {0, 0, 64, 64}, gf::raster::DrawImage{}, {0, 0, 16, 16}, place));
}

}  // namespace
