#include "platform/headless/headless_runtime.hpp"

namespace gf {

HeadlessRuntime::HeadlessRuntime(uint64_t seed, std::unique_ptr<Settings> settings) {
    world_.random().seed(seed);
    if (settings) world_.setSettings(std::move(settings));
    // The log keeps every line so that runs can be checked; the runner prints what it wants.
    world_.log().setCapturing(true);

    audio_ = std::make_shared<RecordingAudio>();
    world_.provide<AudioBackend>(audio_);
    input_ = std::make_shared<ScriptedInput>();
    world_.setInputSource(input_);
    services_ = LocalServices::install(world_);
    world_.setScreenSize({1080, 1920});
    world_.setSplashFinished(true);
}

void HeadlessRuntime::frame() {
    world_.step();
    services_.pump();
}

void HeadlessRuntime::frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) frame();
}

}  // namespace gf
