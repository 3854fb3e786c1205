/*
 * Keeps two records side by side: the latest state of each source by key, and a running log of
 * events. Play and setMuted change both, stop takes the name and clip for its event from the
 * state, and heard() counts from the log alone.
 */
#include "platform/audio/recording_audio.hpp"

namespace gf {

void RecordingAudio::play(SourceKey s, const std::string& name, const std::string& clip, bool loop,
                          float, bool muted) {
    auto& src = sources_[s.value];
    src = {name, clip, true, loop, muted};
    events_.push_back({"play", name, clip, muted});
}

void RecordingAudio::playOneShot(SourceKey s, const std::string& name, const std::string& clip,
                                 float, bool muted) {
    // Clip and playing flag stay as they are, so a later stop still reports the clip that play()
    // started.
    sources_[s.value].name = name;
    events_.push_back({"oneshot", name, clip, muted});
}

void RecordingAudio::stop(SourceKey s) {
    auto it = sources_.find(s.value);
    // Two stops in a row log one event, and a source that never played logs none.
    if (it == sources_.end() || !it->second.playing) return;
    it->second.playing = false;
    events_.push_back({"stop", it->second.name, it->second.clip, it->second.muted});
}

void RecordingAudio::setMuted(SourceKey s, bool muted) {
    auto& src = sources_[s.value];
    src.muted = muted;
    events_.push_back({muted ? "mute" : "unmute", src.name, src.clip, muted});
}

bool RecordingAudio::isPlaying(SourceKey s) const {
    auto it = sources_.find(s.value);
    // A clip that does not loop is taken as still playing until stopped: the recorder has no clock.
    return it != sources_.end() && it->second.playing;
}

int RecordingAudio::heard(const std::string& clip) const {
    int n = 0;
    for (auto& e : events_)
        if ((e.kind == "play" || e.kind == "oneshot") && e.clip == clip && !e.muted) ++n;
    return n;
}

}  // namespace gf
