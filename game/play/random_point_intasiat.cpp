/*
 * Pays out a star when an object tagged "ball" touches it: the saved points, the score on screen
 * and the glass's star count are each updated on their own, so a missing game manager or glass
 * does not hold back the rest.
 */
#include "game/play/random_point_intasiat.hpp"

#include <string>

#include "game/flow/audiomanager.hpp"
#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/play/clamp_the_ball.hpp"
#include "platform/core/saturating.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

void Random_point_intasiat::onTriggerEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball") return;
    gf::World& w = world();
    if (auto* sound = live(Audiomanager::instance, w, "star pickup")) sound->Starsound();
    w.settings().set(gf::kPointKey, gf::saturatingAdd(w.settings().get(gf::kPointKey), 1));
    if (auto* gm = live(Game_manager::instance, w, "star pickup")) {
        gm->score = gf::saturatingAdd(gm->score, 1);
        if (auto* label = live(gm->GameinstartText, w, "star pickup"))
            label->text = std::to_string(gm->score);
    }
    // This frees a place for another star. With two out starcountt goes from 3 to 2, and the glass
    // can make one again at its next star threshold.
    if (auto* glass = live(clampTheBall::instance, w, "star pickup"))
        glass->starcountt = gf::saturatingAdd(glass->starcountt, -1);
    object().destroy();
}

void Random_point_intasiat::visitFields(gf::FieldVisitor& v) {
    v.field("left", left);
    v.field("Right", Right);
    v.field("Top", Top);
    v.field("Buttom", Buttom);
}

}  // namespace glassfall
