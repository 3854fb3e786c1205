#include "platform/audio/limiter.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace gf::audio {

Limiter::Limiter(const LimiterSettings& settings) : s_(settings) {
    assert(s_.channels > 0 && s_.lookahead > 0 && s_.ceiling > 0 && s_.release > 0);
    releaseStep_ = 1.0f - std::exp(-1.0f / (s_.release * float(s_.rate)));
    const size_t l = size_t(s_.lookahead);
    delay_.assign(l * size_t(s_.channels), 0.0f);
    needed_.assign(l + 1, 1.0f);
    held_.assign(l, 1.0f);
    heldSum_ = double(l);
    // Room for a large device buffer up front: the sound thread should not allocate.
    scratch_.reserve(8192 * size_t(s_.channels));
}

// Per frame: the gain this frame needs; the least of those over the look-ahead (every frame
// still in the delay); their running average over the look-ahead, which starts falling a full
// look-ahead before a peak leaves the delay and is at or under the gain it needs when it does;
// then the release, which only slows the way back up.
void Limiter::process(float* samples, size_t frames) {
    const size_t channels = size_t(s_.channels), l = size_t(s_.lookahead);
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * channels;
        float peak = 0.0f;
        for (size_t c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
        const float need = peak > s_.ceiling ? s_.ceiling / peak : 1.0f;

        // The ring of needs is one longer than the delay: it holds every frame in the delay
        // and the one coming in.
        needed_[at_ % (l + 1)] = need;
        float least = 1.0f;
        for (float n : needed_) least = std::min(least, n);

        const size_t slot = at_ % l;
        heldSum_ += double(least) - double(held_[slot]);
        held_[slot] = least;
        const float smooth = std::min(1.0f, float(heldSum_ / double(l)));
        gain_ = smooth < gain_ ? smooth : gain_ + (smooth - gain_) * releaseStep_;

        float* delayed = delay_.data() + slot * channels;
        for (size_t c = 0; c < channels; ++c) {
            const float out = delayed[c] * gain_;
            delayed[c] = frame[c];
            frame[c] = out;
        }
        ++at_;
    }
}

void Limiter::process(int16_t* samples, size_t frames, float gain) {
    const size_t n = frames * size_t(s_.channels);
    scratch_.resize(n);
    for (size_t i = 0; i < n; ++i) scratch_[i] = float(samples[i]) * (gain / 32768.0f);
    process(scratch_.data(), frames);
    for (size_t i = 0; i < n; ++i)
        samples[i] = int16_t(std::lround(std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f));
}

}  // namespace gf::audio
