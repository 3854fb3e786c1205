#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "platform/audio/synth.hpp"
#include "platform/sdl/quiet_stderr.hpp"

namespace gf::sdl {

// What the clip thread and the game's thread share: the state of every catalogue clip.
struct SdlAudio::Making {
    enum State { Waiting, BeingMade, Made, Adopted };
    std::mutex m;
    std::condition_variable changed;
    std::vector<State> state;
    std::vector<audio::Pcm> made;
    bool stop = false;
};

namespace {
constexpr int kChannels = 24;
// The channels play at a quarter of full volume: SDL_mixer clips its sum, and even six
// effects at their peak together stay inside it.
constexpr float kHeadroom = 0.25f;
// The sum is brought back up to three quarters of the clips' own level (effects peak near
// -5 dBFS, the music near -8 dBFS); what several clips make together above -1 dBFS the limiter
// takes down.
constexpr float kMakeUp = 0.75f / kHeadroom;

int mixVolume(float v, bool muted) {
    return muted ? 0 : int(std::clamp(v * kHeadroom, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

bool isMusic(const std::string& clip) {
    const audio::ClipSpec* spec = audio::findClip(clip);
    return spec && spec->music;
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
    audio->channelLevel_.assign(kChannels, {});
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    audio->deviceChannels_ = std::max(1, channels);
    audio->limiter_ =
        audio::Limiter({.channels = audio->deviceChannels_, .rate = rate > 0 ? rate : 44100});
    Mix_SetPostMix(&SdlAudio::postMix, audio.get());
    audio->startMaking();
    return audio;
}

SdlAudio::~SdlAudio() {
    if (making_) {
        std::lock_guard lock(making_->m);
        making_->stop = true;  // the clip under way is finished, the rest are not begun
    }
    if (maker_.joinable()) maker_.join();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::startMaking() {
    const auto& catalog = audio::clipCatalog();
    making_ = std::make_shared<Making>();
    making_->state.assign(catalog.size(), Making::Waiting);
    making_->made.resize(catalog.size());
    // In catalogue order: the short effects first, the music and the video last.
    auto work = [making = making_] {
#ifdef __linux__
        // The music and the video's sound take about half a second of a core to make; at a
        // lower priority they do not hold up the first frames on a machine with few cores.
        // A clip asked for before it is made is still made at once by the one who asks.
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10) != 0) {
            // not allowed to change it: the clips are made at the game's own priority
        }
#endif
        const auto& clips = audio::clipCatalog();
        for (size_t i = 0; i < clips.size(); ++i) {
            {
                std::lock_guard lock(making->m);
                if (making->stop) return;
                if (making->state[i] != Making::Waiting) continue;
                making->state[i] = Making::BeingMade;
            }
            audio::Pcm pcm = clips[i].make();
            std::lock_guard lock(making->m);
            making->made[i] = std::move(pcm);
            making->state[i] = Making::Made;
            making->changed.notify_all();
        }
    };
#ifdef __EMSCRIPTEN__
    // A page has one thread: update() makes one clip a frame instead (makeOneHere).
    (void)work;
    makeHere_ = true;
#else
    try {
        maker_ = std::thread(work);
    } catch (const std::system_error&) {
        work();  // no thread to spare: make them all now
    }
#endif
}

void SdlAudio::makeOneHere() {
    const auto& clips = audio::clipCatalog();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (making_->state[i] != Making::Waiting) continue;
        making_->state[i] = Making::BeingMade;
        making_->made[i] = clips[i].make();
        making_->state[i] = Making::Made;
        return;
    }
}

void SdlAudio::adopt(size_t index) {
    const audio::ClipSpec& spec = audio::clipCatalog()[index];
    audio::Pcm pcm;
    {
        std::lock_guard lock(making_->m);
        if (making_->state[index] != Making::Made) return;
        pcm = std::move(making_->made[index]);
        making_->state[index] = Making::Adopted;
    }
    if (pcm.samples.empty()) return;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // Convert the clip to the device's own format once, here.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(pcm.channels), pcm.rate, format,
                          Uint8(channels), rate) < 0) {
        std::fprintf(stderr, "sound: clip '%s' cannot be converted (%s); it stays silent.\n",
                     spec.name.c_str(), SDL_GetError());
        return;
    }
    Chunk c;
    size_t bytes = pcm.samples.size() * sizeof(int16_t);
    c.samples.resize(bytes * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(c.samples.data(), pcm.samples.data(), bytes);
    cvt.buf = c.samples.data();
    cvt.len = int(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return;
    c.samples.resize(size_t(cvt.needed ? cvt.len_cvt : cvt.len));
    c.chunk = Mix_QuickLoad_RAW(c.samples.data(), Uint32(c.samples.size()));
    if (c.chunk) chunks_[spec.name] = std::move(c);
}

void SdlAudio::update() {
    if (makeHere_) makeOneHere();
    for (size_t i = 0; i < audio::clipCatalog().size(); ++i) adopt(i);
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!chunks_.count(it->second.clip)) {
            ++it;
            continue;
        }
        const uint64_t source = it->first;
        const PendingLoop loop = it->second;
        it = pending_.erase(it);
        play(SourceKey{source}, "", loop.clip, true, loop.volume, loop.muted);
    }
}

size_t SdlAudio::clipCount() {
    for (const auto& spec : audio::clipCatalog()) chunk(spec.name, true);
    return chunks_.size();
}

Mix_Chunk* SdlAudio::chunk(const std::string& clip, bool wait) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second.chunk;
    const auto& catalog = audio::clipCatalog();
    size_t index = 0;
    while (index < catalog.size() && catalog[index].name != clip) ++index;
    if (index < catalog.size()) {
        bool makeHere = false;
        {
            std::unique_lock lock(making_->m);
            auto& state = making_->state[index];
            if (state == Making::Adopted) return nullptr;  // made, but silent
            if (!wait && state != Making::Made) return nullptr;
            if (state == Making::Waiting) {
                state = Making::BeingMade;  // needed now: made here rather than waited for
                makeHere = true;
            } else {
                making_->changed.wait(lock, [&] { return state != Making::BeingMade; });
            }
        }
        if (makeHere) {
            audio::Pcm pcm = catalog[index].make();
            std::lock_guard lock(making_->m);
            making_->made[index] = std::move(pcm);
            making_->state[index] = Making::Made;
        }
        adopt(index);
        it = chunks_.find(clip);
        return it != chunks_.end() ? it->second.chunk : nullptr;
    }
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
    pending_.erase(source.value);
    Mix_Chunk* c = chunk(clip, !loop);
    if (!c && loop && audio::findClip(clip)) {
        bool made = false;
        {
            std::lock_guard lock(making_->m);
            const size_t i = size_t(audio::findClip(clip) - audio::clipCatalog().data());
            made = making_->state[i] == Making::Adopted;
        }
        // Still being made: it starts from update() once it is.
        if (!made) pending_[source.value] = {clip, volume, muted};
        return;
    }
    if (!c) return;
    const int ch = start(c, clip, loop, volume, muted);
    if (ch < 0) return;  // every channel busy: the sound is dropped
    channelOwner_[size_t(ch)] = source.value;
    s.channel = ch;
}

int SdlAudio::start(Mix_Chunk* c, const std::string& clip, bool loop, float volume, bool muted) {
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) return ch;
    channelLevel_[size_t(ch)] = {volume, isMusic(clip), muted};
    applyVolume(ch);
    return ch;
}

void SdlAudio::applyVolume(int ch) {
    const ChannelLevel& l = channelLevel_[size_t(ch)];
    Mix_Volume(ch, mixVolume(l.volume * (l.music ? musicLevel_ : effectsLevel_), l.muted));
}

void SdlAudio::setLevels(float music, float effects) {
    musicLevel_ = std::clamp(music, 0.0f, 1.0f);
    effectsLevel_ = std::clamp(effects, 0.0f, 1.0f);
    for (int ch = 0; ch < kChannels; ++ch) applyVolume(ch);
}

void SdlAudio::postMix(void* self, uint8_t* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const size_t frames = size_t(bytes) / (sizeof(int16_t) * size_t(audio->deviceChannels_));
    audio->limiter_.process(reinterpret_cast<int16_t*>(stream), frames, kMakeUp);
}

void SdlAudio::playOneShot(SourceKey, const std::string&, const std::string& clip, float volume,
                           bool muted) {
    if (muted) return;  // a muted one-shot is silence: no channel spent on it
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    const int ch = start(c, clip, false, volume, false);
    if (ch < 0) return;
    channelOwner_[size_t(ch)] = 0;
}

void SdlAudio::stop(SourceKey source) {
    pending_.erase(source.value);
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
    if (auto p = pending_.find(source.value); p != pending_.end()) p->second.muted = muted;
    if (s.channel >= 0 && channelOwner_[size_t(s.channel)] == source.value) {
        channelLevel_[size_t(s.channel)].muted = muted;
        applyVolume(s.channel);
    }
}

bool SdlAudio::isPlaying(SourceKey source) const {
    if (pending_.count(source.value)) return true;  // it starts as soon as its clip is made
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
