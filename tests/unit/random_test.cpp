// The game's draws are defined to the bit: the same seed gives the same numbers whichever
// standard library the build has (the browser page's libc++ draws other numbers than
// libstdc++'s distributions do), and the desktop's numbers are those it always drew.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/random.hpp"

namespace {

const std::vector<std::pair<int, int>> kIntRanges = {
    {0, 2}, {0, 3}, {0, 7}, {-5, 5}, {0, 1000}, {1, 1 << 20}, {INT_MIN, INT_MAX}, {-1, 0}};
const std::vector<std::pair<float, float>> kFloatRanges = {
    {0.0f, 1.0f}, {-0.42f, 0.42f}, {-3.5f, 2.25f}, {100.0f, 100.5f}, {1e-6f, 2e-6f}};

#if defined(__GLIBCXX__)
// The draws the desktop made before they were our own: libstdc++'s distributions over the same
// engine. Every seed and range gives the same numbers, integers and floats alike.
TEST(RandomDraws, AreTheDesktopLibrarysDrawsNumberForNumber) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        gf::Random ours(seed);
        std::mt19937_64 engine(seed);
        for (int round = 0; round < 50; ++round) {
            for (auto [lo, hi] : kIntRanges) {
                std::uniform_int_distribution<int> d(lo, hi - 1);
                ASSERT_EQ(ours.range(lo, hi), d(engine))
                    << "seed " << seed << " [" << lo << ", " << hi << ")";
            }
            for (auto [lo, hi] : kFloatRanges) {
                std::uniform_real_distribution<float> d(lo, std::nextafter(hi, hi + 1.0f));
                ASSERT_EQ(ours.range(lo, hi), d(engine))
                    << "seed " << seed << " [" << lo << ", " << hi << "]";
            }
        }
    }
}
#endif

// The first draws of one seed, written down: whatever library or platform builds the game,
// these come out.
TEST(RandomDraws, FirstDrawsOfASeedAreFixed) {
    gf::Random r(7);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(r.range(0, 100));
    std::vector<float> floats;
    for (int i = 0; i < 4; ++i) floats.push_back(r.range(-1.0f, 1.0f));
    EXPECT_EQ(ints, (std::vector<int>{75, 94, 11, 89, 14, 5, 83, 90}));
    EXPECT_EQ(floats, (std::vector<float>{-0.485683858f, 0.4358114f, 0.511490107f, 0.192377567f}));
}

TEST(RandomDraws, StayInTheirRanges) {
    gf::Random r(3);
    for (int i = 0; i < 20000; ++i) {
        for (auto [lo, hi] : kIntRanges) {
            const int v = r.range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LT(v, hi);
        }
        for (auto [lo, hi] : kFloatRanges) {
            const float v = r.range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    // Empty and reversed ranges.
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(4, 2), 4);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    const float v = r.range(1.0f, -1.0f);
    EXPECT_TRUE(v >= -1.0f && v <= 1.0f);
}

// Both ends of a float range come out as often as a uniform draw should let them, and an
// integer range of two values splits about evenly.
TEST(RandomDraws, AreSpreadEvenly) {
    gf::Random r(11);
    int ones = 0;
    for (int i = 0; i < 100000; ++i) ones += r.range(0, 2);
    EXPECT_NEAR(ones, 50000, 1000);
    std::vector<int> buckets(10, 0);
    for (int i = 0; i < 100000; ++i) ++buckets[std::min(9, int(r.range(0.0f, 1.0f) * 10))];
    for (int b : buckets) EXPECT_NEAR(b, 10000, 600);
}

}  // namespace
