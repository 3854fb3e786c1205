#pragma once
// The settings panel's levels: the music's volume and the effects' volume (stored in tenths
// below full, so a new player hears both at full), and reduced motion (no screen shake, no
// bouncing pop-ups). Each control steps its stored value and the labels follow; the volumes
// reach the sound device at once and when the scene starts.
#include "platform/core/component.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

class SoundLevels : public gf::Behaviour {
    GF_COMPONENT(SoundLevels)
  public:
    gf::Ref<gf::TextLabel> musicText, effectsText, motionText;

    float musicLevel = 1, effectsLevel = 1;  // 0 to 1, as the sound device has them
    bool reducedMotion = false;

    void start() override;
    bool wantsUpdate() const override { return false; }
    void MusicLouder();
    void MusicQuieter();
    void EffectsLouder();
    void EffectsQuieter();
    void MotionSwitch();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;

  private:
    void step(std::string_view key, int by);
    void apply();
};

}  // namespace glassfall
