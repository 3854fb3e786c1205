#pragma once
// Building blocks of the synthesised clips: a float buffer in -1..1 at 44.1 kHz, a few
// oscillators and envelopes, and the finishing pass that turns the buffer into PCM.

#include <cstdint>
#include <vector>

#include "platform/audio/synth.hpp"

namespace gf::audio::dsp {

inline constexpr int kRate = 44100;
inline constexpr float kTwoPi = 6.28318530718f;

using Buffer = std::vector<float>;

inline int toSamples(float seconds) {
    return static_cast<int>(seconds * kRate + 0.5f);
}
// Frequency of a MIDI note (69 = A4 = 440 Hz).
float noteHz(float midi);

// A repeatable noise source (xorshift), values in -1..1.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float next();

  private:
    uint32_t state_;
};

// A tone with its own shape, added into a buffer at a start time.
struct Tone {
    float start = 0.0f;   // s
    float length = 0.3f;  // s, including the release
    float hz = 440.0f;
    float hzEnd = 0.0f;  // glide target; 0 keeps the pitch
    float gain = 0.5f;
    float attack = 0.005f;  // s
    float decay = 0.1f;     // s, time constant of the exponential fall; 0 holds
    float release = 0.02f;  // s, fade to zero at the end
    // Partials as (multiple of hz, gain, extra decay factor: a partial with 2 dies twice as fast).
    struct Partial {
        float ratio = 1.0f, gain = 1.0f, decayScale = 1.0f;
    };
    std::vector<Partial> partials{{1.0f, 1.0f, 1.0f}};
    float detuneCents = 0.0f;  // a second copy this far sharp, for a chorus
};
void addTone(Buffer& buf, const Tone& t);

// Keeps the low end of x: a one-pole low-pass with the given corner.
void lowPass(Buffer& buf, float cornerHz);

// Removes the mean, fades both ends over `fade` seconds, scales the peak to `peak` (of full
// scale) and rounds to 16 bits.
Pcm finish(Buffer buf, float fade, float peak);

}  // namespace gf::audio::dsp
