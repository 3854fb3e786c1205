#pragma once
// A small scene of our own that shows every kind of drawing the front end does: a field of wave
// balls, a ball with a trail flying over them, particle bursts, world text, and a canvas with a
// score label, a filling timer bar, a faded panel and a button. The drawing tests and the render
// benchmark draw it.
#include "platform/core/world.hpp"

namespace gf::test {

inline constexpr const char* kDemoScene = "demo";

struct DemoOptions {
    int waveBalls = 250;
};

void buildDemoScene(World& world, const DemoOptions& options = {});
void registerDemoScene(World& world, const DemoOptions& options = {});

}  // namespace gf::test
