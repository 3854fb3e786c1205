#pragma once
// The game's score: wave balls collected by the glass.
#include "platform/core/component.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

class scoreCount : public gf::Behaviour {
    GF_COMPONENT(scoreCount)
  public:
    static inline gf::Ref<scoreCount> instance;
    static inline int inerScore = 0;
    static inline bool doublescorr = false;  // every collected ball counts twice

    int _scoreCount = 0;
    gf::Ref<gf::TextLabel> socreText;

    int score_count() const { return _scoreCount; }
    // Stores the score and shows it in decimal.
    void set_score_count(int value);

    void awake() override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
