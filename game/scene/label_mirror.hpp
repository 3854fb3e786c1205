#pragma once
// Shows another label's text: the game-over panel's best score follows the main menu's.
#include "platform/core/component.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

class LabelMirror : public gf::Behaviour {
    GF_COMPONENT(LabelMirror)
  public:
    gf::Ref<gf::TextLabel> source;
    void onEnable() override { copy(); }
    void update() override { copy(); }

  private:
    void copy() {
        auto* own = object().find<gf::TextLabel>();
        if (auto* src = source.get(); src && own) own->text = src->text;
    }
};

}  // namespace glassfall
