/*
 * Runs the game from splash and menu through play, pause and loss to a continue or a restart.
 * startSequence() finds the sounds and applies the saved settings, and Start_game() begins play. A
 * collision with a ball either removes one of two balls or ends the game, offering a continue when
 * an ad is ready. restart_game() and continugame() then share helpers that put ball, paddle and
 * power-ups back. state_ decides what the back key does, while ball names the current ball and
 * ballNumber tells which kind of loss a collision is, so these must stay in step.
 */
#include "game/flow/game_manager.hpp"

#include <algorithm>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/dontdest.hpp"
#include "game/flow/loss_flash.hpp"
#include "game/flow/panel_slide.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/flow/screen_shake.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/play/body_control.hpp"
#include "game/play/clamp_the_ball.hpp"
#include "game/play/destory_balls.hpp"
#include "game/play/rotation_circle.hpp"
#include "game/play/score_count.hpp"
#include "game/play/stick_movement.hpp"
#include "game/powerups/power_up.hpp"
#include "game/powerups/spown_manager.hpp"
#include "game/services/custom_script_of_game_analytics.hpp"
#include "game/services/leaderboard_handler.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/services/ad_service.hpp"

namespace glassfall {
namespace {

constexpr int kTargetFrameRate = 60;
constexpr float kGamePlayDelay = 0.2f;       // after Start_game and restart_game
constexpr float kRestartInvokeDelay = 0.1f;  // after the last ball is lost
constexpr float kExtraBallDestroyDelay = 0.001f;
// Longer than kExtraBallDestroyDelay, so that the lost ball is already due to go when BallSet()
// looks; keep this order if either value changes.
constexpr double kBallSetWait = 0.004;
constexpr gf::Vec3 kBallPositionUpperRest{-2, 6.5f, 0};
constexpr gf::Vec3 kStickRest{0, -0.54f, 0};
constexpr float kRingRestDrag = 2.3f;
constexpr gf::Vec3 kBallRest{0, -0.28f, 0};
// Indexes into soundStatus, whose sprites must be in this order.
constexpr int kSoundOnSprite = 0;
constexpr int kSoundOffSprite = 1;
constexpr float kTimerBarStep = 0.3f;  // seconds between two drains of the timer bar
constexpr double kTimerBarEnd = 0.1;   // below this fill every power-up ends

// The text in use goes into the error line, so a missing label can be told from the others.
void setText(const gf::Ref<gf::TextLabel>& label, gf::World& w, const std::string& text,
             const char* use) {
    if (auto* l = live(label, w, use)) l->text = text;
}

void setSpriteEnabled(gf::Obj o, bool on) {
    if (auto* s = o.get<gf::SpriteRenderer>()) s->setEnabled(on);
}

// A lost ball stops where it is, vanishes and bursts, and the picture shakes.
void showLoss(gf::Obj lost) {
    freezeBody(lost);
    setSpriteEnabled(lost, false);
    // The burst is looked for on the ball's first child, so the order of the ball's children
    // matters.
    if (auto* burst = lost.child(0).get<gf::ParticleSystem>()) burst->play();
    // Shake and flash are optional: they are asked for with get(), not live(), so a scene without
    // them logs no error.
    if (auto* shake = ScreenShake::instance.get()) shake->Shake();
    if (auto* flash = LossFlash::instance.get()) flash->Flash(lost.position().x);
}

}  // namespace

void Game_manager::awake() {
    instance = ref<Game_manager>();
}

void Game_manager::start() {
    // Run as a routine because the first start has to wait over several frames.
    startRoutine(startSequence());
}

gf::Routine Game_manager::startSequence() {
    gf::World& w = world();
    w.setTargetFrameRate(kTargetFrameRate);
    if (!dontdest::splece) {
        // The first start of the process waits for the engine's splash screen.
        Main_menu_ui.setActive(false);
        state_ = GameState::Splash;
        gf::World* wp = &w;
        co_await gf::Until{[wp] { return wp->splashFinished(); }};
        co_await gf::NextFrame{};
        // Set only after the wait is over; later scene loads in the same process then skip the
        // whole block.
        dontdest::splece = true;
        Main_menu_ui.setActive(true);
        state_ = GameState::MainMenu;
    }
    // Start_game(), Setting_game() and Shop_game() do nothing until this is set, so presses during
    // the splash wait have no effect.
    gamestarted = true;
    // These three handles are looked up anew, replacing loaded ones. It has to come before
    // muteAll(), which goes through them and logs an error for each that is missing.
    gameover = refOn<gf::AudioSource>(object());
    balljump = refOn<gf::AudioSource>(ball);
    bgs = refOn<gf::AudioSource>(bgsound);

    gf::Settings& s = w.settings();
    // Done before the first count is read, so that the labels below show the mended values.
    gf::mendStoredCounts(s, w.log());
    setText(point, w, std::to_string(s.get(gf::kPointKey)), "start: point");
    HighScore = s.get(gf::kHighScoreKey);
    setText(Highscoretxt, w, "Best: " + std::to_string(s.get(gf::kHighScoreKey)),
            "start: Highscoretxt");
    if (auto* a = live(CustomScriptOfGameAnalytics::instance, w, "start")) a->gameStartEvent();

    w.input().multiTouch = false;

    // The stored value is a mute flag: 0 means sound on, anything else off. When it is off the
    // music is not started at all, and audio_mute() starts it later.
    if (s.get(gf::kSoundKey) != 0) {
        muteAll(true);
        setSoundSprite(kSoundOffSprite);
    } else {
        muteAll(false);
        if (auto* music = live(bgs, w, "start: bgs")) music->play();
        setSoundSprite(kSoundOnSprite);
    }
}

void Game_manager::update() {
    // Escape is the phone's back key. In a game it pauses, and on the pause pop-up it resumes,
    // so that a stray press never throws a game away; everywhere else it quits at once.
    if (!world().input().keyDown(gf::Key::Escape)) return;
    // The pop-up is tested before the state, so Escape closes an open pause whatever the state
    // says.
    if (pausepop.activeInHierarchy())
        Playgame();
    else if (inGame())
        pausegame();
    else
        world().requestQuit();
}

// By the controller's state, not by what its panels show: after a loss the game-over panel is
// active off screen, and a continue leaves it so.
bool Game_manager::inGame() const {
    return state_ == GameState::Playing;
}

void Game_manager::onCollisionEnter2D(const gf::Contact2D& contact) {
    gf::Obj lost = contact.other;
    // Anything not tagged "ball" may touch this object without ending the game.
    if (!lost.alive() || lost.tag() != "ball") return;
    if (auto* gm = live(instance, world(), "ball lost")) gm->positive = false;

    if (ballNumber > 1) {
        // One of two balls: only that one goes, and the game goes on.
        showLoss(lost);
        // The destruction is slightly delayed, and BallSet() gets the lost ball's handle so that
        // it can tell that ball from the one to keep.
        lost.destroy(kExtraBallDestroyDelay);
        startRoutine(BallSet(lost));
        --ballNumber;
        return;
    }

    if (auto* spawner = live(ball_instatiate_upper::instance, world(), "ball lost"))
        spawner->timerstop();
    // Stops the drain without its end step. The power-up effects are put back later by
    // restart_game() or continugame(), through ballset(), playersetidelpos() and powerupretry().
    cancelprogressbar();
    if (auto* spawner = live(Spown_manager::instance, world(), "ball lost"))
        spawner->destroyperent();

    showLoss(lost);
    setCircleColliderEnabled(ball, false);
    if (auto* src = live(gameover, world(), "ball lost: gameover")) src->play();
    // The last ball lost becomes the current one, so a restart or continue shows and puts back the
    // very ball that showLoss() hid and froze.
    ball = lost;

    if (auto* glass = live(clampTheBall::instance, world(), "ball lost")) glass->StopBlinkEffect();
    if (auto* counter = live(scoreCount::instance, world(), "ball lost")) counter->freezeScore();
    world().log().debug(std::to_string(Powerupcount));

    auto* ads = world().service<gf::AdService>();
    // A continue is offered only when an ad can be shown; with no ad service, or none ready, the
    // game is over at once.
    if (ads && ads->isReady()) {
        state_ = GameState::ContinueOffer;
        PopUp.setActive(true);
        if (auto* paddle = live(stick_movement::instance, world(), "ball lost"))
            paddle->timescalezero = true;
    } else {
        GameOverpenalTransition();
    }
    // Scheduled on both paths, so the score and best are written even while a continue is on
    // offer.
    invoke("restart_invoke", kRestartInvokeDelay);

    if (auto* a = live(CustomScriptOfGameAnalytics::instance, world(), "ball lost")) {
        a->gameEndsEvent();
        a->CollectedPowerUpEvent();
    }
}

// Makes sure that ball names a ball still in play after one of two is lost. If the current ball
// survived, nothing changes. Otherwise the second ball from PowerUp is tried, and if that is the
// lost one or gone too, any other tagged ball is searched for.
gf::Routine Game_manager::BallSet(gf::Obj lost) {
    co_await gf::Wait{kBallSetWait};
    // The lost ball goes 0.001 s after the loss, but at the end of its frame, after this wait
    // may have ended in that same frame: a ball on its way out counts as gone already.
    if (!ball.alive() || ball == lost) {
        if (auto* pu = live(PowerUp::instance, world(), "BallSet")) ball = pu->dbball;
        // The lost one may have been the second ball itself (it was current after a pickup):
        // then the current ball is the one still in play.
        if (!ball.alive() || ball == lost) ball = ballInPlayBesides(lost);
    }
}

// Returns the first tagged ball that is active, not the lost one and not already marked for
// destruction, or an empty handle when there is none.
gf::Obj Game_manager::ballInPlayBesides(gf::Obj lost) const {
    for (gf::Obj o : world().findAllWithTag("ball"))
        if (!(o == lost) && o.activeInHierarchy() && !o.get()->pendingDestroy()) return o;
    return {};
}

void Game_manager::Start_game() {
    if (!gamestarted) return;
    Main_menu_ui.setActive(false);
    Main_gameplay_ui.setActive(true);
    state_ = GameState::Playing;
    // The panel shows at once and the playfield follows 0.2 s later through Game_play().
    invoke("Game_play", kGamePlayDelay);
}

void Game_manager::Game_play() {
    Main_gameplay_obj.setActive(true);
    world().log().debug("main Game play");
}

void Game_manager::ballthrowing() {
    if (auto* b = ball.get<Ball_velocity>()) b->ballthrow();
}

void Game_manager::pausegame() {
    // The earlier state is kept only on the first call. A second pause would otherwise store
    // Paused itself, and Playgame() could never return to Playing.
    if (state_ != GameState::Paused) beforePause_ = state_;
    state_ = GameState::Paused;
    world().setTimeScale(0);
    pausepop.setActive(true);
}

void Game_manager::Playgame() {
    // Without a pause the state is left alone; only the time scale and the pop-up are set.
    if (state_ == GameState::Paused) state_ = beforePause_;
    world().setTimeScale(1);
    pausepop.setActive(false);
}

void Game_manager::restart_invoke() {
    gf::Settings& s = world().settings();
    // HighScore takes the best from before this game and is not raised below. With a stored best
    // of 12 and a score of 15, the setting and the label become 15 while HighScore stays 12.
    HighScore = s.get(gf::kHighScoreKey);
    auto* counter = live(scoreCount::instance, world(), "restart_invoke");
    // Without a counter the score counts as 0 and cannot replace a stored best of 0 or more.
    int gameScore = counter ? counter->score_count() : 0;
    setText(gameoverScore, world(), std::to_string(gameScore), "restart_invoke: gameoverScore");
    // Only a strictly higher score is a new best.
    if (gameScore > HighScore) s.set(gf::kHighScoreKey, gameScore);
    setText(Highscoretxt, world(), "Best: " + std::to_string(s.get(gf::kHighScoreKey)),
            "restart_invoke: Highscoretxt");
    Gameover.setActive(true);
}

void Game_manager::GameOverpenalTransition() {
    state_ = GameState::GameOver;
    Gameover.setActive(true);
    slide(Main_gameplay_ui, left);
    slide(Gameover, center);
    // The menu is hidden as well, since the game-over panel takes the centre.
    penalioff(Main_menu_ui);
    if (auto* board = live(LeaderboardHandler::instance, world(), "GameOverpenalTransition"))
        board->AddScoreToLeaderboard(world().settings().get(gf::kHighScoreKey));
}

// Ball, paddle, ring and marker back where a game starts.
void Game_manager::putPlayBack() {
    // Local positions are used throughout, so these rest values are relative to each object's
    // parent.
    ball_position_upper.setLocalPosition(kBallPositionUpperRest);
    if (auto* b = ball.get<Ball_velocity>()) b->gameStart = true;
    if (auto* a = live(CustomScriptOfGameAnalytics::instance, world(), "restart"))
        a->gameStartEvent();
    stick.setLocalPosition(kStickRest);
    rotation_circle.setLocalEuler({0, 0, 0});
    Rotation_circle::horizRotate = kRingRestDrag;
    ball.setLocalPosition(kBallRest);
    // Put back, not moved there: its trail starts afresh rather than streak across the field.
    if (auto* trail = ball.get<gf::TrailRenderer>()) trail->clear();
    ball.setLocalScale(kBallRestScale);
    // Counterpart of freezeBody() in showLoss(): the constraints must go before the ball can be
    // thrown again.
    clearBodyConstraints(ball);
    if (auto* b = ball.get<Ball_velocity>()) b->ballsize = false;
}

// Starts a new game in the same scene, without reloading it, so whatever a game changes has to be
// put back here by hand. A field or static added to the game's state needs its reset in this
// method, and in continugame() too if a continue should not keep it.
void Game_manager::restart_game() {
    gf::World& w = world();
    // A restart within 0.1 s of the loss: the last game's scores are written now, before they are
    // put back to 0, and not later over the new game's.
    if (isInvoking("restart_invoke")) {
        cancelInvoke("restart_invoke");
        restart_invoke();
    }
    if (auto* paddle = live(stick_movement::instance, w, "restart_game"))
        paddle->timescalezero = false;
    // showLoss() switched this sprite off.
    setSpriteEnabled(ball, true);

    auto* spawner = live(ball_instatiate_upper::instance, w, "restart_game");
    if (spawner) {
        spawner->clone_list.clear();
        spawner->cancelinvoke();
    }
    if (auto* pu = live(Spown_manager::instance, w, "restart_game")) pu->destroyperent();
    if (spawner) {
        // Holders that were never made (no wave yet) have nothing to take along.
        if (spawner->perentofball.alive()) spawner->perentofball.destroy();
        if (spawner->MovebalBall.alive()) spawner->MovebalBall.destroy();
    }

    // Play stays off while everything is put back; the Game_play call scheduled below switches it
    // on again 0.2 s later.
    Main_gameplay_obj.setActive(false);

    setcolordefoult();
    auto* glass = live(clampTheBall::instance, w, "restart_game");
    if (glass) glass->destroystar();
    ballset();

    Powerupcount = 0;
    setCircleColliderEnabled(ball, true);

    if (auto* pu = live(Spown_manager::instance, w, "restart_game")) pu->retrygame();
    playersetidelpos();
    gameplay = true;
    if (glass) glass->resetglasscolor();

    // Still 2 when neither ball was lost before the restart; the extra one has to go, since a new
    // game starts with one.
    if (ballNumber == 2) {
        if (auto* effects = live(PowerUp::instance, w, "restart_game")) effects->dbball.destroy();
    }
    // With 1 here, the next loss takes the path that ends the game rather than the one that drops
    // a spare ball.
    ballNumber = 1;

    setText(GameinstartText, w, "0", "restart_game: GameinstartText");
    score = 0;

    invoke("Game_play", kGamePlayDelay);
    state_ = GameState::Playing;

    Main_gameplay_ui.setActive(true);
    slide(Main_gameplay_ui, center);
    // The panel slides away to the right and penalioff() then hides it, which also undoes the
    // activation from restart_invoke().
    slide(Gameover, right);
    penalioff(Gameover);

    // These counts are static and outlive the objects destroyed above, so they would carry over
    // into the new game.
    ball_instatiate_upper::ballNoset = 0;
    Destory_balls::ball_destory_count = 0;
    ball_instatiate_upper::freeBall_count = 0;
    ball_instatiate_upper::i = 0;
    ball_instatiate_upper::ballSpwncount = 0;

    if (auto* counter = live(scoreCount::instance, w, "restart_game")) {
        // Zeroed before it is released from the freeze set at the loss; continugame() only
        // releases it, so there the score goes on.
        counter->set_score_count(0);
        counter->thawScore();
    }
    setText(collect_balls_score, w, "0", "restart_game: collect_balls_score");

    putPlayBack();
    powerupretry();

    // The stars were destroyed further up; the count is reset before their new holder is made.
    if (glass) {
        glass->resetstarcount();
        glass->starperentgenerate();
    }
}

// Goes on after a loss with the same game. Unlike restart_game() it leaves Powerupcount, the score
// and the static spawn counts as they are, and play is not switched off and on again. The ball,
// paddle and power-up flags are put back by the same helpers.
void Game_manager::continugame() {
    gf::World& w = world();
    if (auto* paddle = live(stick_movement::instance, w, "continugame"))
        paddle->timescalezero = false;
    setSpriteEnabled(ball, true);

    if (auto* pu = live(Spown_manager::instance, w, "continugame")) pu->replay();
    // Called while ball still names the ball lost last, which onCollisionEnter2D() made the
    // current one.
    ballset();
    setCircleColliderEnabled(ball, true);
    playersetidelpos();
    gameplay = true;

    if (ballNumber == 2) {
        if (auto* effects = live(PowerUp::instance, w, "continugame")) effects->dbball.destroy();
    }
    ballNumber = 1;
    if (auto* counter = live(scoreCount::instance, w, "continugame")) counter->thawScore();

    putPlayBack();
    powerupretry();
    state_ = GameState::Playing;
}

void Game_manager::setcolordefoult() {
    auto* paddle = live(stick_movement::instance, world(), "setcolordefoult");
    if (!paddle) return;
    // Only the alpha is restored; the circle's colour channels keep their values.
    if (auto* middle = live(paddle->middlecircle, world(), "setcolordefoult")) middle->color.a = 1;
}

void Game_manager::ballset() {
    auto* effects = live(PowerUp::instance, world(), "ballset");
    // Without the PowerUp object none of the three resets can be made, so one error is logged and
    // the ball keeps its state.
    if (!effects) return;
    effects->IdelBoll(ball);
    effects->Idelbricks();
    effects->idelspeed(ball);
}

void Game_manager::playersetidelpos() {
    Timerpenal.setActive(false);
    if (auto* effects = live(PowerUp::instance, world(), "playersetidelpos")) {
        effects->IdelGlass();
        effects->idelspeed(ball);
    }
    // The paddle's first two children are addressed by index, here and in progressbarfill();
    // reordering them in the scene would hide the wrong parts.
    setSpriteEnabled(stick.child(0), false);
    setSpriteEnabled(stick.child(1), false);
}

void Game_manager::powerupretry() {
    // From here the menu's start, settings and shop buttons do nothing until gamestarted is set
    // again, as startSequence() does.
    gamestarted = false;
    // The ball woken last may be a second ball that is gone; the gun and freeze flags are
    // cleared on the current ball as well, so that the ball that waits can always be thrown.
    Ball_velocity* registered = Ball_velocity::Instance.get();
    Ball_velocity* current = ball.find<Ball_velocity>();
    // Both handles often name the same ball; clearing its flags twice does no harm, and an empty
    // one is skipped.
    for (Ball_velocity* b : {registered, current}) {
        if (!b) continue;
        b->ballfrize = false;
        b->secondball = false;
        b->DoubleB = false;
        b->FireGun = false;
    }
    if (!registered && !current) world().log().error("powerupretry: no ball to put back");
    // Speed and doubled scoring are static, so they are reset once here, outside the loop over the
    // balls.
    Ball_velocity::speed = kRestSpeed;
    scoreCount::doublescorr = false;
}

void Game_manager::progressbarshow() {
    Timerpenal.setActive(true);
    // A pickup during a running timer fills the bar up again.
    if (auto* bar = live(progressbar, world(), "progressbarshow")) bar->fillAmount = 1;
    // A call already running goes on: each pickup adds one, and the bar drains that much faster.
    invokeRepeating("progressbarfill", kTimerBarStep, kTimerBarStep);
}

// One step of the power-up timer, every 0.3 s. With dicrisetime at 0.25, for example, the fill
// goes 0.75, 0.5, 0.25, 0 in four steps, and the fifth finds it under the limit and ends the
// power-ups, 1.5 s after the pickup.
void Game_manager::progressbarfill() {
    gf::World& w = world();
    auto* bar = live(progressbar, w, "progressbarfill");
    // The limit is compared in double precision: a float fill of 0.1 is just above it and takes
    // one more step.
    if (bar && double(bar->fillAmount) >= kTimerBarEnd) {
        // Clamped because the last step can take more than is left: 0.15 less 0.25 gives 0, not a
        // negative fill.
        bar->fillAmount = std::clamp(bar->fillAmount - dicrisetime, 0.0f, 1.0f);
        return;
    }
    // The end step: every power-up ends at once.
    Timerpenal.setActive(false);
    auto* effects = live(PowerUp::instance, w, "progressbarfill");
    if (effects) effects->idelscore();
    w.log().debug("idelglass");
    if (effects) effects->Idelbricks();
    w.log().debug("idelbrickes");
    if (auto* b = ball.get<Ball_velocity>()) {
        // The size is put back only if a power-up changed it, and the flag is cleared so that it
        // happens once.
        if (b->ballsize) {
            if (effects) effects->IdelBoll(ball);
            b->ballsize = false;
            w.log().debug("ballsize");
        }
        // spidchange stays set: every later end step puts the speed back while it is current.
        if (b->spidchange) {
            if (effects) effects->idelspeed(ball);
            w.log().debug("speedchange");
        }
    }
    w.log().debug("satrtoff");
    setSpriteEnabled(stick.child(0), false);
    setSpriteEnabled(stick.child(1), false);
    w.log().debug("sideoff");
    if (effects) effects->StopBullatefunc();
    w.log().debug("stopbullate");
    if (effects) effects->IdelGlass();
    w.log().debug("Idelglass");
    // Comes last, once every effect has ended; the next pickup starts the timer again through
    // progressbarshow().
    cancelInvoke("progressbarfill");
}

// Stops the drain only: the bar stays visible and the effects stay on until other code resets
// them.
void Game_manager::cancelprogressbar() {
    cancelInvoke("progressbarfill");
}

// ------------------------------------------------------------------ screens and sound

void Game_manager::slide(gf::Obj panel, gf::Obj anchor) {
    // All panels move at the one speed set in effectSpeed; the anchors left, right and center are
    // scene objects.
    slidePanel(panel, anchor, effectSpeed);
}

void Game_manager::penalioff(gf::Obj currenpenal) {
    // Returns at once; the hiding is left to the routine, so callers can start a slide on the same
    // panel just before.
    startRoutine(hidePanelLater(currenpenal));
}

void Game_manager::Setting_game() {
    if (!gamestarted) return;
    // The menu is moved aside but not hidden, so Setting_back() has no need to activate it.
    slide(Main_menu_ui, right);
    slide(Setting, center);
}

void Game_manager::Setting_back() {
    slide(Main_menu_ui, center);
    slide(Setting, left);
}

void Game_manager::Shop_game() {
    if (!gamestarted) return;
    // Activated before it slides in, because shop_back() hides it after each visit.
    Shop.setActive(true);
    slide(Main_menu_ui, right);
    slide(Shop, center);
    penalioff(Main_menu_ui);
}

void Game_manager::shop_back() {
    // Shop_game() hid the menu, so it must be active again before it can be seen sliding back.
    Main_menu_ui.setActive(true);
    slide(Main_menu_ui, center);
    slide(Shop, left);
    penalioff(Shop);
}

void Game_manager::textshow() {
    // Read once, so that both labels show the same number.
    std::string points = std::to_string(world().settings().get(gf::kPointKey));
    setText(shoptxt, world(), points, "textshow: shoptxt");
    setText(point, world(), points, "textshow: point");
}

void Game_manager::shopscorevalue() {
    setText(ShopText, world(), std::to_string(world().settings().get(gf::kPointKey)),
            "shopscorevalue: ShopText");
}

void Game_manager::button_audio() {
    if (auto* click = live(button_click, world(), "button_audio")) click->play();
}

void Game_manager::muteAll(bool on) {
    // Goes through all four sources even when one is missing; that one is logged and the rest are
    // still switched.
    for (auto* src : {&button_click, &gameover, &balljump, &bgs})
        if (auto* s = live(*src, world(), "sound state")) s->setMute(on);
}

void Game_manager::setSoundSprite(int index) {
    auto* img = Soundbutton.get<gf::Image>();
    if (!img) return;
    // A soundStatus list that is too short in the scene leaves the old picture and logs the index,
    // rather than reading past the end.
    if (index < 0 || size_t(index) >= soundStatus.size()) {
        world().log().error("sound button: no sprite " + std::to_string(index) + " in soundStatus");
        return;
    }
    img->sprite = soundStatus[size_t(index)];
}

void Game_manager::audio_mute() {
    gf::Settings& s = world().settings();
    if (s.get(gf::kSoundKey) != 0) {
        s.set(gf::kSoundKey, 0);
        muteAll(false);
        // Needed for a game started with the sound off, where startSequence() never began the
        // music.
        if (auto* music = live(bgs, world(), "audio_mute: bgs")) music->play();
        setSoundSprite(kSoundOnSprite);
    } else {
        // The music is muted, not stopped.
        s.set(gf::kSoundKey, 1);
        muteAll(true);
        setSoundSprite(kSoundOffSprite);
    }
}

void Game_manager::Mainmenu_navigation() {
    // Time runs again first, so that leaving from the pause does not freeze the new scene.
    world().setTimeScale(1);
    world().loadScene("main");
}

const gf::MethodTable& Game_manager::methods() const {
    using G = Game_manager;
    // The names given to invoke, cancelInvoke and isInvoking, such as "restart_invoke", are
    // spelled as in this table; a renamed method needs both changed together.
    static const gf::MethodTable table{
        {"Start_game", &G::Start_game},
        {"Game_play", &G::Game_play},
        {"ballthrowing", &G::ballthrowing},
        {"pausegame", &G::pausegame},
        {"Playgame", &G::Playgame},
        {"restart_invoke", &G::restart_invoke},
        {"GameOverpenalTransition", &G::GameOverpenalTransition},
        {"restart_game", &G::restart_game},
        {"continugame", &G::continugame},
        {"setcolordefoult", &G::setcolordefoult},
        {"ballset", &G::ballset},
        {"playersetidelpos", &G::playersetidelpos},
        {"powerupretry", &G::powerupretry},
        {"progressbarshow", &G::progressbarshow},
        {"progressbarfill", &G::progressbarfill},
        {"cancelprogressbar", &G::cancelprogressbar},
        {"Setting_game", &G::Setting_game},
        {"Setting_back", &G::Setting_back},
        {"Shop_game", &G::Shop_game},
        {"shop_back", &G::shop_back},
        {"textshow", &G::textshow},
        {"shopscorevalue", &G::shopscorevalue},
        {"button_audio", &G::button_audio},
        {"audio_mute", &G::audio_mute},
        {"Mainmenu_navigation", &G::Mainmenu_navigation},
    };
    return table;
}

void Game_manager::visitFields(gf::FieldVisitor& v) {
    v.field("Main_menu_ui", Main_menu_ui);
    v.field("Main_gameplay_ui", Main_gameplay_ui);
    v.field("Main_gameplay_obj", Main_gameplay_obj);
    v.field("Setting", Setting);
    v.field("Shop", Shop);
    v.field("Gameover", Gameover);
    v.field("ball", ball);
    visitRef(v, "point", point);
    visitRef(v, "collect_balls_score", collect_balls_score);
    v.field("rotation_circle", rotation_circle);
    v.field("stick", stick);
    v.field("ball_position_upper", ball_position_upper);
    visitRef(v, "ShopText", ShopText);
    v.field("left", left);
    v.field("right", right);
    v.field("center", center);
    v.field("effectSpeed", effectSpeed);
    visitRef(v, "button_click", button_click);
    visitRef(v, "gameoverScore", gameoverScore);
    v.field("NewBall", NewBall);
    visitRef(v, "gameover", gameover);
    visitRef(v, "balljump", balljump);
    v.field("ballNumber", ballNumber);
    v.field("Timerpenal", Timerpenal);
    visitRef(v, "progressbar", progressbar);
    v.field("LeftCircle", LeftCircle);
    v.field("Rightcircle", Rightcircle);
    v.field("Middelpartcircle", Middelpartcircle);
    v.field("gamestarted", gamestarted);
    v.field("Soundbutton", Soundbutton);
    v.field("soundStatus", soundStatus);
    visitRef(v, "GameinstartText", GameinstartText);
    v.field("score", score);
    v.field("positive", positive);
    v.field("gameplay", gameplay);
    v.field("dicrisetime", dicrisetime);
    visitRef(v, "Highscoretxt", Highscoretxt);
    v.field("HighScore", HighScore);
    v.field("Powerupcount", Powerupcount);
    v.field("PopUp", PopUp);
    visitRef(v, "shoptxt", shoptxt);
    v.field("bgsound", bgsound);
    visitRef(v, "bgs", bgs);
    v.field("pausepop", pausepop);
    // Read only: the state follows from what the game does.
    static constexpr const char* kStateNames[] = {"Splash", "MainMenu",      "Playing",
                                                  "Paused", "ContinueOffer", "GameOver"};
    // The state's number is the index, so kStateNames must keep the order of the GameState values
    // and gain a name for each new one.
    std::string state = kStateNames[size_t(state_)];
    // The visitor gets a local copy, so whatever it writes there never reaches state_.
    v.field("gameState", state);
}

void Game_manager::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void Game_manager::resetStatics() {
    // Empties the static handle, which would otherwise outlast the controller it names.
    instance = {};
}

}  // namespace glassfall
