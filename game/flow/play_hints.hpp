#pragma once
// What a new player is told: "Tap to throw" by the waiting ball until the first throw of each
// game, and for a new player's first games "Drag to move and turn the ring" until the finger
// first moves the paddle in that game. Whether the second one is still due is stored, so a
// player who has played before (stars or a best score in the store) never sees it.
#include "platform/core/component.hpp"

namespace glassfall {

class PlayHints : public gf::Behaviour {
    GF_COMPONENT(PlayHints)
  public:
    gf::Obj tapHint;   // world text, kept just above the waiting ball
    gf::Obj dragHint;  // world text over the paddle's lane
    gf::Obj ball;      // the main ball at the start; the controller's current ball is followed
    gf::Obj stick;     // the paddle: a move of it is the drag the hint asks for
    float tapHintRise = 0.7f;  // world units above the ball's centre
    float stickRestX = 0;      // the paddle's world x where a game starts
    static constexpr int kDragHintGames = 3;

    // The stored state of the drag hint: 0 not decided yet; 1 .. kDragHintGames the game of a
    // new player it is shown in next; past that, or -1 for a player who had played before, never.
    int dragStage = 0;
    bool dragDue = false;  // the drag hint is up in this game until the paddle moves
    bool thrown = false;   // the first throw of this game has been made

    void onEnable() override;
    void update() override;

    void visitFields(gf::FieldVisitor& v) override;

  private:
    void decideNewPlayer();
};

}  // namespace glassfall
