#include "platform/render/trail_recorder.hpp"

#include "platform/render/trail_renderer.hpp"

namespace gf {

namespace {
// Points closer than this (world units) to the last one add nothing to the ribbon.
constexpr float kMinSpacing = 0.01f;
}  // namespace

void TrailRecorder::lateStep(World& world, float) {
    const double now = world.time();
    for (TrailRenderer* t : world.all<TrailRenderer>()) {
        auto& pts = t->points;
        while (!pts.empty() && now - pts.front().born > t->time) pts.pop_front();
        if (!t->isActiveAndEnabled()) continue;
        GameObject* g = t->object().get();
        if (!g) continue;
        Vec2 p = g->worldPosition().xy();
        if (!finite(p)) continue;
        if (!pts.empty() && (p - pts.back().position).length() < kMinSpacing) {
            pts.back().born = now;  // standing still: the newest point stays fresh
            continue;
        }
        pts.push_back({p, now});
    }
}

void TrailRecorder::install(World& world) {
    if (!world.system<TrailRecorder>()) world.addSystem(std::make_unique<TrailRecorder>());
}

}  // namespace gf
