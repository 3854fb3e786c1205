// Turned copies of sprites made in our own code: where the turned pixels land, that edges fade
// without darkening, the mirror, bad input, and how long the frame drawer keeps a copy.
#include "platform/raster/pixel_turn.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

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

// A picture whose alpha and colours change texel by texel, clear round the edge: every blend
// weight and rounding case shows up in a turn of it.
Pixels shaded(int w, int h) {
    Pixels p = picture(w, h, 0);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const uint32_t a = uint32_t(40 + (x * 37 + y * 11) % 216);
            p.argb[size_t(y) * w + x] = (x % 5 == 0 ? 255u : a) << 24 |
                                        uint32_t(x * 53 % 256) << 16 | uint32_t(y * 97 % 256) << 8 |
                                        uint32_t((x * y) % 256);
        }
    return p;
}

// What a screen holds under the turn: a pattern, so that each target channel is different.
std::vector<uint32_t> backdrop(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = 0xff000000u | uint32_t(x * 7 % 256) << 16 |
                                    uint32_t(y * 5 % 256) << 8 | uint32_t((x + y) * 3 % 256);
    return px;
}

int channelStep(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16, 24})
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

// The painter keeps its turns premultiplied and blends them so; the turn taken back to straight
// alpha and blended is how they were drawn before. The two stay within one step of a channel,
// are the same where the turn is opaque or clear, and drawing in parts (clip by clip, as the
// window draws a frame again where it changed) gives exactly the pixels of one whole draw.
TEST(TurnedCopies, BlendWithinAStepOfTheStraightTurnAndTheSameInParts) {
    constexpr int kW = 96, kH = 96;
    gf::raster::DrawImage tex;
    tex.pixels = std::make_shared<Pixels>(shaded(40, 14));
    for (const TurnPlace& place : {TurnPlace{20.3f, 30.6f, 40, 14, 17, 20, 7, false},
                                   TurnPlace{25, 40, 40, 14, 36, 20, 7, true},
                                   TurnPlace{10.8f, 20.1f, 60, 21, 144, 30, 10, false},
                                   TurnPlace{30.5f, 35.5f, 30, 10, -72.5f, 15, 5, true},
                                   TurnPlace{28, 41, 40, 14, 90, 20, 7, false},
                                   // Stretched, not turned: the painter's scaled copies.
                                   TurnPlace{12.4f, 18.7f, 70, 20, 0, 35, 10, false}}) {
        const std::string name = std::to_string(place.degrees) + " degrees";
        // Before: the turn in straight alpha, blended as any picture is.
        std::vector<uint32_t> before = backdrop(kW, kH);
        const gf::raster::PixelTarget was{before.data(), kW, kH, kW};
        TurnPlace within = place;
        within.x -= std::floor(place.x);
        within.y -= std::floor(place.y);
        const TurnedPart straight = gf::raster::turnPart(*tex.pixels, {0, 0, 40, 14}, within);
        ASSERT_GT(straight.pixels.w, 0) << name;
        gf::raster::blendOver(was, straight.pixels, {0, 0, straight.pixels.w, straight.pixels.h},
                              int(std::floor(place.x)) + straight.x,
                              int(std::floor(place.y)) + straight.y, {0, 0, kW, kH}, false);
        // Now: whole, and in four parts by a fresh set of copies.
        std::vector<uint32_t> whole = backdrop(kW, kH), parts = backdrop(kW, kH);
        gf::raster::TurnedCopies one, four;
        ASSERT_TRUE(
            one.draw({whole.data(), kW, kH, kW}, {0, 0, kW, kH}, tex, {0, 0, 40, 14}, place));
        for (const IntRect clip : {IntRect{0, 0, 47, 53}, IntRect{47, 0, 49, 53},
                                   IntRect{0, 53, 47, 43}, IntRect{47, 53, 49, 43}})
            four.draw({parts.data(), kW, kH, kW}, clip, tex, {0, 0, 40, 14}, place);
        EXPECT_EQ(four.made(), 1) << name << ": one turn serves every part";
        int changed = 0, worst = 0, inked = 0;
        const std::vector<uint32_t> under = backdrop(kW, kH);
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(whole[i], parts[i]) << name << ", pixel " << i % kW << ", " << i / kW;
            const int step = channelStep(whole[i], before[i]);
            worst = std::max(worst, step);
            changed += step > 0;
            inked += before[i] != under[i];
            // Where the turn is opaque or clear, the very same pixel.
            const uint32_t a = at(straight, int(i % kW) - int(std::floor(place.x)),
                                  int(i / kW) - int(std::floor(place.y))) >>
                               24;
            if (a == 0 || a == 255) {
                ASSERT_EQ(whole[i], before[i]) << name << ", alpha " << a;
            }
        }
        EXPECT_LE(worst, 1) << name;
        EXPECT_GT(inked, 200) << name << ": the turn was drawn";
        EXPECT_LT(changed, inked / 2) << name << ": most pixels are the same as before";
    }
}

}  // namespace
