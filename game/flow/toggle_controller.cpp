/*
 * Animates a two-state switch and hands the new state to the settings and the game manager once
 * the slide is over. Switching() only raises a flag; update() then runs Toggle() each frame, whose
 * colour, fade and move helpers all push the same static progress t forward. The move helper comes
 * last and also checks for the end, where isOn flips and the sound state is stored. managetoggal()
 * sets the resting look from the stored setting without a slide.
 */
#include "game/flow/toggle_controller.hpp"

#include <algorithm>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/saved_keys.hpp"

namespace glassfall {
namespace {

// Past the end of the slide the animation holds its end values for a little while.
constexpr float kSwitchEnd = 1.1f;

float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

}  // namespace

// Works out the knob's two resting places, mirrored about the track's centre. A track 100 wide
// with a knob of 40 and an offset of 5 gives 50 - 20 - 5 = 25 for on and -25 for off. This has to
// come before start(), whose managetoggal() places the knob by these values.
void ToggleController::awake() {
    handleTransform = refOn<gf::RectTransform>(handle);
    auto* knob = live(handleTransform, world(), "sound switch knob");
    auto* track = live(toggle, world(), "sound switch track");
    handleSize = knob ? knob->sizeDelta.x : 0;
    float trackWidth = track ? track->sizeDelta.x : 0;
    onPosX = trackWidth / 2 - handleSize / 2 - handleOffset;
    offPosX = -onPosX;
}

void ToggleController::start() {
    managetoggal();
}

void ToggleController::update() {
    // isOn keeps the state being left until the slide ends, so the direction stays the same from
    // frame to frame.
    if (switching) Toggle(isOn);
}

void ToggleController::Switching() {
    switching = true;
}

void ToggleController::placeKnob(float x) {
    handle.setLocalPosition({x, 0, 0});
}

// A stored value other than 0 means muted, so it shows the switch as off.
void ToggleController::managetoggal() {
    if (world().settings().get(gf::kSoundKey) != 0) {
        isOn = false;
        if (auto* bg = live(toggleBgImage, world(), "managetoggal")) bg->color = offColorBg;
        placeKnob(offPosX);
        onIcon.setActive(false);
        offIcon.setActive(true);
        // With t near 0 a fade lands close to its start value, so the start values here are the
        // resting ones: on icon hidden, off icon full.
        Transparency(onIcon, 0, 1);
        Transparency(offIcon, 1, 0);
    } else {
        isOn = true;
        if (auto* img = live(henadalimage, world(), "managetoggal")) img->color = onColorBg;
        placeKnob(onPosX);
        onIcon.setActive(true);
        offIcon.setActive(false);
        Transparency(onIcon, 1, 0);
        Transparency(offIcon, 0, 1);
    }
}

void ToggleController::Toggle(bool toggleStatus) {
    // At rest one icon is inactive; both must be active to be seen cross-fading.
    if (!(onIcon.activeSelf() && offIcon.activeSelf())) {
        onIcon.setActive(true);
        offIcon.setActive(true);
    }
    auto* img = live(henadalimage, world(), "Toggle");
    if (toggleStatus) {  // going to off
        gf::Color c = SmoothColor(onColorBg, offColorBg);
        if (img) img->color = c;
        Transparency(onIcon, 1, 0);
        Transparency(offIcon, 0, 1);
        gf::Vec3 p = SmoothMove(handle, onPosX, offPosX);
        if (handleTransform) handle.setLocalPosition(p);
    } else {  // going to on
        gf::Color c = SmoothColor(offColorBg, onColorBg);
        if (img) img->color = c;
        Transparency(onIcon, 0, 1);
        Transparency(offIcon, 1, 0);
        gf::Vec3 p = SmoothMove(handle, offPosX, onPosX);
        if (handleTransform) handle.setLocalPosition(p);
    }
}

// t itself runs on past 1, which StopSwitching() relies on; only the returned fraction is clamped.
// Toggle() gets here four times a frame, so at speed 1 a single sliding switch covers its travel
// in about 0.25 s and finishes at about 0.275 s.
float ToggleController::advance() {
    t += speed * world().deltaTime();
    return std::clamp(t, 0.0f, 1.0f);
}

gf::Color ToggleController::SmoothColor(gf::Color a, gf::Color b) {
    float f = advance();
    return {lerp(a.r, b.r, f), lerp(a.g, b.g, f), lerp(a.b, b.b, f), lerp(a.a, b.a, f)};
}

// Progress moves on even when the object has no CanvasGroup; the result is then null and no alpha
// changes.
gf::CanvasGroup* ToggleController::Transparency(gf::Obj alphaObj, float startAlpha,
                                                float endAlpha) {
    float f = advance();
    auto* group = alphaObj.get<gf::CanvasGroup>();
    if (group) group->alpha = lerp(startAlpha, endAlpha, f);
    return group;
}

gf::Vec3 ToggleController::SmoothMove(gf::Obj, float startPosX, float endPosX) {
    float f = advance();
    gf::Vec3 p{lerp(startPosX, endPosX, f), 0, 0};
    // The position is computed before this call, which may reset t to 0; the last frame therefore
    // still puts the knob at its end.
    StopSwitching();
    return p;
}

void ToggleController::StopSwitching() {
    if (t > kSwitchEnd) {
        switching = false;
        t = 0;
        // The flip must precede DoYourStaff(), which stores a value based on the new state.
        isOn = !isOn;
        DoYourStaff();
    }
}

void ToggleController::DoYourStaff() {
    world().log().debug(isOn ? "True" : "False");
    // Stored as the opposite of the wanted state: audio_mute flips it into place.
    world().settings().set(gf::kSoundKey, isOn ? 1 : 0);
    if (auto* gm = live(Game_manager::instance, world(), "DoYourStaff")) gm->audio_mute();
}

const gf::MethodTable& ToggleController::methods() const {
    static const gf::MethodTable table{{"Switching", &ToggleController::Switching},
                                       {"managetoggal", &ToggleController::managetoggal},
                                       {"DoYourStaff", &ToggleController::DoYourStaff},
                                       {"StopSwitching", &ToggleController::StopSwitching}};
    return table;
}

void ToggleController::visitFields(gf::FieldVisitor& v) {
    v.field("isOn", isOn);
    v.field("onColorBg", onColorBg);
    v.field("offColorBg", offColorBg);
    visitRef(v, "toggleBgImage", toggleBgImage);
    visitRef(v, "toggle", toggle);
    v.field("handle", handle);
    visitRef(v, "handleTransform", handleTransform);
    v.field("handleSize", handleSize);
    v.field("onPosX", onPosX);
    v.field("offPosX", offPosX);
    v.field("handleOffset", handleOffset);
    v.field("onIcon", onIcon);
    v.field("offIcon", offIcon);
    visitRef(v, "henadalimage", henadalimage);
    v.field("speed", speed);
    v.field("switching", switching);
}

}  // namespace glassfall
