#pragma once
// The game-over panel's "New best" badge: up while the panel is, when the best score stored now
// is higher than the one stored when the panel last went away (the game's score beat it).
#include "platform/core/component.hpp"

namespace glassfall {

class NewBestMark : public gf::Behaviour {
    GF_COMPONENT(NewBestMark)
  public:
    gf::Obj panel;  // the game-over panel
    gf::Obj mark;   // the badge, a child of the panel

    void update() override;
    void visitFields(gf::FieldVisitor& v) override;

  private:
    int bestBefore = 0;  // the stored best while the panel was away
};

}  // namespace glassfall
