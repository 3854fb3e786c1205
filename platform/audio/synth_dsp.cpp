/*
 * Clips are built by adding tones and noise into one float buffer, filtering it where wanted, and
 * handing it to finish(), which makes the PCM. Gains along the way are relative, because finish()
 * rescales the loudest sample to the requested peak. A filter works on what the buffer holds at
 * that moment, so the order of calls shapes the sound.
 */
#include "platform/audio/synth_dsp.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gf::audio::dsp {

float noteHz(float midi) {
    // Twelve notes double the frequency: 81 gives 880 Hz.
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

namespace {
// Raised-cosine ramp from 0 to 1 over x in 0..1.
float ramp(float x) {
    return 0.5f - 0.5f * std::cos(std::clamp(x, 0.0f, 1.0f) * 3.14159265f);
}
}  // namespace

void addTone(Buffer& buf, const Tone& t) {
    const int first = toSamples(t.start);
    const int count = toSamples(t.length);
    // Grows the buffer but never shortens it, so tones may overlap and come in any order.
    if (first + count > static_cast<int>(buf.size())) buf.resize(first + count, 0.0f);
    const float nyquist = kRate * 0.5f;
    // The logarithm of the frequency ratio, per sample, so that a glide moves evenly in semitones
    // rather than in hertz.
    const float glide = t.hzEnd > 0.0f ? std::log(t.hzEnd / t.hz) / count : 0.0f;
    const int copies = t.detuneCents != 0.0f ? 2 : 1;
    std::vector<float> phase(t.partials.size());  // in cycles, per partial
    std::vector<float> fall(t.partials.size());   // per-sample decay factor, per partial
    for (int copy = 0; copy < copies; ++copy) {
        const float tune = std::pow(2.0f, static_cast<float>(copy) * t.detuneCents / 1200.0f);
        std::fill(phase.begin(), phase.end(), 0.0f);
        std::vector<float> level(t.partials.size());
        for (size_t k = 0; k < t.partials.size(); ++k) {
            level[k] = t.partials[k].gain;
            fall[k] =
                t.decay > 0.0f ? std::exp(-t.partials[k].decayScale / (t.decay * kRate)) : 1.0f;
        }
        // The release is a divisor below, hence at least one sample.
        const int attack = toSamples(t.attack), release = std::max(1, toSamples(t.release));
        for (int i = 0; i < count; ++i) {
            const float hz = t.hz * tune * (glide != 0.0f ? std::exp(glide * i) : 1.0f);
            float env = attack > 0 ? ramp(static_cast<float>(i) / attack) : 1.0f;
            env *= ramp(static_cast<float>(count - 1 - i) / release);
            float v = 0.0f;
            for (size_t k = 0; k < t.partials.size(); ++k) {
                const float partialHz = hz * t.partials[k].ratio;
                // Partials at or above half the sample rate would fold back as false pitches, so
                // they are left out. Their phase still advances, so one that glides below the
                // limit joins in step.
                if (partialHz < nyquist) v += level[k] * std::sin(kTwoPi * phase[k]);
                phase[k] += partialHz / kRate;
                if (phase[k] >= 1.0f) phase[k] -= 1.0f;
                // The fall starts once the attack is over.
                if (i >= attack) level[k] *= fall[k];
            }
            buf[static_cast<size_t>(first + i)] += t.gain / static_cast<float>(copies) * env * v;
        }
    }
}

void lowPass(Buffer& buf, float cornerHz) {
    const float a = 1.0f - std::exp(-kTwoPi * cornerHz / kRate);
    float y = 0.0f;
    for (float& x : buf) {
        y += a * (x - y);
        x = y;
    }
}

Pcm finish(Buffer buf, float fade, float peak) {
    Pcm pcm;
    pcm.rate = kRate;
    pcm.channels = 1;
    if (buf.empty()) return pcm;
    // Taken out before the fades; subtracting it afterwards would lift the silent ends off zero.
    const double mean = std::accumulate(buf.begin(), buf.end(), 0.0) / buf.size();
    for (float& x : buf) x -= static_cast<float>(mean);
    const int n = static_cast<int>(buf.size());
    // At most half the clip, so that the two fades never overlap.
    const int f = std::min(toSamples(fade), n / 2);
    for (int i = 0; i < f; ++i) {
        const float g = ramp(static_cast<float>(i) / f);
        buf[static_cast<size_t>(i)] *= g;
        buf[static_cast<size_t>(n - 1 - i)] *= g;
    }
    float top = 0.0f;
    for (float x : buf) top = std::max(top, std::abs(x));
    // An all-zero buffer stays silent instead of dividing by zero.
    const float scale = top > 0.0f ? peak / top : 0.0f;
    pcm.samples.resize(buf.size());
    for (size_t i = 0; i < buf.size(); ++i)
        pcm.samples[i] = static_cast<int16_t>(std::lround(buf[i] * scale * 32767.0f));
    return pcm;
}

}  // namespace gf::audio::dsp
