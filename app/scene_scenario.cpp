/*
 * Turns the options into a headless runtime's starting state, then into the hooks for a scenario
 * run on it.
 */
#include "app/scene_scenario.hpp"

#include "game/scene/install_game.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {

void prepareSceneRun(gf::HeadlessRuntime& rt, const Options& o) {
    // Any other value, such as "none", leaves the ads not ready.
    rt.ads().ready = o.ads == "ready";
    rt.network().online = !o.offline;
    rt.world().setScreenSize({float(o.screenWidth), float(o.screenHeight)});
    installGame(rt.world(), GameSetup{});
}

gf::ScenarioHooks sceneHooks(gf::HeadlessRuntime& rt, const Options& o) {
    gf::ScenarioHooks hooks;
    // Captured by reference: the runtime must outlive the hooks.
    hooks.loadScene = [&rt] { rt.world().loadSceneNow("main"); };
    hooks.setVelocity = [](gf::Obj obj, gf::Vec2 v) {
        // An object without a body is left alone and answers false.
        auto* body = obj.find<gf::Rigidbody2D>();
        if (body) body->setVelocity(v);
        return body != nullptr;
    };
    hooks.logFromStart = o.debugLog;
    hooks.dataDir = o.dataDir;
    return hooks;
}

}  // namespace glassfall
