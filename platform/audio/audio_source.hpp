#pragma once
// An audio source on a scene object: plays a clip from its start, plays one-shots over it, and
// mutes. A muted source keeps playing silently, so unmuting brings the music back where it is.
#include <string>

#include "platform/audio/audio_backend.hpp"
#include "platform/core/component.hpp"

namespace gf {

class AudioSource : public Component {
    GF_COMPONENT(AudioSource)
  public:
    std::string clip;
    bool loop = false;
    float volume = 1;
    bool playOnAwake = false;

    void play();
    void playOneShot(const std::string& clipName);
    void stop();
    bool isPlaying() const;
    bool mute() const { return mute_; }
    void setMute(bool on);

    void start() override;
    void onDisable() override;
    void onDestroy() override;
    void visitFields(FieldVisitor& v) override {
        v.field("clip", clip);
        v.field("mute", mute_);
    }

  private:
    SourceKey key() const;
    AudioBackend* backend() const;
    bool mute_ = false;
};

}  // namespace gf
