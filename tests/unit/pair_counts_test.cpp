// The touching pairs' counts against a plain map: runs of keys that probe into each other, counts
// that rise and fall, removals from the middle of a run and growth all keep every answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "platform/physics/pair_counts.hpp"

namespace gf {
namespace {

TEST(PairCounts, AnswersAsAMapDoesThroughAddsRemovalsAndGrowth) {
    struct Mix {
        const char* name;
        int keys;  // keys drawn from 1..keys: few keys make long runs, many make it grow
        int ops;
        int addPercent;
    };
    const Mix mixes[] = {
        {"few keys, many fixture pairs each", 8, 4000, 60},
        {"a full field touching and parting", 3000, 40000, 55},
        {"mostly parting", 500, 20000, 35},
    };
    for (const Mix& m : mixes) {
        SCOPED_TRACE(m.name);
        std::mt19937 rng(11);
        PairCounts counts;
        std::map<uint64_t, int> want;
        for (int i = 0; i < m.ops; ++i) {
            // Keys as pairKey makes them (two ids), spread over both halves.
            const uint32_t a = 1 + rng() % uint32_t(m.keys), b = a + 1 + rng() % 3;
            const uint64_t key = uint64_t(a) << 32 | b;
            if (int(rng() % 100) < m.addPercent) {
                ASSERT_EQ(counts.add(key), want[key]++);
            } else {
                auto it = want.find(key);
                const int left = it == want.end() ? -1 : --it->second;
                if (it != want.end() && left == 0) want.erase(it);
                ASSERT_EQ(counts.remove(key), left);
            }
            ASSERT_EQ(counts.size(), want.size());
        }
        for (uint32_t a = 1; a <= uint32_t(m.keys); ++a)
            for (uint32_t b = a + 1; b <= a + 3; ++b) {
                const uint64_t key = uint64_t(a) << 32 | b;
                ASSERT_EQ(counts.contains(key), want.count(key) == 1) << key;
            }
    }
}

}  // namespace
}  // namespace gf
