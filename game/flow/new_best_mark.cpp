/*
 * Shows the mark while the panel is up and the stored best exceeds the one remembered from before.
 */
#include "game/flow/new_best_mark.hpp"

#include "game/flow/saved_keys.hpp"
#include "platform/core/field_visitor.hpp"
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

void NewBestMark::update() {
    gf::GameObject* p = panel.get();
    const int best = world().settings().get(gf::kHighScoreKey);
    const bool up = p && p->activeInHierarchy();
    // Frozen once the panel is up: with 12 remembered, a stored 15 shows the mark and an equal 12
    // does not.
    if (!up) bestBefore = best;
    const bool show = up && best > bestBefore;
    if (gf::GameObject* m = mark.get(); m && m->activeSelf() != show) mark.setActive(show);
}

void NewBestMark::visitFields(gf::FieldVisitor& v) {
    v.field("panel", panel);
    v.field("mark", mark);
    v.field("bestBefore", bestBefore);
}

}  // namespace glassfall
