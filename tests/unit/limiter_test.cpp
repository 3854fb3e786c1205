// The mix's limiter on small buffers: quiet sound passes untouched, loud sound never passes the
// ceiling, the gain glides (no click) and comes back, and both channels move together.
#include "platform/audio/limiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using gf::audio::Limiter;
using gf::audio::LimiterSettings;

constexpr LimiterSettings kMono{
    .channels = 1, .rate = 1000, .ceiling = 0.8f, .lookahead = 8, .release = 0.05f};

std::vector<float> sine(size_t n, float amplitude, float cyclesPerFrame) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = amplitude * std::sin(6.2831853f * cyclesPerFrame * i);
    return v;
}

TEST(Limiter, QuietSoundComesOutUnchangedOneLookaheadLater) {
    Limiter limiter(kMono);
    const std::vector<float> in = sine(200, 0.79f, 0.031f);
    std::vector<float> out = in;
    limiter.process(out.data(), 120);  // in two calls: the state carries over
    limiter.process(out.data() + 120, 80);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(out[i], 0.0f);
    for (size_t i = 8; i < in.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i - 8]) << i;
}

TEST(Limiter, LoudSoundNeverPassesTheCeilingAndKeepsItsShape) {
    Limiter limiter(kMono);
    std::vector<float> in = sine(400, 3.0f, 0.05f);    // 3 times full scale
    for (size_t i = 100; i < 200; ++i) in[i] *= 0.1f;  // a quieter stretch in the middle
    std::vector<float> out = in;
    limiter.process(out.data(), out.size());
    float top = 0;
    for (float x : out) top = std::max(top, std::abs(x));
    EXPECT_LE(top, 0.8f + 1e-5f);
    EXPECT_GT(top, 0.7f) << "the limiter lowers the peak to the ceiling, not far below it";
    // A gain, not a clip: where the input is half its peak, so is the output (the gain is near
    // constant within a cycle once the loud sound has settled).
    const size_t late = 380;
    const float ratio = out[late] / in[late - 8];
    EXPECT_NEAR(ratio, 0.8f / 3.0f, 0.02f);
}

TEST(Limiter, TheGainGlidesDownBeforeAPeakAndComesBackAfterIt) {
    Limiter limiter(kMono);
    std::vector<float> in(300, 0.5f);  // steady level, then one spike of 4 times full scale
    in[100] = 4.0f;
    std::vector<float> out = in;
    limiter.process(out.data(), out.size());
    EXPECT_LE(std::abs(out[108]), 0.8f + 1e-5f);  // the spike, one look-ahead later
    // Around the spike the steady level moves by small steps only: no click.
    float step = 0;
    for (size_t i = 9; i < out.size(); ++i)
        if (i != 108 && i != 109) step = std::max(step, std::abs(out[i] - out[i - 1]));
    EXPECT_LT(step, 0.5f / 8 + 1e-4f);
    EXPECT_LT(out[104], 0.5f) << "the gain is already on its way down before the spike";
    // 0.05 s of release at 1000 frames a second: after 0.2 s the level is all but back.
    EXPECT_NEAR(out[299], 0.5f, 0.01f);
}

TEST(Limiter, BothChannelsShareOneGain) {
    Limiter limiter({.channels = 2, .rate = 1000, .ceiling = 0.8f, .lookahead = 4});
    std::vector<float> frames;
    for (int i = 0; i < 50; ++i) {
        frames.push_back(2.0f);  // left: loud
        frames.push_back(0.4f);  // right: quiet
    }
    limiter.process(frames.data(), 50);
    const float left = frames[2 * 40], right = frames[2 * 40 + 1];
    EXPECT_NEAR(left, 0.8f, 1e-4f);
    EXPECT_NEAR(right, 0.16f, 1e-4f) << "the quiet side is lowered by the same gain";
}

// The mix as SDL hands it over: 16-bit samples already at full scale, with the make-up gain.
TEST(Limiter, SixteenBitMixStaysUnderTheCeiling) {
    Limiter limiter({.channels = 2, .rate = 44100});
    std::vector<int16_t> mix(2 * 2000);
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = (i / 2) % 50 < 25 ? 32767 : -32768;
    limiter.process(mix.data(), 2000, 2.0f);
    int top = 0;
    for (int16_t s : mix) top = std::max(top, std::abs(int(s)));
    EXPECT_LE(top, int(0.89f * 32767) + 1);
    EXPECT_GT(top, int(0.85f * 32767));
}

}  // namespace
