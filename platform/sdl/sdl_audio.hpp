#pragma once
// Sound through SDL2_mixer. Every clip of the synth catalogue becomes a mixer chunk. The clips
// are made on a thread of their own from the start (the music alone takes most of a second), so
// the first screen does not wait for them: a one-shot waits for its clip if it must, a looping
// clip (the music) that is not ready yet starts as soon as it is.
// A source's play() takes a channel of its own (replacing what the source played there);
// one-shots go on any free channel; a looping clip (the music) loops on its source's channel.
// Muting a source sets its channel's volume to 0 and it plays on, silently.
// Mixing: every channel plays at a quarter of its volume (times the music's or the effects'
// setting), so that SDL_mixer's sum of many clips has room and does not clip; the sum is then
// brought back up and through a look-ahead limiter that keeps it under -1 dBFS.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_backend.hpp"
#include "platform/audio/limiter.hpp"

struct Mix_Chunk;

namespace gf::sdl {

class SdlAudio final : public AudioBackend {
  public:
    // Null, after one line on standard error, when there is no sound device: the game then
    // plays silent.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(SourceKey source, const std::string& sourceName, const std::string& clip, bool loop,
              float volume, bool muted) override;
    void playOneShot(SourceKey source, const std::string& sourceName, const std::string& clip,
                     float volume, bool muted) override;
    void stop(SourceKey source) override;
    void setMuted(SourceKey source, bool muted) override;
    bool isPlaying(SourceKey source) const override;
    void setLevels(float music, float effects) override;

    // Application pause: everything holds, and goes on where it was. While pausing, `keep`'s
    // sound plays on (a video over the game).
    void pauseAll(bool paused, std::optional<SourceKey> keep = std::nullopt);
    // The source's own clip holds, paused.
    bool isPaused(SourceKey source) const;
    // Takes in the clips made meanwhile and starts the loops that waited for theirs. The
    // window calls it once a pass.
    void update();
    // Every clip, once all are made (waits for them).
    size_t clipCount();

  private:
    SdlAudio() = default;
    struct Chunk {
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> samples;  // the chunk points into these
    };
    struct Source {
        int channel = -1;
        bool muted = false;
        float volume = 1;
    };
    // What a channel plays at: the clip's own volume and its setting.
    struct ChannelLevel {
        float volume = 1;
        bool music = false;
        bool muted = false;
    };
    struct Making;
    struct PendingLoop {
        std::string clip;
        float volume = 1;
        bool muted = false;
    };
    // The clip's chunk; a clip still being made is waited for when `wait`, else null.
    Mix_Chunk* chunk(const std::string& clip, bool wait = true);
    void adopt(size_t index);  // a made clip becomes a chunk
    void startMaking();
    void makeOneHere();  // the next clip waiting, made on this thread
    // Starts the clip on a free channel at its volume; the channel, or -1.
    int start(Mix_Chunk* chunk, const std::string& clip, bool loop, float volume, bool muted);
    void applyVolume(int channel);
    static void postMix(void* self, uint8_t* stream, int bytes);

    std::shared_ptr<Making> making_;  // shared with the thread that makes the clips
    std::thread maker_;
    bool makeHere_ = false;                    // no thread: update() makes the clips one at a time
    std::map<uint64_t, PendingLoop> pending_;  // loops waiting for their clip, by source
    std::map<std::string, Chunk> chunks_;
    std::map<uint64_t, Source> sources_;
    std::vector<uint64_t> channelOwner_;  // the source whose play() holds the channel, or 0
    std::vector<ChannelLevel> channelLevel_;
    float musicLevel_ = 1, effectsLevel_ = 1;
    audio::Limiter limiter_;  // used on the mixer's thread only
    int deviceChannels_ = 2;
    std::vector<std::string> reported_;
};

}  // namespace gf::sdl
