#pragma once
// Where audio sources send their sound: the SDL mixer in the game, a silent recorder headless.
#include <cstdint>
#include <string>

namespace gf {

struct SourceKey {
    uint64_t value = 0;  // object id and component serial together
    bool operator==(const SourceKey&) const = default;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Plays the clip from its start on the source, replacing what the source played.
    virtual void play(SourceKey source, const std::string& source_name, const std::string& clip,
                      bool loop, float volume, bool muted) = 0;
    // Plays the clip once over whatever the source plays.
    virtual void playOneShot(SourceKey source, const std::string& source_name,
                             const std::string& clip, float volume, bool muted) = 0;
    virtual void stop(SourceKey source) = 0;
    virtual void setMuted(SourceKey source, bool muted) = 0;
    virtual bool isPlaying(SourceKey source) const = 0;
    // The player's volume settings, 0 to 1: the music (and the video's tune) and the effects.
    virtual void setLevels(float music, float effects) {
        (void)music;
        (void)effects;
    }
};

}  // namespace gf
