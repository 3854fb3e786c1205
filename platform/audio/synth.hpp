#pragma once
// The game's sounds, synthesised by code. The same call always gives the same samples. Effects
// peak at 0.7 of full scale and the music at 0.5, so that it sits under them at equal volume;
// every clip carries no DC offset and starts and ends at silence, so that effects never click
// and the music loops without a seam.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gf::audio {

// Signed 16-bit PCM, channels interleaved.
struct Pcm {
    int rate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;
};

inline constexpr float kEffectPeak = 0.7f;  // of full scale
inline constexpr float kMusicPeak = 0.5f;

Pcm synthBounce();    // short soft pluck: the ball meets a wall, the ring or a ball
Pcm synthClick();     // interface click
Pcm synthStar();      // bright two-note chime: a star is caught
Pcm synthPowerup();   // rising arpeggio: a power-up is picked up
Pcm synthPaddle();    // low thud: the ball meets the paddle
Pcm synthGameover();  // falling minor phrase
Pcm synthMusic();     // calm loop of 16 s
Pcm synthVideo();     // the video clip's tune, 5 s
Pcm synthThrow();     // quick rising whoosh: the ball leaves the paddle
// Short glassy tick of a ball landing in the glass; `step` 0 to kTickSteps - 1 climbs a
// pentatonic scale, so that a run of balls rises in pitch.
Pcm synthTick(int step);
inline constexpr int kTickSteps = 8;

struct ClipSpec {
    std::string name;
    bool loops = false;
    std::function<Pcm()> make;
    bool music = false;  // follows the music's volume setting, not the effects'
};

// Every named clip: "bounce", "click", "star", "powerup", "paddle", "gameover", "throw",
// "tick0" to "tick7", "music", "video".
const std::vector<ClipSpec>& clipCatalog();
// The entry of that name, or null.
const ClipSpec* findClip(std::string_view name);
// The name of the tick clip for the n-th ball of a run (n from 0; past the top step it stays).
std::string tickClip(int n);

}  // namespace gf::audio
