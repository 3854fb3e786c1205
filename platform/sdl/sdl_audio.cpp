#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/synth.hpp"
#include "platform/sdl/quiet_stderr.hpp"

namespace gf::sdl {

namespace {
constexpr int kChannels = 24;
int mixVolume(float v, bool muted) {
    return muted ? 0 : int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

bool openDevice() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (!openDevice()) {
        std::fprintf(stderr, "glassfall: no sound device (%s); the game plays silent.\n",
                     Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->channelOwner_.assign(kChannels, 0);
    audio->loadClips();
    return audio;
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::loadClips() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    for (const audio::ClipSpec& spec : audio::clipCatalog()) {
        audio::Pcm pcm = spec.make();
        if (pcm.samples.empty()) continue;
        // Convert the clip to the device's own format once, here.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(pcm.channels), pcm.rate, format,
                              Uint8(channels), rate) < 0) {
            std::fprintf(stderr, "sound: clip '%s' cannot be converted (%s); it stays silent.\n",
                         spec.name.c_str(), SDL_GetError());
            continue;
        }
        Chunk c;
        size_t bytes = pcm.samples.size() * sizeof(int16_t);
        c.samples.resize(bytes * size_t(std::max(cvt.len_mult, 1)));
        std::memcpy(c.samples.data(), pcm.samples.data(), bytes);
        cvt.buf = c.samples.data();
        cvt.len = int(bytes);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) continue;
        c.samples.resize(size_t(cvt.needed ? cvt.len_cvt : cvt.len));
        c.chunk = Mix_QuickLoad_RAW(c.samples.data(), Uint32(c.samples.size()));
        if (c.chunk) chunks_[spec.name] = std::move(c);
    }
}

Mix_Chunk* SdlAudio::chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second.chunk;
    if (std::find(reported_.begin(), reported_.end(), clip) == reported_.end()) {
        reported_.push_back(clip);
        std::fprintf(stderr, "sound: no clip named '%s'; it stays silent.\n", clip.c_str());
    }
    return nullptr;
}

void SdlAudio::play(SourceKey source, const std::string&, const std::string& clip, bool loop,
                    float volume, bool muted) {
    Source& s = sources_[source.value];
    s.muted = muted;
    s.volume = volume;
    if (s.channel >= 0 && channelOwner_[size_t(s.channel)] == source.value) {
        Mix_HaltChannel(s.channel);
        channelOwner_[size_t(s.channel)] = 0;
    }
    s.channel = -1;
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) return;  // every channel busy: the sound is dropped
    Mix_Volume(ch, mixVolume(volume, muted));
    channelOwner_[size_t(ch)] = source.value;
    s.channel = ch;
}

void SdlAudio::playOneShot(SourceKey, const std::string&, const std::string& clip, float volume,
                           bool muted) {
    if (muted) return;  // a muted one-shot is silence: no channel spent on it
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    int ch = Mix_PlayChannel(-1, c, 0);
    if (ch < 0) return;
    Mix_Volume(ch, mixVolume(volume, false));
    channelOwner_[size_t(ch)] = 0;
}

void SdlAudio::stop(SourceKey source) {
    auto it = sources_.find(source.value);
    if (it == sources_.end()) return;
    int ch = it->second.channel;
    if (ch >= 0 && channelOwner_[size_t(ch)] == source.value) {
        Mix_HaltChannel(ch);
        channelOwner_[size_t(ch)] = 0;
    }
    it->second.channel = -1;
}

void SdlAudio::setMuted(SourceKey source, bool muted) {
    Source& s = sources_[source.value];
    s.muted = muted;
    if (s.channel >= 0 && channelOwner_[size_t(s.channel)] == source.value)
        Mix_Volume(s.channel, mixVolume(s.volume, muted));
}

bool SdlAudio::isPlaying(SourceKey source) const {
    auto it = sources_.find(source.value);
    if (it == sources_.end() || it->second.channel < 0) return false;
    int ch = it->second.channel;
    return channelOwner_[size_t(ch)] == source.value && Mix_Playing(ch);
}

bool SdlAudio::isPaused(SourceKey source) const {
    auto it = sources_.find(source.value);
    return it != sources_.end() && it->second.channel >= 0 &&
           channelOwner_[size_t(it->second.channel)] == source.value &&
           Mix_Paused(it->second.channel) == 1;
}

void SdlAudio::pauseAll(bool paused, std::optional<SourceKey> keep) {
    if (!paused) {
        Mix_Resume(-1);
        return;
    }
    Mix_Pause(-1);
    if (!keep) return;
    auto it = sources_.find(keep->value);
    if (it != sources_.end() && it->second.channel >= 0 &&
        channelOwner_[size_t(it->second.channel)] == keep->value)
        Mix_Resume(it->second.channel);
}

}  // namespace gf::sdl
