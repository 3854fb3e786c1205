// A frame copied into the canvas's byte order, all of it or only where it changed: the copy
// always ends equal to a whole copy, and the rectangles it gives hold every pixel that changed.
#include "platform/raster/rgba_frame_copy.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using gf::raster::IntRect;

// Neither a multiple of the sixteen pixels looked at a step nor of the band's rows, with a row
// pitch wider than the frame.
constexpr int kW = 103, kH = 70, kPitch = 112;

std::vector<uint32_t> randomFrame(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> f(size_t(kPitch) * kH);
    for (auto& p : f) p = rng();
    return f;
}

// The canvas's bytes for one ARGB word: red, green, blue, then an opaque alpha.
std::vector<uint8_t> canvasBytes(uint32_t argb) {
    return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 255};
}

std::vector<uint32_t> wholeCopy(const std::vector<uint32_t>& from) {
    std::vector<uint32_t> to(size_t(kW) * kH);
    gf::raster::copyRgba(from.data(), kPitch, to.data(), kW, kH);
    return to;
}

bool inside(const IntRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

TEST(RgbaFrameCopy, EveryPixelGoesInTheCanvasByteOrderAndOpaque) {
    const auto from = randomFrame(3);
    const auto to = wholeCopy(from);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = from[size_t(y) * kPitch + x];
            std::vector<uint8_t> got(4);
            std::memcpy(got.data(), &to[size_t(y) * kW + x], 4);
            ASSERT_EQ(got, canvasBytes(p)) << "at " << x << ", " << y;
        }
}

TEST(RgbaFrameCopy, OnlyChangedPixelsAreWrittenAndEveryOneLiesInARectangle) {
    using Points = std::vector<std::pair<int, int>>;
    Points wholeRow, wholeFrame, column;
    for (int x = 0; x < kW; ++x) wholeRow.push_back({x, 33});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) wholeFrame.push_back({x, y});
    for (int y = 0; y < kH; ++y) column.push_back({50, y});
    const struct {
        std::string name;
        Points changes;
    } cases[] = {
        {"nothing", {}},
        {"the first pixel", {{0, 0}}},
        {"the last pixel", {{kW - 1, kH - 1}}},
        {"a pixel past the last sixteen of a row", {{kW - 2, 17}}},
        {"two ends of one band", {{1, 20}, {kW - 1, 27}}},
        {"neighbouring bands", {{40, 15}, {41, 16}}},
        {"the short band at the bottom", {{7, kH - 3}}},
        {"bands far apart", {{5, 2}, {90, 60}}},
        {"a whole row", wholeRow},
        {"a column through every band", column},
        {"every pixel", wholeFrame},
    };
    // Each case looks at the whole frame, and again only inside the rectangles the frame was
    // drawn again in: one a changed pixel, clipped where they reach past the frame, and one
    // where nothing changed.
    for (const bool limited : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + (limited ? ", looked at where drawn again" : ""));
            auto from = randomFrame(11);
            auto to = wholeCopy(from);
            for (auto [x, y] : c.changes) from[size_t(y) * kPitch + x] ^= 0x00010203u;
            // Words past the frame's width are not part of it.
            for (int y = 0; y < kH; ++y) from[size_t(y) * kPitch + kW] ^= 0xffffffu;
            std::vector<IntRect> drawnAgain{{kW - 3, 60, 10, 20}};
            for (auto [x, y] : c.changes) drawnAgain.push_back({x, y, 1, 1});
            std::vector<IntRect> changed{{1, 2, 3, 4}};  // what was there before is dropped
            gf::raster::copyChangedRgba(from.data(), kPitch, to.data(), kW, kH, changed,
                                        limited ? &drawnAgain : nullptr);
            EXPECT_EQ(to, wholeCopy(from));
            EXPECT_EQ(changed.empty(), c.changes.empty());
            for (auto [x, y] : c.changes) {
                int holders = 0;
                for (const auto& r : changed) holders += inside(r, x, y);
                EXPECT_EQ(holders, 1) << "pixel " << x << ", " << y;
            }
            long area = 0;
            for (size_t i = 0; i < changed.size(); ++i) {
                const IntRect& r = changed[i];
                EXPECT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= kW &&
                            r.y + r.h <= kH);
                if (i > 0) {  // top to bottom
                    EXPECT_GE(r.y, changed[i - 1].y + changed[i - 1].h);
                }
                area += long(r.w) * r.h;
            }
            // One pixel costs a band of sixteen rows at most sixteen pixels wide, not the frame.
            if (c.changes.size() == 1) {
                EXPECT_LE(area, 16 * 16);
            }
        }
}

TEST(RgbaFrameCopy, AFrameLikeTheOneShownWritesNothing) {
    const auto from = randomFrame(5);
    auto to = wholeCopy(from);
    const auto before = to;
    std::vector<IntRect> changed;
    gf::raster::copyChangedRgba(from.data(), kPitch, to.data(), kW, kH, changed);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(to, before);
}

// The rectangles drawn again are all that is looked at: a pixel outside them is taken to be
// the one shown, as the frame drawn in parts leaves it.
TEST(RgbaFrameCopy, OnlyTheRectanglesDrawnAgainAreLookedAt) {
    auto from = randomFrame(7);
    auto to = wholeCopy(from);
    from[size_t(5) * kPitch + 80] ^= 0x0f0f0fu;   // outside
    from[size_t(40) * kPitch + 20] ^= 0x0f0f0fu;  // inside
    const std::vector<IntRect> drawnAgain{{10, 35, 30, 10}};
    std::vector<IntRect> changed;
    gf::raster::copyChangedRgba(from.data(), kPitch, to.data(), kW, kH, changed, &drawnAgain);
    EXPECT_EQ(to[size_t(5) * kW + 80], wholeCopy(randomFrame(7))[size_t(5) * kW + 80]);
    EXPECT_EQ(to[size_t(40) * kW + 20], wholeCopy(from)[size_t(40) * kW + 20]);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(inside(changed[0], 20, 40));
    EXPECT_GE(changed[0].x, 10);
    EXPECT_LE(changed[0].x + changed[0].w, 40);
}

}  // namespace
