/*
 * Keeps the game's score and the "+ n" popup. A counted collection raises the score and the shared
 * inerScore, then schedules SetText to show the sum and Deactive to clear it, so collections close
 * together are shown as one gain. awake has to run before SetText can write, because it resolves
 * sc_Text from the scoreText object. Freezing blocks new collections and empties the gain, while
 * the score itself stays.
 */
#include "game/play/score_count.hpp"

#include "game/play/collect_tick.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "platform/core/saturating.hpp"

namespace glassfall {

void scoreCount::set_score_count(int value) {
    _scoreCount = value;
    // The value is stored first, so the score stays right even when there is no live label to show
    // it.
    if (auto* label = live(socreText, world(), "score text")) label->text = std::to_string(value);
}

void scoreCount::awake() {
    instance = ref<scoreCount>();
    sc_Text = refOn<gf::WorldText>(scoreText);
}

void scoreCount::start() {
    set_score_count(0);
}

void scoreCount::onDisable() {
    cancelInvoke("SetText");
    scoreText.setActive(false);
    inerScore = 0;
}

void scoreCount::BallTriggred() {
    if (scoreFrozen) return;
    const int gain = doublescorr ? 2 : 1;
    set_score_count(gf::saturatingAdd(score_count(), gain));
    inerScore = gf::saturatingAdd(inerScore, gain);
    // With collections at 0 s and 0.3 s at one point each, SetText runs at 0.45 s and reads "+ 2",
    // and the first Deactive clears the sum at 1 s.
    invoke("SetText", kPopupDelay);
    startRoutine(Deactive());
    if (auto* tick = CollectTick::instance.get()) tick->Collected();
}

void scoreCount::SetText() {
    // A clear or a freeze may come between a collection and its SetText; the sum is then zero and
    // the popup stays hidden instead of reading "+ 0".
    if (inerScore == 0) return;
    if (auto* text = live(sc_Text, world(), "SetText")) {
        if (auto* g = glass.get()) text->color = g->color;
        text->text = "+ " + std::to_string(inerScore);
    }
    scoreText.setActive(true);
}

void scoreCount::freezeScore() {
    scoreFrozen = true;
    // Emptying the sum also disarms a SetText still pending, which returns early on zero.
    inerScore = 0;
    scoreText.setActive(false);
}

void scoreCount::thawScore() {
    scoreFrozen = false;
}

gf::Routine scoreCount::Deactive() {
    co_await gf::Wait{kPopupSeconds};
    scoreText.setActive(false);
    inerScore = 0;
}

const gf::MethodTable& scoreCount::methods() const {
    static const gf::MethodTable table{{"BallTriggred", &scoreCount::BallTriggred},
                                       {"SetText", &scoreCount::SetText},
                                       {"freezeScore", &scoreCount::freezeScore},
                                       {"thawScore", &scoreCount::thawScore}};
    return table;
}

void scoreCount::visitFields(gf::FieldVisitor& v) {
    // The score is written through the property so that its label follows.
    int score = _scoreCount;
    v.field("score_count", score);
    // The setter runs only when the visitor changed the copy, so a visit that just reads leaves
    // the label alone.
    if (score != _scoreCount) set_score_count(score);
    v.field("_scoreCount", _scoreCount);
    visitRef(v, "socreText", socreText);
    visitRef(v, "incText", incText);
    v.field("Collectebalcount", Collectebalcount);
    visitRef(v, "glass", glass);
    v.field("anim", anim);
    v.field("scoreText", scoreText);
    visitRef(v, "sc_Text", sc_Text);
    v.field("scoreFrozen", scoreFrozen);
}

void scoreCount::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
    v.field("inerScore", inerScore);
    v.field("doublescorr", doublescorr);
}

void scoreCount::resetStatics() {
    instance = {};
    inerScore = 0;
    doublescorr = false;
}

}  // namespace glassfall
