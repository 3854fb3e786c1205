/*
 * Changes two stored volumes and a reduced-motion flag on request, and carries them to the sound
 * device and the labels. The settings store holds the truth: a handler writes its new value there
 * and then calls apply(), which reads all three back and refreshes the fields, the audio backend
 * and the text. start() takes the same path, so saved values take hold when the scene starts.
 */
#include "game/flow/sound_levels.hpp"

#include <algorithm>
#include <string>

#include "game/flow/saved_keys.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/core/world.hpp"

namespace glassfall {
namespace {

// A stored count of tenths below full, as a level from 0 to 1 (out-of-range values clamped).
float level(int down) {
    // Counted in tenths, a stored 3 gives 0.7; the float cast keeps the division from truncating.
    return float(gf::kVolumeSteps - std::clamp(down, 0, gf::kVolumeSteps)) / gf::kVolumeSteps;
}

std::string percent(float level) {
    // Adding a half makes the cut to int round to nearest, so 69.99 shows as 70%.
    return std::to_string(int(level * 100 + 0.5f)) + "%";
}

}  // namespace

void SoundLevels::start() {
    apply();
}

void SoundLevels::step(std::string_view key, int by) {
    gf::Settings& s = world().settings();
    // The store counts down from full, so louder passes -1; the clamp makes a press at either end
    // change nothing.
    s.set(key, std::clamp(s.get(key) + by, 0, gf::kVolumeSteps));
    apply();
}

void SoundLevels::MusicLouder() {
    step(gf::kMusicDownKey, -1);
}
void SoundLevels::MusicQuieter() {
    step(gf::kMusicDownKey, 1);
}
void SoundLevels::EffectsLouder() {
    step(gf::kEffectsDownKey, -1);
}
void SoundLevels::EffectsQuieter() {
    step(gf::kEffectsDownKey, 1);
}

void SoundLevels::MotionSwitch() {
    gf::Settings& s = world().settings();
    s.set(gf::kReducedMotionKey, s.get(gf::kReducedMotionKey) == 1 ? 0 : 1);
    apply();
}

void SoundLevels::apply() {
    const gf::Settings& s = world().settings();
    musicLevel = level(s.get(gf::kMusicDownKey));
    effectsLevel = level(s.get(gf::kEffectsDownKey));
    reducedMotion = s.get(gf::kReducedMotionKey) == 1;
    if (auto* audio = world().service<gf::AudioBackend>())
        audio->setLevels(musicLevel, effectsLevel);
    if (auto* t = musicText.get()) t->text = percent(musicLevel);
    if (auto* t = effectsText.get()) t->text = percent(effectsLevel);
    // The label tells of motion, not of its reduction, so the flag reads inverted here.
    if (auto* t = motionText.get()) t->text = reducedMotion ? "Off" : "On";
}

const gf::MethodTable& SoundLevels::methods() const {
    static const gf::MethodTable table{{"MusicLouder", &SoundLevels::MusicLouder},
                                       {"MusicQuieter", &SoundLevels::MusicQuieter},
                                       {"EffectsLouder", &SoundLevels::EffectsLouder},
                                       {"EffectsQuieter", &SoundLevels::EffectsQuieter},
                                       {"MotionSwitch", &SoundLevels::MotionSwitch}};
    return table;
}

void SoundLevels::visitFields(gf::FieldVisitor& v) {
    v.field("musicLevel", musicLevel);
    v.field("effectsLevel", effectsLevel);
    v.field("reducedMotion", reducedMotion);
}

}  // namespace glassfall
