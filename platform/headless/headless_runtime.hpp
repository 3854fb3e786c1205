#pragma once
// The engine with no window and no sound: a World at fixed frames with a seeded random source,
// the silent recording audio, scripted input and scripted local services.
#include <cstdint>
#include <memory>

#include "platform/audio/recording_audio.hpp"
#include "platform/core/world.hpp"
#include "platform/headless/local_services.hpp"
#include "platform/headless/scripted_input.hpp"

namespace gf {

class HeadlessRuntime {
  public:
    // Settings in memory unless given.
    explicit HeadlessRuntime(uint64_t seed = 1, std::unique_ptr<Settings> settings = nullptr);

    World& world() { return world_; }
    RecordingAudio& audio() { return *audio_; }
    ScriptedInput& input() { return *input_; }
    std::shared_ptr<ScriptedInput> inputSource() { return input_; }
    ScriptedAds& ads() { return *services_.ads; }
    ScriptedNetwork& network() { return *services_.network; }

    // One frame, then the answers of the services that came due in it.
    void frame();
    void frames(int64_t n);

  private:
    World world_;
    std::shared_ptr<RecordingAudio> audio_;
    std::shared_ptr<ScriptedInput> input_;
    LocalServices services_;
};

}  // namespace gf
