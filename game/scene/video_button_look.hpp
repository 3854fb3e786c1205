#pragma once
// A video control shows whether a video is ready: dimmed and not pressable while none is, so
// that a press never seems to do nothing.
#include "platform/core/component.hpp"
#include "platform/core/world.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"

namespace glassfall {

class VideoButtonLook : public gf::Behaviour {
    GF_COMPONENT(VideoButtonLook)
  public:
    float dimmedAlpha = 0.4f;  // of the control while no video is ready
    void onEnable() override { look(); }
    void update() override { look(); }

  private:
    void look() {
        auto* ads = world().service<gf::AdService>();
        bool ready = ads && ads->isReady();
        if (auto* b = object().find<gf::Button>()) b->interactable = ready;
        if (auto* g = object().find<gf::CanvasGroup>()) g->alpha = ready ? 1 : dimmedAlpha;
    }
};

}  // namespace glassfall
