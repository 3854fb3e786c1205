/*
 * Passes a component's playback requests to the world's AudioBackend, if there is one, under one
 * key per source, so that a later stop or mute reaches what an earlier play started.
 */
#include "platform/audio/audio_source.hpp"

#include "platform/core/world.hpp"

namespace gf {

SourceKey AudioSource::key() const {
    ObjId id = object().id();
    // The three parts keep to their own bits while generation and serial stay under 2^20.
    return {(uint64_t(id.index) << 40) ^ (uint64_t(id.gen) << 20) ^ serial()};
}

AudioBackend* AudioSource::backend() const {
    return world().service<AudioBackend>();
}

void AudioSource::play() {
    if (auto* b = backend(); b && !clip.empty())
        b->play(key(), object().name(), clip, loop, volume, mute_);
}

void AudioSource::playOneShot(const std::string& clipName) {
    if (auto* b = backend(); b && !clipName.empty())
        b->playOneShot(key(), object().name(), clipName, volume, mute_);
}

void AudioSource::stop() {
    if (auto* b = backend()) b->stop(key());
}

bool AudioSource::isPlaying() const {
    auto* b = backend();
    return b && b->isPlaying(key());
}

void AudioSource::setMute(bool on) {
    // Kept even without a backend, since the next play passes it on.
    mute_ = on;
    if (auto* b = backend()) b->setMuted(key(), on);
}

void AudioSource::start() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}
void AudioSource::onDestroy() {
    stop();
}

}  // namespace gf
