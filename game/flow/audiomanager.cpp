/*
 * Plays the game's short effects by clip name. The four named methods each pass their own clip to
 * SortsoundPlay(), which reaches the controller through its static handle and plays the clip on
 * its button_click source. If the controller or the source is missing, live() logs one error and
 * the sound is dropped.
 */
#include "game/flow/audiomanager.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"

namespace glassfall {

void Audiomanager::awake() {
    // The handle is set on waking, so the object that woke last is the one others reach.
    instance = ref<Audiomanager>();
}

void Audiomanager::SortsoundPlay(const std::string& clip) {
    auto* gm = live(Game_manager::instance, world(), "SortsoundPlay");
    if (!gm) return;
    if (auto* click = live(gm->button_click, world(), "SortsoundPlay")) click->playOneShot(clip);
}

void Audiomanager::Starsound() {
    SortsoundPlay(Starcollect);
}

void Audiomanager::Powerupsetsound() {
    SortsoundPlay(Powerupsound);
}

void Audiomanager::Sticksoundplay() {
    SortsoundPlay(Sticksound);
}

void Audiomanager::Throwsoundplay() {
    SortsoundPlay(Throwsound);
}

const gf::MethodTable& Audiomanager::methods() const {
    // Only the methods without an argument are listed; SortsoundPlay needs a clip name.
    static const gf::MethodTable table{{"Starsound", &Audiomanager::Starsound},
                                       {"Powerupsetsound", &Audiomanager::Powerupsetsound},
                                       {"Sticksoundplay", &Audiomanager::Sticksoundplay},
                                       {"Throwsoundplay", &Audiomanager::Throwsoundplay}};
    return table;
}

void Audiomanager::visitFields(gf::FieldVisitor& v) {
    v.field("Starcollect", Starcollect);
    v.field("Powerupsound", Powerupsound);
    v.field("Sticksound", Sticksound);
    v.field("Throwsound", Throwsound);
}

void Audiomanager::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void Audiomanager::resetStatics() {
    instance = {};
}

}  // namespace glassfall
