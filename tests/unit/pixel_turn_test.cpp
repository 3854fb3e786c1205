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

#include "platform/raster/pixel_painter.hpp"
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

// With a longer keep for settled copies: a copy drawn again in a later frame than it was made
// (the ring at rest) outlives frames without a draw; one drawn in a single frame (a turning
// ring) still goes two frames later; the settled one goes once its own time is up.
TEST(TurnedCopies, ACopyDrawnAgainInALaterFrameIsKeptLonger) {
    gf::raster::DrawImage tex;
    tex.pixels = std::make_shared<Pixels>(picture(16, 16, 0x80ff0000u));
    std::vector<uint32_t> screen(64 * 64, 0xff000000u);
    const gf::raster::PixelTarget target{screen.data(), 64, 64, 64};
    gf::raster::TurnedCopies copies(4L << 20, 2, 10);
    const TurnPlace resting{20, 20, 16, 16, 45, 8, 8, false};
    for (int frame = 0; frame < 2; ++frame) {
        copies.draw(target, {0, 0, 64, 64}, tex, {0, 0, 16, 16}, resting);
        copies.endFrame();
    }
    TurnPlace turning = resting;
    for (int frame = 0; frame < 4; ++frame) {
        turning.degrees += 1;
        copies.draw(target, {0, 0, 64, 64}, tex, {0, 0, 16, 16}, turning);
        copies.endFrame();
        EXPECT_EQ(copies.size(), frame == 0 ? 2u : 3u)
            << "frame " << frame << ": the resting copy and the last two turns";
    }
    for (int frame = 0; frame < 2; ++frame) copies.endFrame();
    EXPECT_EQ(copies.size(), 1u) << "the turns are gone, the resting copy stays";
    copies.draw(target, {0, 0, 64, 64}, tex, {0, 0, 16, 16}, resting);
    EXPECT_EQ(copies.made(), 5) << "the resting copy was drawn again, not turned again";
    copies.endFrame();
    for (int frame = 0; frame < 9; ++frame) copies.endFrame();
    EXPECT_EQ(copies.size(), 1u) << "nine frames without a draw";
    copies.endFrame();
    EXPECT_EQ(copies.size(), 0u) << "ten frames without a draw";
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

// Half a turn on about a pivot on the half-pixel grid, a kept turn is drawn point-mirrored
// instead of being turned again: it must give the very pixels of the part turned itself, whole
// and clip by clip, whichever of the two is drawn first. Off the grid, or not exactly half a
// turn apart, each part is turned itself.
TEST(TurnedCopies, HalfATurnOnIsTheKeptTurnPointMirrored) {
    constexpr int kW = 96, kH = 96;
    gf::raster::DrawImage tex;
    tex.pixels = std::make_shared<Pixels>(shaded(40, 14));
    struct Case {
        const char* name;
        TurnPlace place;  // the first part; the second is the same turned 180 degrees more
        float apart;
        bool mirrored;
    };
    const Case cases[] = {
        {"pivot on a pixel centre", {20.3f, 30.6f, 40, 14, 17.25f, 20.2f, 6.9f, false}, 180, true},
        {"pivot on a pixel corner", {25, 40, 40, 14, 36, 20, 7, false}, 180, true},
        {"mirrored", {25, 40, 40, 14, 36, 20, 7, true}, 180, true},
        {"stretched, far round", {10.8f, 20.1f, 60, 21, -144.5f, 30.2f, 9.9f, false}, -180, true},
        {"a quarter turn", {28, 41, 40, 14, 90, 20, 7, false}, 180, true},
        {"not turned, then half a turn", {30.25f, 33.5f, 30, 10, 0, 15.25f, 4.5f, true}, 180, true},
        {"pivot off the grid", {20.3f, 30.6f, 40, 14, 17.25f, 20, 7, false}, 180, false},
        {"not quite half a turn", {25, 40, 40, 14, 36, 20, 7, false}, 180.5f, false},
    };
    for (const Case& c : cases) {
        TurnPlace other = c.place;
        other.degrees += c.apart;
        const IntRect src{0, 0, 40, 14};
        for (bool otherFirst : {false, true}) {
            const std::string name = std::string(c.name) + (otherFirst ? ", other first" : "");
            const TurnPlace& first = otherFirst ? other : c.place;
            const TurnPlace& second = otherFirst ? c.place : other;
            // Each part turned itself, by copies of its own.
            std::vector<uint32_t> own = backdrop(kW, kH);
            const gf::raster::PixelTarget ownTarget{own.data(), kW, kH, kW};
            gf::raster::TurnedCopies a, b;
            ASSERT_TRUE(a.draw(ownTarget, {0, 0, kW, kH}, tex, src, first)) << name;
            ASSERT_TRUE(b.draw(ownTarget, {0, 0, kW, kH}, tex, src, second)) << name;
            // Both by one set of copies, whole and clip by clip.
            std::vector<uint32_t> whole = backdrop(kW, kH), parts = backdrop(kW, kH);
            gf::raster::TurnedCopies one, four;
            one.draw({whole.data(), kW, kH, kW}, {0, 0, kW, kH}, tex, src, first);
            one.draw({whole.data(), kW, kH, kW}, {0, 0, kW, kH}, tex, src, second);
            for (const TurnPlace& place : {first, second})
                for (const IntRect clip : {IntRect{0, 0, 45, 51}, IntRect{45, 0, 51, 51},
                                           IntRect{0, 51, 45, 45}, IntRect{45, 51, 51, 45}})
                    four.draw({parts.data(), kW, kH, kW}, clip, tex, src, place);
            EXPECT_EQ(one.made(), c.mirrored ? 1 : 2) << name;
            EXPECT_EQ(one.mirrored(), c.mirrored ? 1 : 0) << name;
            EXPECT_EQ(four.made(), one.made()) << name;
            int inked = 0;
            const std::vector<uint32_t> under = backdrop(kW, kH);
            for (size_t i = 0; i < whole.size(); ++i) {
                ASSERT_EQ(whole[i], own[i]) << name << ", pixel " << i % kW << ", " << i / kW;
                ASSERT_EQ(parts[i], own[i])
                    << name << ", in parts, pixel " << i % kW << ", " << i / kW;
                inked += own[i] != under[i];
            }
            EXPECT_GT(inked, 250) << name << ": both parts were drawn";
        }
    }
}

// A ring piece as the ring's art has it: a shaded strip at the top of its square, clear below.
gf::raster::DrawImage ringPiece() {
    Pixels p = picture(64, 64, 0);
    const Pixels strip = shaded(40, 12);
    for (int y = 0; y < strip.h; ++y)
        for (int x = 0; x < strip.w; ++x)
            p.argb[size_t(y + 2) * p.w + size_t(x + 12)] = strip.argb[size_t(y) * strip.w + x];
    gf::raster::DrawImage img = gf::raster::imageOf(std::make_shared<Pixels>(std::move(p)), 1);
    img.inked = img.pixels->inked();
    return img;
}

// The ring: eight pieces of one picture about one centre, 36 degrees apart with two slots open,
// so four pairs lie half a turn apart (give or take the rounding of each piece's transform). The
// painter puts a turned picture on the half-pixel grid and turns one piece of each pair: the frame
// must be exactly the one the eight pieces give each turned itself (by painters of their own),
// whole and in four clips.
TEST(TurnedCopies, TheRingsEightPiecesTakeFourTurnsAndTheirOwnPixels) {
    constexpr int kW = 160, kH = 150;
    const gf::raster::DrawImage piece = ringPiece();
    const std::vector<uint32_t> under = backdrop(kW, kH);
    for (const auto& [ringTurn, centre] :
         {std::pair{0.0f, gf::Vec2{80, 75}}, std::pair{7.3f, gf::Vec2{80.3f, 74.6f}},
          std::pair{-13.37f, gf::Vec2{79.8f, 75.2f}}, std::pair{90.01f, gf::Vec2{80.74f, 75.5f}},
          std::pair{-161.9f, gf::Vec2{81.1f, 73.9f}}}) {
        const std::string name = std::to_string(ringTurn) + " degrees";
        auto drawRing = [&](gf::raster::PixelPainter& painter, bool eachItsOwn) {
            for (int slot = 0; slot < 10; ++slot) {
                if (slot == 0 || slot == 5) continue;
                gf::raster::PixelPainter own;
                gf::raster::PixelPainter& p = eachItsOwn ? own : painter;
                if (eachItsOwn) {
                    own.setTarget(painter.target());
                    own.beginFrame(kW, kH);
                }
                // As the frame drawer finds them from each piece's own transform: sizes an ulp
                // apart, angles a few hundred-thousandths of a degree off.
                const float size = slot % 2 ? std::nextafter(120.0f, 121.0f) : 120.0f;
                p.image(piece, centre, {size, size},
                        ringTurn + float(slot) * 36 + float(slot % 3) * 2e-5f, false,
                        gf::Color{1, 1, 1, 1});
            }
        };
        std::vector<uint32_t> own = under, whole = under, parts = under;
        gf::raster::PixelPainter ownPainter, wholePainter, partsPainter;
        ownPainter.setTarget({own.data(), kW, kH, kW});
        ownPainter.beginFrame(kW, kH);
        drawRing(ownPainter, true);
        wholePainter.setTarget({whole.data(), kW, kH, kW});
        wholePainter.beginFrame(kW, kH);
        drawRing(wholePainter, false);
        EXPECT_EQ(wholePainter.turnCount(), 4u) << name << ": one turn for each pair";
        partsPainter.setTarget({parts.data(), kW, kH, kW});
        partsPainter.beginFrame(kW, kH);
        for (const IntRect clip : {IntRect{0, 0, 77, 71}, IntRect{77, 0, 83, 71},
                                   IntRect{0, 71, 77, 79}, IntRect{77, 71, 83, 79}}) {
            partsPainter.setClip(clip);
            drawRing(partsPainter, false);
        }
        EXPECT_EQ(partsPainter.turnCount(), 4u) << name;
        int inked = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(whole[i], own[i]) << name << ", pixel " << i % kW << ", " << i / kW;
            ASSERT_EQ(parts[i], own[i]) << name << ", in parts, pixel " << i % kW << ", " << i / kW;
            inked += own[i] != under[i];
        }
        EXPECT_GT(inked, 8 * 300) << name << ": every piece was drawn";
    }
}

// Where a turned picture lands: its centre moves to the nearest pixel centre or corner (at most
// a quarter of a pixel each way), so centres in the same quarter draw the same pixels and the
// picture's ink stays centred within a quarter pixel of where it was asked for.
TEST(TurnedCopies, ATurnedPictureStandsOnTheHalfPixelGrid) {
    constexpr int kW = 64, kH = 64;
    gf::raster::DrawImage img =
        gf::raster::imageOf(std::make_shared<Pixels>(picture(20, 20, 0xffffffffu)), 2);
    img.inked = img.pixels->inked();
    auto draw = [&](gf::Vec2 centre) {
        std::vector<uint32_t> px(size_t(kW) * kH, 0xff000000u);
        gf::raster::PixelPainter p;
        p.setTarget({px.data(), kW, kH, kW});
        p.beginFrame(kW, kH);
        p.image(img, centre, {20, 20}, 30, false, gf::Color{1, 1, 1, 1});
        return px;
    };
    struct Case {
        gf::Vec2 asked, drawnAt;
    };
    for (const Case& c :
         {Case{{32.3f, 32.3f}, {32.5f, 32.5f}}, Case{{32.6f, 32.4f}, {32.5f, 32.5f}},
          Case{{32.2f, 31.8f}, {32, 32}}, Case{{31.76f, 32.74f}, {32, 32.5f}}}) {
        const std::vector<uint32_t> px = draw(c.asked);
        EXPECT_EQ(px, draw(c.drawnAt)) << c.asked.x << ", " << c.asked.y;
        // The ink's centre (by the red channel's weight).
        double sum = 0, sx = 0, sy = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double v = double((px[size_t(y) * kW + x] >> 16) & 0xff);
                sum += v;
                sx += v * (x + 0.5);
                sy += v * (y + 0.5);
            }
        EXPECT_NEAR(sx / sum, c.asked.x, 0.26) << c.asked.x;
        EXPECT_NEAR(sy / sum, c.asked.y, 0.26) << c.asked.y;
        EXPECT_NEAR(sx / sum, c.drawnAt.x, 0.01) << c.asked.x;
        EXPECT_NEAR(sy / sum, c.drawnAt.y, 0.01) << c.asked.y;
    }
}
