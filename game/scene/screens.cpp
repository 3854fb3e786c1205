/*
 * Builds the canvas of the scene from the in-game interface, the menu, settings, shop and
 * game-over panels, and the pause and continue pop-ups. A builder per screen makes a root under
 * the canvas, hangs its labels and controls below it and binds the controls to operations by name,
 * on objects from the control targets or on helpers added here. Objects needed later go into the
 * shared screen parts, which are filled step by step, so the order of the builders matters: the
 * menu comes before the shop wiring and the game-over panel, which read what it stored. Creation
 * order is also drawing order.
 */
#include "game/flow/behaviour_refs.hpp"
#include "game/flow/sound_levels.hpp"
#include "game/flow/toggle_controller.hpp"
#include "game/scene/label_mirror.hpp"
#include "game/scene/scene_parts.hpp"
#include "game/scene/scene_values.hpp"
#include "game/scene/shop_panel.hpp"
#include "game/scene/ui_parts.hpp"
#include "game/scene/video_button_look.hpp"
#include "platform/ui/drag_area.hpp"
#include "platform/ui/event_system.hpp"

namespace glassfall::scene {
namespace {

// The size of the in-game layer and its touch area, which keep to the 1080 x 1920 picture. The
// panels use the taller size below.
constexpr gf::Vec2 kFullScreen = kCanvasSize;
// 1080 x 20 / 9 = 2400 units high, which is 240 more than the picture at the top and 240 more at
// the bottom.
constexpr gf::Vec2 kFullScreenPanel{kCanvasSize.x, kCanvasSize.x * 20 / 9};

// A full-screen panel; its backdrop takes the touches that miss its controls.
gf::Obj panel(gf::World& w, std::string name, gf::Obj canvas, gf::Vec3 pos, gf::Color colour) {
    // Square corners: a full-screen panel fills the screen's corners too. It reaches into the
    // bands above and below the picture as far as the tallest screen we fit (9:20), so on a
    // taller phone the rows that move out to the screen's edges stay on the panel.
    return image(w, std::move(name), canvas, pos, kFullScreenPanel, "panel_square", colour);
}

// A wide control with the film icon in front of its caption.
gf::Button& videoButton(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos,
                        std::string caption) {
    // The name is copied here, not moved, because the icon's name is built from it further down.
    gf::Button& b = captionButton(w, name, parent, pos, std::move(caption));
    // The caption moves right to make room for the film icon in front of it.
    gf::Obj text = b.object().child(0);
    // The caption is found as the control's first child, so anything added to the control must
    // come after it, as the icon does.
    text.setLocalPosition(kVideoCaptionShift);
    text.get<gf::TextLabel>()->fontSize = kSmallFont + 6;
    // The icon takes no touches, so a tap on it counts as a tap on the control behind it.
    image(w, name + "_icon", b.object(), kVideoIconPos, kVideoIconSize, "icon_video", kTextColour)
        .get<gf::Image>()
        ->raycastTarget = false;
    return b;
}

// Stores the play and shop controls, the sound control and the point and best labels in the screen
// parts. The shop wiring and the game-over panel use some of them, so this must run before those
// steps. The menu is left active and centred, so it is the screen on show at the start.
gf::Obj buildMenu(gf::World& w, gf::Obj canvas, const ControlTargets& t, ScreenParts& s) {
    gf::Obj menu = panel(w, "Main_menu_ui", canvas, kCenterAnchor, kPanelColour);
    // Replaces the plain square that the panel helper gave it; size and colour stay as they were.
    menu.get<gf::Image>()->sprite = "bg_main";
    label(w, "title", menu, kTitlePos, "GLASSFALL", kTitleFont, kTextColour)
        .get<gf::TextLabel>()
        ->bold = true;
    s.playButton = tileButton(w, "play", menu, kPlayPos, kPlayButtonSize, "icon_play", "Play")
                       .bind(t.controller, "button_audio")
                       .bind(t.controller, "Start_game")
                       .object();
    tileButton(w, "settings", menu, kSettingsPos, kMenuTile, "icon_settings", "Settings")
        .bind(t.controller, "button_audio")
        .bind(t.controller, "Setting_game");
    // One tap is bound to four operations: the click sound, two that concern the shop's texts by
    // their place ahead of the change of screen, and Shop_game last. Keep Shop_game at the end
    // when adding another.
    s.shopButton = tileButton(w, "shop", menu, kShopPos, kMenuTile, "icon_shop", "Shop")
                       .bind(t.controller, "button_audio")
                       .bind(t.controller, "shopscorevalue")
                       .bind(t.controller, "textshow")
                       .bind(t.controller, "Shop_game")
                       .object();
    tileButton(w, "leaderboard", menu, kLeaderboardPos, kMenuTile, "icon_leaderboard",
               "Leaderboard")
        .bind(t.controller, "button_audio")
        .bind(t.leaderboard, "ShowLeaderBoard");
    s.soundButton = button(w, "Soundbutton", menu, kSoundButtonPos, kSmallRoundButton,
                           "icon_sound_on", kButtonColour)
                        .bind(t.controller, "button_audio")
                        .bind(t.controller, "audio_mute")
                        .object();
    // The star's centre lands at x -300 - 110 = -410, left of the number. It is decoration and
    // takes no touches.
    image(w, "point_star", menu, kPointLabelPos - gf::Vec3{110, 0, 0}, {80, 80}, "star",
          kAccentText)
        .get<gf::Image>()
        ->raycastTarget = false;
    s.point = label(w, "point", menu, kPointLabelPos, "0", kLabelFont, kAccentText, {200, 100});
    // The game-over panel refers to this very label for its own best score, so it has to exist
    // before that panel is built.
    s.best = label(w, "Highscoretxt", menu, kBestLabelPos, "Best: 0", kLabelFont, kAccentText);
    buildLookPreview(w, menu, s);  // the player's ball and paddle as the shop dressed them
    return menu;
}

// One row of the settings panel: its caption on the left, its value on the right.
gf::Obj levelRow(gf::World& w, std::string name, gf::Obj panel, float y, std::string caption) {
    // The row is as wide as the picture and centred on the panel, so x values inside it are the
    // same as on the panel. Rows stand 160 units apart and are 130 high, which leaves 30 between
    // them.
    gf::Obj row = rect(w, name, panel, {0, y, 0}, {kCanvasSize.x, kLevelRowHeight});
    // The box is 440 wide around x -210, so the left-aligned text starts at -430 and has room up
    // to x 10. The minus control begins at x 20.
    label(w, name + "_caption", row, {kLevelCaptionX, 0, 0}, std::move(caption), kLabelFont,
          kTextColour, {440, kLevelRowHeight})
        .get<gf::TextLabel>()
        ->align = gf::TextLabel::Align::Left;
    return row;
}

// A small square control with a sign on it.
void signButton(gf::World& w, std::string name, gf::Obj row, float x, std::string sign,
                gf::Obj target, const char* operation, gf::Obj controller) {
    // The click sound goes to the controller while the operation goes to a separate target, so
    // both objects are passed in.
    gf::Button& b = button(w, name, row, {x, 0, 0}, kLevelButton, "button", kButtonColour);
    b.bind(controller, "button_audio").bind(target, operation);
    label(w, name + "_sign", b.object(), {0, 4, 0}, std::move(sign), kLabelFont + 8, kTextColour,
          kLevelButton)
        .get<gf::TextLabel>()
        ->bold = true;
}

// The music's and the effects' volume, and the screen shake (reduced motion).
void buildLevels(gf::World& w, gf::Obj setting, const ControlTargets& t) {
    // The component that receives the volume and shake operations sits on a small holder of its
    // own. It is made before the rows because their controls bind to the holder.
    gf::Obj holder = rect(w, "SoundLevels", setting, {}, {1, 1});
    auto& levels = w.add<SoundLevels>(holder);
    // Makes a row's value label and returns a reference to its text, for the component to keep.
    // The box spans x 150 to 350, between the two controls.
    auto valueLabel = [&](gf::Obj row, std::string name) {
        gf::Obj o = label(w, std::move(name), row, {kLevelValueX, 0, 0}, "100%", kLabelFont,
                          kAccentText, {200, kLevelRowHeight});
        return refOn<gf::TextLabel>(o);
    };
    // One row's data. The last member points at the component's field that receives the label, so
    // a single loop can fill two different fields.
    struct Volume {
        const char* name;
        const char* caption;
        float y;
        const char* quieter;
        const char* louder;
        gf::Ref<gf::TextLabel>* text;
    };
    // The list lives until the loop ends, so referring to its entries is fine. The operation names
    // must match those the component offers.
    for (const Volume& v : {Volume{"music_level", "Music", kMusicRowY, "MusicQuieter",
                                   "MusicLouder", &levels.musicText},
                            Volume{"effects_level", "Effects", kEffectsRowY, "EffectsQuieter",
                                   "EffectsLouder", &levels.effectsText}}) {
        gf::Obj row = levelRow(w, v.name, setting, v.y, v.caption);
        // Centre x 250 - 170 = 80, so the control covers 20 to 140 and stops 10 short of the
        // value's box.
        signButton(w, std::string(v.name) + "_down", row, kLevelValueX - kLevelButtonGap, "-",
                   holder, v.quieter, t.controller);
        *v.text = valueLabel(row, std::string(v.name) + "_value");
        // Centre x 250 + 170 = 420, so the control covers 360 to 480, inside the picture's edge at
        // 540.
        signButton(w, std::string(v.name) + "_up", row, kLevelValueX + kLevelButtonGap, "+", holder,
                   v.louder, t.controller);
    }
    gf::Obj motion = levelRow(w, "motion_level", setting, kMotionRowY, "Screen shake");
    // The whole value is the control here, so one wide button replaces the minus and plus pair,
    // and its text is the button's child.
    gf::Button& sw = button(w, "motion_switch", motion, {kLevelValueX, 0, 0}, kMotionButton,
                            "button", kButtonColour);
    sw.bind(t.controller, "button_audio").bind(holder, "MotionSwitch");
    gf::Obj text = label(w, "motion_value", sw.object(), {0, 4, 0}, "On", kLabelFont, kTextColour,
                         kMotionButton);
    text.get<gf::TextLabel>()->bold = true;
    levels.motionText = refOn<gf::TextLabel>(text);
}

// The panel rests one screen width to the left and, unlike the shop, stays active there: its
// position alone keeps it out of view.
gf::Obj buildSettings(gf::World& w, gf::Obj canvas, const ControlTargets& t) {
    gf::Obj setting = panel(w, "Setting", canvas, kLeftAnchor, kPanelColour);
    title(w, "settings_title", setting, kTitlePos, "Settings");
    // Stands at y 120 + 280 = 400, above the switch's icons, which reach from y 210 to 330.
    label(w, "sound_caption", setting, kSwitchPos + gf::Vec3{0, 280, 0}, "Sound", kLabelFont,
          kTextColour);

    // The sound switch: track, coloured fill, knob, and the two icons above it.
    gf::Obj sw =
        image(w, "SoundSwitch", setting, kSwitchPos, kSwitchTrack, "bar", kSwitchOffColour);
    // 16 units smaller than the track each way, so 8 units of the track show as a rim. It starts
    // in the off colour like the track.
    gf::Obj fill =
        image(w, "SwitchFill", sw, {}, kSwitchTrack - gf::Vec2{16, 16}, "bar", kSwitchOffColour);
    gf::Obj knob = image(w, "handle", sw, {}, kSwitchKnob, "circle", kTextColour);
    // Both icons have the same place above the track and would cover each other if shown together.
    // Each gets a CanvasGroup of its own so that they can be handled apart.
    gf::Obj onIcon =
        image(w, "onIcon", sw, kSwitchIconPos, kSwitchIcon, "icon_sound_on", kTextColour);
    w.add<gf::CanvasGroup>(onIcon);
    gf::Obj offIcon =
        image(w, "offIcon", sw, kSwitchIconPos, kSwitchIcon, "icon_sound_off", kTextColour);
    w.add<gf::CanvasGroup>(offIcon);
    // The component works on the parts made above, so all of them must exist first. The track
    // serves twice, as the background image and as the measure of the switch.
    auto& toggle = w.add<ToggleController>(sw);
    toggle.onColorBg = kSwitchOnColour;
    toggle.offColorBg = kSwitchOffColour;
    toggle.toggleBgImage = refOn<gf::Image>(sw);
    toggle.toggle = refOn<gf::RectTransform>(sw);
    toggle.handle = knob;
    toggle.handleOffset = kSwitchHandleOffset;
    toggle.onIcon = onIcon;
    toggle.offIcon = offIcon;
    // This field gets the image of the fill, not that of the knob.
    toggle.henadalimage = refOn<gf::Image>(fill);
    toggle.speed = kSwitchSpeed;
    // The track itself is the button, so a tap anywhere on it switches. The operation is bound to
    // the same object, which carries the toggle component, and no click sound is bound here.
    w.add<gf::Button>(sw).bind(sw, "Switching");

    buildLevels(w, setting, t);

    captionButton(w, "settings_back", setting, kBackPos, "Back")
        .bind(t.controller, "button_audio")
        .bind(t.controller, "Setting_back");
    return setting;
}

gf::Obj buildShop(gf::World& w, gf::Obj canvas, const ControlTargets& t, ScreenParts& s) {
    gf::Obj shop = panel(w, "Shop", canvas, kLeftAnchor, kPanelColour);
    buildShopPanel(w, shop, t, s);  // balance, tabs, cards, back control, pop-up: shop_panel.cpp
    // Hidden from the start, in addition to resting off screen at the left.
    shop.setActive(false);
    return shop;
}

gf::Obj buildGameplayUi(gf::World& w, gf::Obj canvas, const ControlTargets& t, ScreenParts& s) {
    // A plain rect instead of a panel, because a backdrop would cover the field that is played
    // behind it.
    gf::Obj ui = rect(w, "Main_gameplay_ui", canvas, kCenterAnchor, kFullScreen);
    // The whole screen follows the finger: the paddle slides and the ring turns with it. Controls
    // drawn later (pause) and pop-ups over it take their own touches.
    gf::Obj input = image(w, "input_area", ui, {}, kFullScreen, "panel", kInvisible);
    // The top bar's band hides the field under the score and the pause button; touches go
    // through it to the field, as before.
    image(w, "top_bar", ui, kTopBarPos, kTopBarSize, "panel_square", kTopBarColour)
        .get<gf::Image>()
        ->raycastTarget = false;
    // A press and a drag both reach the paddle through the same operation, so it reacts from the
    // first touch. The ring is bound to drags only, so a press without movement does not call it.
    w.add<gf::DragArea>(input)
        .bindDown(t.paddle, "buttondownevent")
        .bindDrag(t.paddle, "buttondownevent")
        .bindDrag(t.ring, "rotationupdate")
        .bindUp(t.paddle, "Up");
    // A tap on the field under the top bar throws a waiting ball.
    button(w, "throw_area", input, kThrowAreaPos, kThrowAreaSize, "panel", kInvisible)
        .bind(t.controller, "ballthrowing");
    // Covers y 795 to 925. The throw area ends at y -100 + 860 = 760, so a tap on pause is not
    // also a throw.
    button(w, "pause", ui, kPausePos, kSmallRoundButton, "icon_pause", kButtonColour)
        .bind(t.controller, "button_audio")
        .bind(t.controller, "pausegame");
    image(w, "stars_icon", ui, kStarIconPos, {80, 80}, "star", kAccentText)
        .get<gf::Image>()
        ->raycastTarget = false;
    s.gameinstart =
        label(w, "GameinstartText", ui, kStarsLabelPos, "0", kLabelFont, kAccentText, {160, 100});
    s.collectBallsScore = label(w, "collect_balls_score", ui, kScoreLabelPos, "0", kScoreFont,
                                kTextColour, kScoreLabelSize);
    s.timerpenal = image(w, "Timerpenal", ui, kTimerPanelPos, kTimerPanelSize, "bar",
                         gf::Color::rgba8(40, 44, 70));
    // 198 x 36 inside a 210 x 48 frame leaves a rim of 6 units. As a child of the frame it is
    // hidden and shown with it.
    s.progressbar = image(w, "progressbar", s.timerpenal, {}, kTimerPanelSize - gf::Vec2{12, 12},
                          "bar_fill", gf::Color::rgba8(90, 220, 255));
    s.progressbar.get<gf::Image>()->fill = gf::Image::Fill::Horizontal;
    s.timerpenal.setActive(false);
    ui.setActive(false);
    return ui;
}

// Needs the menu's best label in the screen parts, so it must run after the menu is built. The
// panel waits, inactive, one screen width to the right.
gf::Obj buildGameover(gf::World& w, gf::Obj canvas, const ControlTargets& t, ScreenParts& s) {
    gf::Obj over = panel(w, "Gameover", canvas, kRightAnchor, kPanelColour);
    title(w, "gameover_title", over, kGameoverTitlePos, "Game Over");
    label(w, "gameover_caption", over, kGameoverCaptionPos, "Score", kSmallFont, kCaptionColour);
    // Six digits at font size 120 take about 6 x 0.64 x 120 = 461 units, well within the box's
    // 600.
    s.gameoverScore = label(w, "gameoverScore", over, kGameoverScorePos, "0", kTitleFont,
                            kTextColour, {600, 160});
    s.gameoverScore.get<gf::TextLabel>()->bold = true;
    // "New best": a badge between the score and the best, up only when this game beat it.
    s.newBest = image(w, "gameover_new_best", over, kGameoverNewBestPos, kNewBestSize, "button",
                      kAccentText);
    // The badge covers y 133 to 217, just under the score's box, which ends at y 220.
    s.newBest.get<gf::Image>()->raycastTarget = false;
    // A child of the badge, so switching the badge on or off takes the caption with it.
    label(w, "gameover_new_best_caption", s.newBest, {0, 4, 0}, "New best!", kSmallFont,
          kPanelColour, kNewBestSize)
        .get<gf::TextLabel>()
        ->bold = true;
    s.newBest.setActive(false);
    gf::Obj best =
        label(w, "gameover_best", over, kGameoverBestPos, "Best: 0", kLabelFont, kAccentText);
    // Ties this label to the menu's best label, so the best score needs to be written in one place
    // only.
    w.add<LabelMirror>(best).source = refOn<gf::TextLabel>(s.best);
    // The two tiles are 290 wide and centred at x -170 and 170, which leaves a gap of 50 between
    // them.
    tileButton(w, "restart", over, kRestartPos, kGameoverTile, "icon_restart", "Play again")
        .bind(t.controller, "button_audio")
        .bind(t.controller, "restart_game");
    tileButton(w, "gameover_home", over, kHomePos, kGameoverTile, "icon_home", "Menu")
        .bind(t.controller, "button_audio")
        .bind(t.controller, "Mainmenu_navigation");
    over.setActive(false);
    return over;
}

// Rests in the centre and is shown by activating it. The dim backdrop lets the stopped game show
// through and takes the touches beside the box.
gf::Obj buildPause(gf::World& w, gf::Obj canvas, const ControlTargets& t) {
    gf::Obj pop = panel(w, "pausepop", canvas, kCenterAnchor, kPopupBackdrop);
    gf::Obj box = image(w, "pause_box", pop, kPauseBoxPos, kPauseBoxSize, "panel", kPanelColour);
    // Positions in the box count from its centre, which is 100 below the picture's, so the box's
    // position is subtracted: 300 - (-100) = 400 in the box is y 300 on the screen. The buttons
    // below do the same and so line up with those of the continue pop-up.
    title(w, "pause_title", box, kPopupTitlePos - kPauseBoxPos, "Paused");
    captionButton(w, "resume", box, kPopupFirstButton - kPauseBoxPos, "Resume")
        .bind(t.controller, "button_audio")
        .bind(t.controller, "Playgame");
    captionButton(w, "pause_home", box, kPopupSecondButton - kPauseBoxPos, "Main menu")
        .bind(t.controller, "button_audio")
        .bind(t.controller, "Mainmenu_navigation");
    // The plain video, played with the game paused; Resume above it always lets the game go on.
    gf::Obj video =
        videoButton(w, "pause_video", box, kPauseThirdButton - kPauseBoxPos, "Watch a video")
            .bind(t.controller, "button_audio")
            .bind(t.ads, "simplead")
            .object();
    // Takes back the size 54 that the video button helper set. The caption is still the first
    // child, as the icon was added after it.
    video.child(0).get<gf::TextLabel>()->fontSize = kSmallFont;  // a longer caption
    w.add<gf::CanvasGroup>(video);
    w.add<VideoButtonLook>(video);
    pop.setActive(false);
    return pop;
}

// Asks whether to go on after a loss. Either answer hides the pop-up and then hands over to the
// ads object or to the game-over transition.
gf::Obj buildContinue(gf::World& w, gf::Obj canvas, const ControlTargets& t) {
    gf::Obj pop = panel(w, "PopUp", canvas, kCenterAnchor, kPopupBackdrop);
    // Provides the Hide operation that both buttons below call on the pop-up itself.
    w.add<gf::ObjectSwitch>(pop);
    // The box is centred on the picture, so the shared pop-up positions are used here without a
    // shift.
    gf::Obj box = image(w, "continue_box", pop, {}, kPopupSize, "panel", kPanelColour);
    title(w, "continue_title", box, kPopupTitlePos, "Continue?");
    gf::Button& watch = videoButton(w, "watch_video", box, kPopupFirstButton, "Watch video");
    watch.bind(t.controller, "button_audio").bind(pop, "Hide").bind(t.ads, "ShowAd");
    captionButton(w, "no_thanks", box, kPopupSecondButton, "No thanks")
        .bind(t.controller, "button_audio")
        .bind(pop, "Hide")
        .bind(t.controller, "GameOverpenalTransition");
    pop.setActive(false);
    return pop;
}

}  // namespace

// The objects in the targets must exist before this call, since the controls are bound to them
// while they are built.
ScreenParts buildScreens(gf::World& w, const ControlTargets& t) {
    ScreenParts s;
    w.add<gf::EventSystem>(w.create("EventSystem"));
    gf::Obj canvas = w.create("Canvas");
    w.add<gf::Canvas>(canvas).referenceSize = kCanvasSize;

    // Drawing order: the in-game interface under the screens, the pop-ups on top.
    s.gameplayUi = buildGameplayUi(w, canvas, t, s);
    s.menu = buildMenu(w, canvas, t, s);
    s.setting = buildSettings(w, canvas, t);
    s.shop = buildShop(w, canvas, t, s);
    // Needs all three handles: the menu stored the two buttons and the shop step supplies the
    // manager, so this cannot move above either.
    bindShopControls(s.shopManager, s.shopButton, s.playButton);
    s.gameover = buildGameover(w, canvas, t, s);
    s.pausepop = buildPause(w, canvas, t);
    s.popUp = buildContinue(w, canvas, t);

    // Three markers at the places where panels rest, one screen width apart. They are bare rects
    // and carry no picture, so coming last does not cover anything.
    s.left = rect(w, "left", canvas, kLeftAnchor, {1, 1});
    s.center = rect(w, "center", canvas, kCenterAnchor, {1, 1});
    s.right = rect(w, "right", canvas, kRightAnchor, {1, 1});
    return s;
}

}  // namespace glassfall::scene
