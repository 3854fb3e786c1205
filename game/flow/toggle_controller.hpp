#pragma once
// The animated sound switch: a knob that slides along a track while the colour and two icons
// cross-fade; at the end of the slide the sound state follows the switch.
#include "platform/core/component.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"

namespace glassfall {

class ToggleController : public gf::Behaviour {
    GF_COMPONENT(ToggleController)
  public:
    // Animation progress, shared by every switch. Each step of a frame adds speed x frame time.
    static inline float t = 0;

    bool isOn = true;
    gf::Color onColorBg;
    gf::Color offColorBg;
    gf::Ref<gf::Image> toggleBgImage;
    gf::Ref<gf::RectTransform> toggle;  // the track; its width sets the knob's travel
    gf::Obj handle;                     // the knob

  private:
    gf::Ref<gf::RectTransform> handleTransform;
    float handleSize = 0;
    float onPosX = 0;
    float offPosX = 0;

  public:
    float handleOffset = 0;  // inset of the knob from the track's ends, canvas units
    gf::Obj onIcon;
    gf::Obj offIcon;
    gf::Ref<gf::Image> henadalimage;
    float speed = 1;  // progress units per second

  private:
    bool switching = false;

  public:
    void awake() override;
    void start() override;
    void update() override;

    void Switching();
    void Toggle(bool toggleStatus);
    void managetoggal();
    void DoYourStaff();
    gf::Color SmoothColor(gf::Color startCol, gf::Color endCol);
    gf::CanvasGroup* Transparency(gf::Obj alphaObj, float startAlpha, float endAlpha);
    gf::Vec3 SmoothMove(gf::Obj toggleHandle, float startPosX, float endPosX);
    void StopSwitching();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v) { v.field("t", t); }
    static void resetStatics() { t = 0; }

  private:
    float advance();
    void placeKnob(float x);
};

}  // namespace glassfall
