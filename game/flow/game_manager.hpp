#pragma once
// The game's spine: the start sequence, starting a game, losing the ball, game over with its best
// score, continue and restart, pause, and the screens. Its own object is the floor of the field:
// a ball that touches it is lost.
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

// Where the controller stands, as its state table has it.
enum class GameState { Splash, MainMenu, Playing, Paused, ContinueOffer, GameOver };

class Game_manager : public gf::Behaviour {
    GF_COMPONENT(Game_manager)
  public:
    static inline gf::Ref<Game_manager> instance;

    gf::Obj Main_menu_ui;
    gf::Obj Main_gameplay_ui;
    gf::Obj Main_gameplay_obj;  // root of the play field
    gf::Obj Setting;
    gf::Obj Shop;
    gf::Obj Gameover;
    gf::Obj ball;  // the current main ball
    gf::Ref<gf::TextLabel> point;
    gf::Ref<gf::TextLabel> collect_balls_score;
    gf::Obj rotation_circle;
    gf::Obj stick;
    gf::Obj ball_position_upper;
    gf::Ref<gf::TextLabel> ShopText;
    gf::Obj left, right, center;            // anchors of the panel slides
    float effectSpeed = 0.5f;               // seconds of every panel slide
    gf::Ref<gf::AudioSource> button_click;  // clicks, and every short sound effect
    gf::Ref<gf::TextLabel> gameoverScore;
    gf::Obj NewBall;  // template of the second ball

  private:
    gf::Ref<gf::AudioSource> gameover;
    gf::Ref<gf::AudioSource> balljump;

  public:
    int ballNumber = 1;  // balls in play
    gf::Obj Timerpenal;
    gf::Ref<gf::Image> progressbar;
    gf::Obj LeftCircle, Rightcircle, Middelpartcircle;
    bool gamestarted = false;  // the main menu's controls may act
    gf::Obj Soundbutton;
    std::vector<std::string> soundStatus;  // sound button sprite: [0] on, [1] off
    gf::Ref<gf::TextLabel> GameinstartText;
    int score = 0;  // stars collected in this game
    bool positive = false;
    bool gameplay = false;
    float dicrisetime = 0.01f;  // fill the timer bar loses per tick
    gf::Ref<gf::TextLabel> Highscoretxt;

  private:
    int HighScore = 0;

  public:
    int Powerupcount = 0;
    gf::Obj PopUp;
    gf::Ref<gf::TextLabel> shoptxt;
    gf::Obj bgsound;

  private:
    gf::Ref<gf::AudioSource> bgs;

  public:
    gf::Obj pausepop;

    GameState gameState() const { return state_; }

    void awake() override;
    void start() override;
    void update() override;
    // A ball that touches the floor is lost.
    void onCollisionEnter2D(const gf::Contact2D& contact) override;

    void Start_game();
    void Game_play();
    void ballthrowing();
    void pausegame();
    void Playgame();
    void restart_invoke();
    void GameOverpenalTransition();
    void restart_game();
    void continugame();
    void setcolordefoult();
    void ballset();
    void playersetidelpos();
    void powerupretry();
    // 0.004 s after one of two balls was lost: the current ball is the other one.
    gf::Routine BallSet(gf::Obj lost);
    // The power-up timer bar: shown full with one more draining call (calls add up), one step
    // of draining, and the freeze after the last ball is lost.
    void progressbarshow();
    void progressbarfill();
    void cancelprogressbar();

    // Screens and sound.
    void Setting_game();
    void Setting_back();
    void Shop_game();
    void shop_back();
    void textshow();
    void shopscorevalue();
    void button_audio();
    void audio_mute();
    void Mainmenu_navigation();
    // Hides the panel 0.3 s later.
    void penalioff(gf::Obj currenpenal);

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    GameState state_ = GameState::MainMenu;
    GameState beforePause_ = GameState::MainMenu;

    gf::Routine startSequence();
    void slide(gf::Obj panel, gf::Obj anchor);
    void setSoundSprite(int index);
    void muteAll(bool on);
    void putPlayBack();
    // A game is being played (not paused, no continue offer or game-over panel up).
    bool inGame() const;
    // A ball of the field other than `lost` that is still in play, or an empty handle.
    gf::Obj ballInPlayBesides(gf::Obj lost) const;
};

}  // namespace glassfall
