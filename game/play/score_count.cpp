#include "game/play/score_count.hpp"

#include "game/flow/behaviour_refs.hpp"

namespace glassfall {

void scoreCount::set_score_count(int value) {
    _scoreCount = value;
    if (auto* label = live(socreText, world(), "score text")) label->text = std::to_string(value);
}

void scoreCount::awake() {
    instance = ref<scoreCount>();
}

void scoreCount::visitFields(gf::FieldVisitor& v) {
    // The score is written through the property so that its label follows.
    int score = _scoreCount;
    v.field("score_count", score);
    if (score != _scoreCount) set_score_count(score);
    v.field("_scoreCount", _scoreCount);
    visitRef(v, "socreText", socreText);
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
