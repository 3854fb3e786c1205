#pragma once
// The headless audio backend: silent, it records what played and what was muted, for tests.
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.hpp"

namespace gf {

class RecordingAudio final : public AudioBackend {
  public:
    struct Event {
        std::string kind;    // "play", "oneshot", "stop", "mute", "unmute"
        std::string source;  // the source object's name
        std::string clip;
        bool muted = false;  // a play on a muted source is silent
    };
    void play(SourceKey s, const std::string& name, const std::string& clip, bool loop,
              float volume, bool muted) override;
    void playOneShot(SourceKey s, const std::string& name, const std::string& clip, float volume,
                     bool muted) override;
    void stop(SourceKey s) override;
    void setMuted(SourceKey s, bool muted) override;
    bool isPlaying(SourceKey s) const override;

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    // How many times the clip was heard (played while not muted).
    int heard(const std::string& clip) const;

  private:
    struct Source {
        std::string name, clip;
        bool playing = false, loop = false, muted = false;
    };
    std::map<uint64_t, Source> sources_;
    std::vector<Event> events_;
};

}  // namespace gf
