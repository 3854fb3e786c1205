#pragma once
// The last stage of the mix: a look-ahead peak limiter. The mix is delayed by `lookahead`
// frames; in that time the gain glides down to what the coming peak needs, so the output never
// exceeds the ceiling and never jumps (no click), and it comes back up with the release time.
// All channels share one gain, so a peak on one side does not move the picture.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gf::audio {

struct LimiterSettings {
    int channels = 2;
    int rate = 44100;
    float ceiling = 0.89f;  // of full scale: -1 dBFS
    int lookahead = 64;     // frames, about 1.5 ms at 44.1 kHz
    float release = 0.12f;  // seconds for the gain to come most of the way back (1 - 1/e)
};

class Limiter {
  public:
    explicit Limiter(const LimiterSettings& settings = {});

    // Frames of interleaved samples, limited in place (delayed by the look-ahead).
    void process(float* samples, size_t frames);
    // The same on 16-bit samples, first multiplied by `gain` (the mix's make-up gain).
    void process(int16_t* samples, size_t frames, float gain);

    float gain() const { return gain_; }  // the gain applied to the last frame
    const LimiterSettings& settings() const { return s_; }

  private:
    LimiterSettings s_;
    float releaseStep_;          // per frame
    std::vector<float> delay_;   // lookahead frames of samples, a ring
    std::vector<float> needed_;  // lookahead + 1 gains each frame needs, a ring
    std::vector<float> held_;    // lookahead minima, for the running average, a ring
    size_t at_ = 0;              // the ring position of the oldest frame
    double heldSum_ = 0;
    float gain_ = 1;
    std::vector<float> scratch_;  // the 16-bit path's float copy
};

}  // namespace gf::audio
