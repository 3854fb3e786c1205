#pragma once
// A scenario on the real scene "main", headless: the runtime made ready the way
// `glassfall --headless --scenario FILE` makes it (the video and network services and the
// screen from the options, the game installed) and the hooks the runner loads the scene and
// sets velocities with. The native headless run and the browser page's replay both use these,
// so that a recording replays alike in either.
#include "app/options.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario.hpp"

namespace glassfall {

// The services and the screen as the options say, and the game installed.
void prepareSceneRun(gf::HeadlessRuntime& rt, const Options& options);

// Loads "main" when the run needs the scene; velocities go to the objects' bodies.
gf::ScenarioHooks sceneHooks(gf::HeadlessRuntime& rt, const Options& options);

}  // namespace glassfall
