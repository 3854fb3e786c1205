// The short sound effects.
#include <cmath>

#include "platform/audio/synth.hpp"
#include "platform/audio/synth_dsp.hpp"

namespace gf::audio {

using namespace dsp;

namespace {
// Effects fade in and out over 3 ms: short enough to keep the attack, long enough not to click.
constexpr float kEffectFade = 0.003f;

// A burst of noise falling away with time constant `decay`.
void addNoise(Buffer& buf, float length, float decay, float gain, uint32_t seed) {
    // The fixed seed makes the burst the same on each call.
    Noise noise(seed);
    const int n = toSamples(length);
    if (static_cast<int>(buf.size()) < n) buf.resize(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        buf[static_cast<size_t>(i)] += gain * noise.next() * std::exp(-t / decay);
    }
}
}  // namespace

// A pluck that sinks half a semitone as it dies. The upper partials fade sooner, the third with a
// time constant of 50 / 2.6, about 19 ms, so the sound grows duller as it falls.
Pcm synthBounce() {
    Buffer buf;
    addTone(buf, {.length = 0.2f,
                  .hz = noteHz(74),
                  .hzEnd = noteHz(73.5f),
                  .gain = 0.6f,
                  .attack = 0.002f,
                  .decay = 0.05f,
                  .release = 0.05f,
                  .partials = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.3f, 1.8f}, {3.0f, 0.1f, 2.6f}}});
    lowPass(buf, 6000.0f);
    return finish(std::move(buf), kEffectFade, kEffectPeak);
}

Pcm synthClick() {
    Buffer buf;
    addNoise(buf, 0.04f, 0.004f, 0.35f, 0x51a7u);
    // Runs before the tone is added, so it softens the noise alone and leaves the tone's edge
    // sharp.
    lowPass(buf, 5000.0f);
    addTone(buf, {.length = 0.04f,
                  .hz = 1900.0f,
                  .hzEnd = 1500.0f,
                  .gain = 0.6f,
                  .attack = 0.001f,
                  .decay = 0.008f,
                  .release = 0.01f});
    // Half the usual fade, 1.5 ms: the tone decays within a few milliseconds, and a longer fade
    // would eat into its loud start.
    return finish(std::move(buf), kEffectFade * 0.5f, kEffectPeak);
}

Pcm synthStar() {
    Buffer buf;
    // A bell: partials slightly off the harmonic series, the high ones dying first.
    const std::vector<Tone::Partial> bell{
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.35f, 1.6f}, {3.01f, 0.18f, 2.2f}, {4.17f, 0.08f, 3.0f}};
    addTone(buf, {.length = 0.45f,
                  .hz = noteHz(88),
                  .gain = 0.5f,
                  .attack = 0.002f,
                  .decay = 0.14f,
                  .release = 0.1f,
                  .partials = bell});
    // Enters at 90 ms while the first note still rings, seven semitones higher. It ends at 0.69 s,
    // which sets the clip's length.
    addTone(buf, {.start = 0.09f,
                  .length = 0.6f,
                  .hz = noteHz(95),
                  .gain = 0.5f,
                  .attack = 0.002f,
                  .decay = 0.2f,
                  .release = 0.15f,
                  .partials = bell});
    return finish(std::move(buf), kEffectFade, kEffectPeak);
}

Pcm synthPowerup() {
    Buffer buf;
    const std::vector<Tone::Partial> soft{
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.2f, 1.5f}, {3.0f, 0.1f, 2.0f}};
    const float notes[] = {72, 76, 79, 84};  // C major, climbing an octave
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        // Notes start 65 ms apart but last 160 ms, so neighbours overlap into a run. The last
        // starts at 195 ms and rings until 545 ms.
        addTone(buf, {.start = 0.065f * static_cast<float>(i),
                      .length = last ? 0.35f : 0.16f,
                      .hz = noteHz(notes[i]),
                      .hzEnd = noteHz(notes[i] + 0.15f),
                      .gain = 0.45f,
                      .attack = 0.004f,
                      .decay = last ? 0.14f : 0.07f,
                      .release = last ? 0.12f : 0.05f,
                      .partials = soft});
    }
    return finish(std::move(buf), kEffectFade, kEffectPeak);
}

Pcm synthPaddle() {
    Buffer buf;
    addNoise(buf, 0.03f, 0.005f, 0.12f, 0x7addu);
    // Dulls the noise to a soft knock before the tone, whose own partials need no filtering, joins
    // it.
    lowPass(buf, 1500.0f);
    addTone(buf, {.length = 0.22f,
                  .hz = 150.0f,
                  .hzEnd = 55.0f,
                  .gain = 0.8f,
                  .attack = 0.002f,
                  .decay = 0.06f,
                  .release = 0.06f,
                  .partials = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.25f, 2.0f}}});
    return finish(std::move(buf), kEffectFade, kEffectPeak);
}

Pcm synthGameover() {
    Buffer buf;
    const std::vector<Tone::Partial> warm{
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.3f, 1.5f}, {3.0f, 0.14f, 2.0f}};
    const float notes[] = {76, 72, 71, 69};  // E, C, B falling to A: A minor
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        // Each note outlasts the 280 ms step by 60 ms, which joins the phrase. The last runs from
        // 0.84 s to 1.84 s and sinks 0.4 of a semitone; the others pass 0 as glide target and hold
        // their pitch.
        addTone(buf, {.start = 0.28f * static_cast<float>(i),
                      .length = last ? 1.0f : 0.34f,
                      .hz = noteHz(notes[i]),
                      .hzEnd = last ? noteHz(notes[i] - 0.4f) : 0.0f,
                      .gain = 0.4f,
                      .attack = 0.01f,
                      .decay = last ? 0.45f : 0.22f,
                      .release = last ? 0.3f : 0.08f,
                      .partials = warm,
                      .detuneCents = 6.0f});
    }
    // Placed after the loop so that the phrase is filtered once; inside it, the earlier notes
    // would be filtered again with each new one.
    lowPass(buf, 3500.0f);
    return finish(std::move(buf), kEffectFade, kEffectPeak);
}

Pcm synthThrow() {
    Buffer buf;
    // Air: a breath of noise that swells and fades, under a tone gliding up an octave.
    Noise noise(0x7410u);
    const int n = toSamples(0.16f);
    buf.assign(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / n;
        // Half a sine over the clip: zero at the start, full at 80 ms, near zero at the end.
        // addNoise() starts loud and falls, so the swell is written out here.
        buf[static_cast<size_t>(i)] = 0.25f * noise.next() * std::sin(3.14159265f * x);
    }
    lowPass(buf, 2500.0f);
    addTone(buf, {.length = 0.16f,
                  .hz = noteHz(67),
                  .hzEnd = noteHz(79),
                  .gain = 0.45f,
                  .attack = 0.01f,
                  .decay = 0.07f,
                  .release = 0.05f,
                  .partials = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.2f, 1.5f}}});
    // Peaks at 0.7 x 0.8 = 0.56 of full scale.
    return finish(std::move(buf), kEffectFade, kEffectPeak * 0.8f);
}

Pcm synthTick(int step) {
    // A major pentatonic from E6: bright enough to sit over the music, short enough that a
    // quick run stays a patter.
    constexpr float kScale[kTickSteps] = {88, 90, 92, 95, 97, 100, 102, 104};
    // Clamped as in tickClip(), which keeps the index inside the table: 9 plays note 104 and -1
    // plays 88.
    const float note = kScale[step < 0 ? 0 : step >= kTickSteps ? kTickSteps - 1 : step];
    Buffer buf;
    // The second partial, at 2.76 times the pitch, lies off the harmonic series, which gives the
    // glassy ring. It fades twice as fast, with 9 ms against 18.
    addTone(buf, {.length = 0.07f,
                  .hz = noteHz(note),
                  .gain = 0.5f,
                  .attack = 0.001f,
                  .decay = 0.018f,
                  .release = 0.02f,
                  .partials = {{1.0f, 1.0f, 1.0f}, {2.76f, 0.25f, 2.0f}}});
    // Quieter than the other effects: it comes often.
    return finish(std::move(buf), kEffectFade * 0.5f, kEffectPeak * 0.45f);
}

}  // namespace gf::audio
