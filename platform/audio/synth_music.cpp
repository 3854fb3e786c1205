// The menu and play music: four chords of four seconds (Am7, Fmaj7, C, G) under a soft pad, a
// bass, a slow arpeggio and a simple melody. Nothing rings over the end of the loop, and the
// pad swells in at its start and out at its end, so the clip loops with no seam.
#include <algorithm>
#include <array>

#include "platform/audio/synth.hpp"
#include "platform/audio/synth_dsp.hpp"

namespace gf::audio {

using namespace dsp;

namespace {

constexpr float kChordLength = 4.0f;  // s
constexpr float kLoopLength = 16.0f;  // s
constexpr float kOverlap = 0.45f;     // s each side: chords cross-fade within the loop

struct Chord {
    std::array<float, 4> notes;  // MIDI notes of the pad
    float bass;
};
constexpr std::array<Chord, 4> kChords{{
    {{57, 60, 64, 67}, 45},  // Am7
    {{53, 57, 60, 64}, 41},  // Fmaj7
    {{55, 60, 64, 67}, 48},  // C
    {{55, 59, 62, 67}, 43},  // G
}};

// One note every half second; 0 rests. The last note leaves a second and a half to ring out.
constexpr std::array<float, 32> kMelody{
    76, 0, 79, 76, 74, 0,  72, 0,   //
    69, 0, 72, 76, 74, 72, 0,  0,   //
    72, 0, 76, 79, 77, 76, 0,  74,  //
    74, 0, 71, 74, 67, 0,  0,  0,   //
};

}  // namespace

Pcm synthMusic() {
    Buffer buf(static_cast<size_t>(toSamples(kLoopLength)), 0.0f);
    const std::vector<Tone::Partial> pad{
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.22f, 1.0f}, {3.0f, 0.07f, 1.0f}};
    const std::vector<Tone::Partial> pluck{
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.25f, 2.0f}, {3.0f, 0.08f, 3.0f}};
    for (size_t k = 0; k < kChords.size(); ++k) {
        const float begin = std::max(0.0f, kChordLength * k - kOverlap);
        const float end = std::min(kLoopLength, kChordLength * (k + 1) + kOverlap);
        for (float note : kChords[k].notes)
            addTone(buf, {.start = begin,
                          .length = end - begin,
                          .hz = noteHz(note),
                          .gain = 0.1f,
                          .attack = 0.9f,
                          .decay = 0.0f,
                          .release = 0.9f,
                          .partials = pad,
                          .detuneCents = 7.0f});
        addTone(buf, {.start = begin,
                      .length = end - begin,
                      .hz = noteHz(kChords[k].bass),
                      .gain = 0.22f,
                      .attack = 0.6f,
                      .decay = 0.0f,
                      .release = 0.9f,
                      .partials = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.15f, 1.0f}}});
        // A slow arpeggio through the chord, one note a second.
        constexpr std::array<int, 4> kOrder{0, 2, 1, 3};
        for (int beat = 0; beat < 4; ++beat)
            addTone(buf, {.start = kChordLength * k + beat,
                          .length = 0.7f,
                          .hz = noteHz(kChords[k].notes[kOrder[beat]] + 12.0f),
                          .gain = 0.07f,
                          .attack = 0.004f,
                          .decay = 0.25f,
                          .release = 0.2f,
                          .partials = pluck});
    }
    for (size_t i = 0; i < kMelody.size(); ++i) {
        if (kMelody[i] == 0) continue;
        addTone(buf, {.start = 0.5f * i,
                      .length = 0.9f,
                      .hz = noteHz(kMelody[i]),
                      .gain = 0.16f,
                      .attack = 0.01f,
                      .decay = 0.35f,
                      .release = 0.3f,
                      .partials = pluck});
    }
    lowPass(buf, 3000.0f);
    buf.resize(static_cast<size_t>(toSamples(kLoopLength)));
    return finish(std::move(buf), 0.05f, kMusicPeak);
}

}  // namespace gf::audio
