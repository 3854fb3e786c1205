// The sound of the video clip: a bright little tune over a soft pulse, five seconds long.
#include "platform/audio/synth.hpp"
#include "platform/audio/synth_dsp.hpp"

namespace gf::audio {

using namespace dsp;

Pcm synthVideo() {
    Buffer buf;
    const std::vector<Tone::Partial> bell{
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.3f, 1.6f}, {3.01f, 0.12f, 2.4f}};
    // C major, rising in two bars, answered by a falling bar, then the home chord.
    const float tune[] = {72, 76, 79, 84, 83, 79, 76, 79, 81, 77, 74, 77, 79, 76, 72, 74};
    const float beat = 0.25f;  // s
    for (int i = 0; i < 16; ++i)
        addTone(buf, {.start = beat * float(i),
                      .length = 0.4f,
                      .hz = noteHz(tune[i]),
                      .gain = 0.32f,
                      .attack = 0.004f,
                      .decay = 0.16f,
                      .release = 0.08f,
                      .partials = bell});
    // A bass note on every bar.
    const float bass[] = {48, 53, 50, 55};
    for (int i = 0; i < 4; ++i)
        addTone(buf, {.start = beat * 4 * float(i),
                      .length = 0.9f,
                      .hz = noteHz(bass[i]),
                      .gain = 0.35f,
                      .attack = 0.01f,
                      .decay = 0.4f,
                      .release = 0.2f});
    for (float note : {60.0f, 64.0f, 67.0f, 72.0f})
        addTone(buf, {.start = 4.0f,
                      .length = 1.0f,
                      .hz = noteHz(note),
                      .gain = 0.22f,
                      .attack = 0.01f,
                      .decay = 0.5f,
                      .release = 0.3f,
                      .partials = bell,
                      .detuneCents = 5.0f});
    lowPass(buf, 5000.0f);
    return finish(std::move(buf), 0.003f, kEffectPeak);
}

}  // namespace gf::audio
