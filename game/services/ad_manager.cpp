/*
 * Runs two kinds of video through the ad service and turns each result into a step of the game.
 * ShowAd passes its result to HandleadResult, which either continues the lost game or lets it end.
 * simplead stops game time, and gamestartcallback starts it again. Both ask the service whether a
 * video is ready, and both callbacks hold a handle to the manager instead of a bare pointer.
 */
#include "game/services/ad_manager.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "platform/services/device.hpp"

namespace glassfall {
namespace {

// A missing network service counts as offline.
bool online(gf::World& w) {
    auto* n = w.service<gf::Network>();
    return n && n->reachability() != gf::Reachability::NotReachable;
}

}  // namespace

// The handle is replaced unconditionally, so the manager that woke last is the one held.
void ADmanager::awake() {
    adinstance = ref<ADmanager>();
}

void ADmanager::start() {
    if (auto* ads = world().service<gf::AdService>()) ads->initialize(gameId, false);
}

void ADmanager::ShowAd() {
    auto* ads = world().service<gf::AdService>();
    // With no video to show, the game ends just as it does after a failed one, so the offer still
    // gets an answer.
    if (!online(world()) || !ads || !ads->isReady()) {
        if (auto* gm = live(Game_manager::instance, world(), "ShowAd"))
            gm->GameOverpenalTransition();
        return;
    }
    // The answer comes later; the manager may be gone by then, so it goes through the handle.
    gf::Ref<ADmanager> self = ref<ADmanager>();
    ads->show("rewardedVideo", [self](gf::ShowResult r) {
        if (ADmanager* m = self.get()) m->HandleadResult(r);
    });
}

void ADmanager::HandleadResult(gf::ShowResult result) {
    auto* gm = live(Game_manager::instance, world(), "HandleadResult");
    if (!gm) return;
    switch (result) {
        // Only a video watched to its end earns the continuation; skipping counts the same as
        // failing.
        case gf::ShowResult::Failed:
        case gf::ShowResult::Skipped:
            gm->GameOverpenalTransition();
            break;
        case gf::ShowResult::Finished:
            world().log().debug("addfinished");
            gm->continugame();
            break;
    }
}

void ADmanager::simplead() {
    auto* ads = world().service<gf::AdService>();
    if (!ads || !ads->isReady()) return;
    gf::Ref<ADmanager> self = ref<ADmanager>();
    ads->show("video", [self](gf::ShowResult r) {
        if (ADmanager* m = self.get()) m->gamestartcallback(r);
    });
    world().setTimeScale(0);
}

void ADmanager::gamestartcallback(gf::ShowResult result) {
    if (result != gf::ShowResult::Skipped && result != gf::ShowResult::Finished) return;
    // Started from the pause pop-up, the game resumes as its Resume would: a game running under
    // a pop-up that still says "Paused" would be lost unseen.
    Game_manager* gm = Game_manager::instance.get();
    // With no game manager or no pause pop-up, control falls through to the plain restart of time.
    if (gm && gm->pausepop && gm->pausepop.activeSelf())
        gm->Playgame();
    else
        world().setTimeScale(1);
}

const gf::MethodTable& ADmanager::methods() const {
    static const gf::MethodTable table{{"ShowAd", &ADmanager::ShowAd},
                                       {"simplead", &ADmanager::simplead}};
    return table;
}

void ADmanager::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "adinstance", adinstance);
    v.field("gameId", gameId);
}

// Only the handle is cleared; gameId keeps its value.
void ADmanager::resetStatics() {
    adinstance = {};
}

}  // namespace glassfall
