#pragma once
// The game's score: a point per wave ball the glass collects (two while the double score lasts),
// shown in its label, and the recent gain shown as "+ n" beside the glass in the glass's colour.
#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

class scoreCount : public gf::Behaviour {
    GF_COMPONENT(scoreCount)
  public:
    static inline gf::Ref<scoreCount> instance;
    int _scoreCount = 0;
    gf::Ref<gf::TextLabel> socreText;
    gf::Ref<gf::TextLabel> incText;
    static inline int inerScore = 0;         // points since the popup was last cleared
    static inline bool doublescorr = false;  // every collected ball counts twice
    int Collectebalcount = 0;
    gf::Ref<gf::SpriteRenderer> glass;  // its colour tints the popup
    int anim = 0;
    gf::Obj scoreText;  // the popup, inactive when idle
    gf::Ref<gf::WorldText> sc_Text;
    // From the loss of the last ball until a continue or a restart the score stands still:
    // balls still falling behind the continue offer or the game-over panel are not counted, so
    // the score the player saw at the loss is the one the panel shows, stores and posts.
    bool scoreFrozen = false;

    static constexpr float kPopupDelay = 0.45f;  // the gain shows this long after a collection
    static constexpr float kPopupSeconds = 1;    // and every collection clears it this long after

    int score_count() const { return _scoreCount; }
    // Stores the score and shows it in decimal.
    void set_score_count(int value);

    void awake() override;
    void start() override;
    // The play field is taken down (a restart): the popup is cleared with it. Its Deactive
    // routine ends with the deactivation, and a pending SetText would show the last game's gain
    // in the next one.
    void onDisable() override;
    // The glass collected a ball.
    void BallTriggred();
    void SetText();
    // The last ball is lost: the score stops and the "+ n" popup goes out with nothing to show.
    void freezeScore();
    // A continue or a restart: collections score again.
    void thawScore();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    gf::Routine Deactive();
};

}  // namespace glassfall
