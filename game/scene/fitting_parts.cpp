#include "game/scene/fitting_parts.hpp"

#include "game/fitting/back_image_ratio.hpp"
#include "game/fitting/camera_aspect.hpp"
#include "game/fitting/capture_screen_shot.hpp"
#include "game/fitting/ui_layout_manual.hpp"
#include "game/scene/fitting_values.hpp"
#include "game/scene/scene_values.hpp"
#include "game/scene/ui_parts.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"

namespace glassfall::scene {

namespace TGE = Torvane::Gaming::Engine;

namespace {

const gf::Color kOwnColours{1, 1, 1, 1};  // the backdrops carry their own colours

gf::Obj backdropImage(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
                      std::string sprite) {
    gf::Obj o = image(w, std::move(name), parent, pos, size, std::move(sprite), kOwnColours);
    o.get<gf::Image>()->raycastTarget = false;
    return o;
}

// The background made for a screen of `ratio` (width, height): the bands the camera fitter
// leaves around the 9:16 picture on that screen, continuing the field's own backdrop outwards.
gf::Obj ratioBackdrop(gf::World& w, gf::Obj canvas, const char* name, gf::Vec2 ratio) {
    gf::Obj holder = rect(w, name, canvas, {}, {1, 1});
    const float W = kEditorScreenSize.x, H = kEditorScreenSize.y;
    if (ratio.x / ratio.y < W / H) {  // taller: bands above and below
        const float band = (W * ratio.y / ratio.x - H) / 2 * kBandOverdraw;
        backdropImage(w, std::string(name) + "_top", holder, {0, (H + band) / 2, 0}, {W, band},
                      "backdrop_top");
        backdropImage(w, std::string(name) + "_bottom", holder, {0, -(H + band) / 2, 0}, {W, band},
                      "backdrop_bottom");
    } else if (ratio.x / ratio.y > W / H) {  // wider: bands left and right
        const float band = (H * ratio.x / ratio.y - W) / 2 * kBandOverdraw;
        backdropImage(w, std::string(name) + "_left", holder, {-(W + band) / 2, 0, 0}, {band, H},
                      "backdrop_side");
        backdropImage(w, std::string(name) + "_right", holder, {(W + band) / 2, 0, 0}, {band, H},
                      "backdrop_side");
    }
    // A 9:16 screen has no bars: its background is the field's own.
    return holder;
}

void edgeRow(TGE::_UILayoutManual& layout, gf::World& w, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (!w.find(n)) w.log().error(std::string("scene: the layout names no object '") + n + "'");
        layout.SetObjects.push_back({.ObjectToSet = w.find(n),
                                     .Option = TGE::SettingOption::Position,
                                     .Mode = TGE::SettingMode::Subtraction,
                                     .Axis = TGE::AxisToSet::Y,
                                     .SetMultiplier = kEdgeRowMultiplier});
    }
}

}  // namespace

void buildFitting(gf::World& w, gf::Obj camera) {
    w.add<Camera_aspect>(camera);

    // The prepared backgrounds, on a canvas behind the field.
    gf::Obj backdrop = w.create("Backdrop");
    w.add<gf::Canvas>(backdrop).sortingOrder = kBackdropOrder;
    auto& chooser = w.add<BackImageRatio>(backdrop);
    struct Made {
        const char* name;
        gf::Vec2 ratio;
    };
    for (Made m : {Made{"bg_9x16", {9, 16}}, Made{"bg_9x18", {9, 18}},
                   Made{"bg_9x19_5", {9, 19.5f}}, Made{"bg_9x20", {9, 20}}, Made{"bg_3x4", {3, 4}}})
        chooser.Background.push_back({ratioBackdrop(w, backdrop, m.name, m.ratio), m.ratio});
    chooser.DefaultBG =
        backdropImage(w, "bg_default", backdrop, {}, kDefaultBackdropSize, "backdrop_default");

    // The rows at the top and bottom edges of the screens follow a taller screen outwards. A
    // wider screen keeps the whole reference picture with bars at the sides, so nothing there
    // needs to move: pulling the rows towards the middle would lay them over the field, and past
    // twice the reference ratio turn them over the origin. Its list stays empty.
    auto& layout = w.add<UILayoutManual>(w.create("UILayoutManual"));
    layout.EditiorScreenSize = kEditorScreenSize;
    const gf::Vec2 screen = w.screenSize();
    if (screen.y > 0 && screen.x / screen.y < kEditorScreenSize.x / kEditorScreenSize.y) {
        edgeRow(layout, w, {"Soundbutton", "point_star", "point"});  // menu, top
        edgeRow(layout, w, {"settings", "shop", "leaderboard"});     // menu, bottom
        edgeRow(layout, w,
                {"top_bar", "pause", "stars_icon", "GameinstartText", "collect_balls_score",
                 "Timerpenal"});  // play, top bar
    }

    // The top bar moves up into the band by the ratio change, which leaves the band's last
    // stretch above it: its colour reaches on up to the screen's edge (outside the picture and
    // the bands it is clipped away).
    if (gf::Obj bar = w.find("top_bar"))
        image(w, "top_bar_reach", bar, {0, (kTopBarSize.y + kTopBarReach) / 2, 0},
              {kTopBarSize.x, kTopBarReach}, "panel_square", kTopBarColour)
            .get<gf::Image>()
            ->raycastTarget = false;

    // A pop-up dims the rows moved out into the bands too, and takes their touches.
    for (const char* n : {"pausepop", "PopUp"})
        if (auto* rt = w.find(n).find<gf::RectTransform>()) rt->sizeDelta.y = kDimmerHeight;

    w.add<CaptureScreenShot>(w.create("CaptureScreenShot"));
}

}  // namespace glassfall::scene
