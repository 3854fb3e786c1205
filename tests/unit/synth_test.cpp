#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/audio/synth.hpp"

using namespace gf::audio;

namespace {

constexpr double kFull = 32767.0;

double rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / count) / kFull;
}

}  // namespace

TEST(ClipCatalog, EveryClipIsCleanAndAtASaneLevel) {
    for (const char* name : {"bounce", "click", "star", "powerup", "paddle", "gameover", "music",
                             "throw", "tick0", "tick7", "video"})
        EXPECT_NE(findClip(name), nullptr) << name;
    EXPECT_EQ(findClip("no_such_clip"), nullptr);

    for (const auto& clip : clipCatalog()) {
        SCOPED_TRACE(clip.name);
        const Pcm pcm = clip.make();
        ASSERT_EQ(pcm.rate, 44100);
        ASSERT_EQ(pcm.channels, 1);
        ASSERT_GT(pcm.samples.size(), 441u);  // at least 10 ms
        const auto& s = pcm.samples;
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, 0.8 * kFull);
        EXPECT_GT(peak, 0.3 * kFull) << "too quiet to hear";
        EXPECT_FALSE(
            std::any_of(s.begin(), s.end(), [](int16_t v) { return v == 32767 || v <= -32767; }));
        const double mean = std::accumulate(s.begin(), s.end(), 0.0) / s.size() / kFull;
        EXPECT_LT(std::abs(mean), 0.002) << "DC offset";
        // Both ends at silence: no click when the clip starts or stops.
        EXPECT_LT(std::abs(s.front()), 0.01 * kFull);
        EXPECT_LT(std::abs(s.back()), 0.01 * kFull);
        // Something sounds in the first tenth of the clip: effects answer at once.
        if (!clip.loops) {
            EXPECT_GT(rms(s, 0, s.size() / 10), 0.02);
        }
        // The same call gives the same samples.
        EXPECT_EQ(clip.make().samples, s);
    }
}

TEST(MusicClip, LoopsSeamlessly) {
    const ClipSpec* clip = findClip("music");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->loops);
    const Pcm pcm = clip->make();
    const auto& s = pcm.samples;
    const double seconds = double(s.size()) / pcm.rate;
    EXPECT_NEAR(seconds, 16.0, 0.5);
    // Across the loop point, neighbouring samples step no further than within the music.
    int widestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        widestStep = std::max(widestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), widestStep);
    EXPECT_LT(std::abs(s.front()), 0.005 * kFull);
    EXPECT_LT(std::abs(s.back()), 0.005 * kFull);
    // The loop keeps playing: no stretch of a second falls silent.
    for (size_t at = 0; at + pcm.rate <= s.size(); at += pcm.rate / 2)
        EXPECT_GT(rms(s, at, pcm.rate), 0.01) << "silent near " << double(at) / pcm.rate << " s";
}

// A run of balls into the glass climbs: each tick is higher than the one before, and a run
// longer than the scale stays on its top step.
TEST(TickClips, ClimbWithTheRun) {
    auto crossings = [](const Pcm& pcm) {
        int n = 0;
        for (size_t i = 1; i < pcm.samples.size(); ++i)
            n += (pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0);
        return n;
    };
    int last = 0;
    for (int step = 0; step < kTickSteps; ++step) {
        const ClipSpec* clip = findClip(tickClip(step));
        ASSERT_NE(clip, nullptr) << step;
        EXPECT_FALSE(clip->music);
        const int now = crossings(clip->make());
        EXPECT_GT(now, last) << "step " << step;
        last = now;
    }
    EXPECT_EQ(tickClip(40), tickClip(kTickSteps - 1));
    EXPECT_EQ(tickClip(-1), "tick0");
    EXPECT_TRUE(findClip("music")->music);
    EXPECT_TRUE(findClip("video")->music);
}
