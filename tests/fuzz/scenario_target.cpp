// The fuzz target: one scenario text run against the real scene "main", headless, exactly as
// `glassfall --scenario` runs a file, but bounded to a few seconds of game time so that every
// input ends quickly. Anything but a status of 0, 1 or 2 (an abort, a sanitizer report, a hang
// caught by the driver) is a fault. The same entry point serves libFuzzer and our own driver.
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "tests/fuzz/scenario_target.hpp"

namespace {

// Output of the runs goes nowhere: the verdict is the status.
class NullBuffer final : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

constexpr int64_t kFrameBudget = 300;  // 5 s of game time per input
constexpr size_t kMaxInput = gf::kScenarioMaxBytes;

}  // namespace

// The run's status; inputs over kMaxInput are not run (status 2).
int runFuzzScenario(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return gf::kScenarioMalformed;
    NullBuffer sink;
    std::ostream out(&sink), err(&sink);
    gf::HeadlessRuntime rt;
    glassfall::installGame(rt.world(), {});
    gf::ScenarioHooks hooks;
    hooks.loadScene = [&rt] { rt.world().loadSceneNow("main"); };
    hooks.setVelocity = [](gf::Obj o, gf::Vec2 v) {
        auto* body = o.find<gf::Rigidbody2D>();
        if (body) body->setVelocity(v);
        return body != nullptr;
    };
    hooks.frameBudget = kFrameBudget;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    return gf::runScenarioText(rt, text, "fuzz.scn", hooks, out, err);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int status = runFuzzScenario(data, size);
    if (status < 0 || status > 2) std::abort();
    return 0;
}
