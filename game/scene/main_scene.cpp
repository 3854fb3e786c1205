/*
 * Builds the whole scene in one pass: camera and background, the floor with the game manager, the
 * service objects, then the field, screens, power-ups, shop and fitting. Each builder returns the
 * objects it made, and later builders take them as arguments, so the order of the calls follows
 * those dependencies. The references are handed to the game manager at the end, once their targets
 * exist. The score counter comes last because it copies a label reference from the manager.
 */
#include "game/scene/main_scene.hpp"

#include "game/flow/audiomanager.hpp"
#include "game/flow/behaviour_refs.hpp"
#include "game/flow/dontdest.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/loss_flash.hpp"
#include "game/flow/new_best_mark.hpp"
#include "game/flow/pause_when_away.hpp"
#include "game/flow/screen_shake.hpp"
#include "game/play/collect_tick.hpp"
#include "game/play/score_count.hpp"
#include "game/powerups/power_up.hpp"
#include "game/powerups/spown_manager.hpp"
#include "game/scene/fitting_parts.hpp"
#include "game/scene/scene_parts.hpp"
#include "game/scene/scene_values.hpp"
#include "game/scene/shop_panel.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/custom_script_of_game_analytics.hpp"
#include "game/services/facebook_handler.hpp"
#include "game/services/leaderboard_handler.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

using namespace scene;

namespace {

// For objects that need one component and nothing else; the object is returned for callers that
// refer to it later.
template <class T>
gf::Obj single(gf::World& w, const char* name) {
    gf::Obj o = w.create(name);
    w.add<T>(o);
    return o;
}

// Sets up the source without playing it. Callers that only need the source to sit on the object
// drop the returned reference.
gf::Ref<gf::AudioSource> audio(gf::World& w, gf::Obj o, const char* clip, bool loop = false) {
    auto& src = w.add<gf::AudioSource>(o);
    src.clip = clip;
    src.loop = loop;
    return src.ref<gf::AudioSource>();
}

}  // namespace

void buildMainScene(gf::World& w) {
    gf::Obj camera = w.create("Main Camera");
    w.add<gf::Camera>(camera).orthographicSize = kCameraSize;
    w.add<ScreenShake>(camera);
    gf::Obj backdrop = w.create("Background");
    auto& bg = w.add<gf::SpriteRenderer>(backdrop);
    bg.sprite = "bg_main";
    // The orthographic size is half the picture's height, so this covers exactly a 9:16 view: a
    // size of 8 would give 9 wide and 16 tall.
    bg.size = {kCameraSize * 2 * 9 / 16, kCameraSize * 2};
    bg.sortingLayer = -10;

    single<dontdest>(w, "dontdest");

    // The controller's own object is the floor of the field, with the game-over sound.
    gf::Obj floor = w.create("floor");
    floor.setPosition(kFloorPos);
    floor.get()->tag = "floor";
    w.add<gf::BoxCollider2D>(floor, kFloorSize);
    // gm and newBest are used until the end of the function, so they rely on components keeping
    // their address while more are added.
    auto& gm = w.add<Game_manager>(floor);
    w.add<PauseWhenAway>(floor);
    auto& newBest = w.add<NewBestMark>(floor);
    audio(w, floor, "gameover");
    // The glow a lost ball leaves along the bottom of the picture.
    gf::Obj flashObj = w.create("loss_flash");
    flashObj.setPosition(kLossFlashPos);
    auto& glow = w.add<gf::SpriteRenderer>(flashObj);
    glow.sprite = "particle";
    glow.size = kLossFlashSize;
    glow.order = 30;
    // Only the renderer is switched off; the object stays active, so LossFlash beside it can still
    // run and reach the glow through its reference.
    glow.setEnabled(false);
    auto& flash = w.add<LossFlash>(flashObj);
    flash.glow = glow.ref<gf::SpriteRenderer>();
    flash.colour = kLossFlashColour;

    single<Audiomanager>(w, "Audiomanager");
    single<CollectTick>(w, "CollectTick");
    gf::Obj leaderboard = single<LeaderboardHandler>(w, "LeaderboardHandler");
    single<FacebookHandler>(w, "FacebookHandler");
    single<CustomScriptOfGameAnalytics>(w, "CustomScriptOfGameAnalytics");
    gf::Obj ads = single<ADmanager>(w, "ADmanager");
    single<PowerUp>(w, "PowerUp");
    // Leave this object at the origin, as the spawn anchors are placed under it in world
    // coordinates.
    gf::Obj powerups = single<Spown_manager>(w, "Spown_manager");

    gf::Obj clickObj = w.create("button_click");
    gm.button_click = audio(w, clickObj, "click");
    // The manager holds the music's object here, not its source as with button_click.
    gm.bgsound = w.create("bgsound");
    audio(w, gm.bgsound, "music", true);

    gf::Obj templates = w.create("Templates");
    FieldParts field = buildPlayField(w, templates);
    // Switched off as a whole once the bullet and spare ball are in it; buildPowerups adds its
    // templates to the same inactive parent later.
    templates.setActive(false);
    // The initialiser is positional and floor, leaderboard and ads share one type, so swapping
    // them would still compile.
    ScreenParts screens = buildScreens(w, {floor, leaderboard, ads, field.stick, field.ring});
    // Needs the Spown_manager already on its object, which it dereferences unchecked, and restyles
    // the timer images that buildScreens made.
    buildPowerups(w, powerups, templates, field, screens);
    wireShop(screens, field);
    buildFitting(w, camera);

    // Until this point the manager has only its sounds, so the builders above cannot count on
    // these fields.
    gm.Main_menu_ui = screens.menu;
    gm.Main_gameplay_ui = screens.gameplayUi;
    gm.Main_gameplay_obj = field.root;
    gm.Setting = screens.setting;
    gm.Shop = screens.shop;
    gm.Gameover = screens.gameover;
    gm.ball = field.ball;
    gm.point = refOn<gf::TextLabel>(screens.point);
    // Must be set before the score counter takes its copy below.
    gm.collect_balls_score = refOn<gf::TextLabel>(screens.collectBallsScore);
    gm.rotation_circle = field.ring;
    gm.stick = field.stick;
    gm.ball_position_upper = field.ballPositionUpper;
    gm.ShopText = refOn<gf::TextLabel>(screens.shopText);
    gm.left = screens.left;
    gm.right = screens.right;
    gm.center = screens.center;
    gm.effectSpeed = kEffectSpeed;
    gm.gameoverScore = refOn<gf::TextLabel>(screens.gameoverScore);
    // This is the inactive ball under Templates, whereas gm.ball is the one on the field.
    gm.NewBall = field.newBall;
    gm.Timerpenal = screens.timerpenal;
    gm.progressbar = refOn<gf::Image>(screens.progressbar);
    gm.LeftCircle = field.leftCircle;
    gm.Rightcircle = field.rightCircle;
    gm.Middelpartcircle = field.middleCircle;
    gm.Soundbutton = screens.soundButton;
    gm.soundStatus = {"icon_sound_on", "icon_sound_off"};
    gm.GameinstartText = refOn<gf::TextLabel>(screens.gameinstart);
    gm.dicrisetime = kDicrisetime;
    gm.Highscoretxt = refOn<gf::TextLabel>(screens.best);
    gm.PopUp = screens.popUp;
    gm.shoptxt = refOn<gf::TextLabel>(screens.shoptxt);
    gm.pausepop = screens.pausepop;
    newBest.panel = screens.gameover;
    newBest.mark = screens.newBest;

    // The score counter shows the game's score in the in-game interface.
    if (auto* counter = w.find("scoreCount").find<scoreCount>())
        counter->socreText = gm.collect_balls_score;
}

}  // namespace glassfall
