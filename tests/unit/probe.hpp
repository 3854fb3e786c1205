#pragma once
// A behaviour that writes every engine callback it receives into a shared journal.
#include <string>
#include <vector>

#include "platform/core/world.hpp"

namespace gftest {

using Journal = std::vector<std::string>;

class Probe : public gf::Behaviour {
    GF_COMPONENT(Probe)
  public:
    Journal* journal = nullptr;
    std::string label;
    bool logUpdates = true;
    int calls = 0;
    int arg = 0;

    void note(const std::string& what) {
        if (journal) journal->push_back(label + ":" + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        if (logUpdates) note("update");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    void ping() {
        ++calls;
        note("ping");
    }
    void pingArg(int a) {
        arg = a;
        note("ping" + std::to_string(a));
    }
    const gf::MethodTable& methods() const override {
        static const gf::MethodTable t{{"ping", &Probe::ping}, {"pingArg", &Probe::pingArg}};
        return t;
    }
};

// A world whose log is captured, with a scene "fixture" built by the test.
struct Fixture {
    gf::World world;
    Journal journal;
    Fixture() { world.log().setCapturing(true); }
    Probe& probe(gf::Obj o, std::string label) {
        auto& p = world.add<Probe>(o);
        p.journal = &journal;
        p.label = std::move(label);
        return p;
    }
    void load(std::function<void(gf::World&)> build) {
        world.registerScene("fixture", std::move(build));
        world.loadSceneNow("fixture");
    }
    // A scene of one object "P" with a probe on it.
    Probe& single() {
        Probe* p = nullptr;
        load([&](gf::World& w) { p = &probe(w.create("P"), "p"); });
        return *p;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
};

}  // namespace gftest
