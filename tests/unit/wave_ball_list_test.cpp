// The wave's list of balls lets go of the gone ones behind the release index, and every index
// keeps naming the ball it named.
#include "game/play/wave_ball_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.hpp"

namespace {

using glassfall::WaveBallList;

struct Wave {
    gf::World world;
    WaveBallList list;
    std::vector<gf::Obj> made;
    void make(int n) {
        for (int k = 0; k < n; ++k) {
            made.push_back(world.create("wave_ball"));
            list.push_back(made.back());
        }
    }
    void destroy(size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) made[k].destroy();
        world.step();
    }
};

TEST(WaveBallList, GoneBallsBehindTheIndexAreLetGoAndIndexesKeepTheirBalls) {
    Wave w;
    w.make(100);
    w.destroy(0, 40);
    w.list.dropGoneBefore(60);
    EXPECT_EQ(w.list.size(), 100u);
    EXPECT_EQ(w.list.front(), 40u);
    EXPECT_EQ(w.list.held(), 60u);
    for (size_t k = 40; k < 100; ++k) EXPECT_EQ(w.list.at(k), w.made[k]) << k;
    EXPECT_FALSE(w.list.at(10).alive());
    EXPECT_FALSE(w.list.at(100).alive());
    // Nothing at or past the index is let go, gone or not.
    w.destroy(40, 80);
    w.list.dropGoneBefore(60);
    EXPECT_EQ(w.list.front(), 60u);
    EXPECT_EQ(w.list.at(70), w.made[70]);
    // The list grows on at its end with the same indexes.
    w.make(16);
    EXPECT_EQ(w.list.size(), 116u);
    EXPECT_EQ(w.list.at(115), w.made[115]);
}

TEST(WaveBallList, AnEndlessWaveHoldsItsLiveBallsOnlyEvenWithOneWedgedForGood) {
    Wave w;
    const size_t wedged = 3;
    size_t released = 0;
    for (int line = 0; line < 400; ++line) {
        w.make(16);
        released += 16;
        // The balls of the line before last are gone, all but one that stays for good.
        if (released >= 48)
            for (size_t k = released - 48; k < released - 32; ++k)
                if (k != wedged) w.made[k].destroy();
        w.world.step();
        w.list.dropGoneBefore(released);
    }
    EXPECT_EQ(w.list.size(), 6400u);
    EXPECT_LE(w.list.held(), WaveBallList::kKeptBehind + 64);
    EXPECT_EQ(w.list.at(wedged), w.made[wedged]);
    EXPECT_EQ(w.list.at(released - 1), w.made[released - 1]);
    // Once it is gone it is let go of too.
    w.made[wedged].destroy();
    w.world.step();
    w.list.dropGoneBefore(released);
    EXPECT_FALSE(w.list.at(wedged).alive());
}

TEST(WaveBallList, ReadsAndIsWrittenWhole) {
    Wave w;
    w.make(20);
    w.destroy(0, 5);
    w.list.dropGoneBefore(10);
    const std::vector<gf::Obj> all = w.list.all();
    ASSERT_EQ(all.size(), 20u);
    EXPECT_FALSE(all[2].alive());
    EXPECT_EQ(all[12], w.made[12]);
    w.list.assign({w.made[7], w.made[9]});
    EXPECT_EQ(w.list.size(), 2u);
    EXPECT_EQ(w.list.front(), 0u);
    EXPECT_EQ(w.list.at(1), w.made[9]);
    w.list.clear();
    EXPECT_TRUE(w.list.empty());
}

}  // namespace
