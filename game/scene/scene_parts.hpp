#pragma once
// The two halves of the scene "main", made apart and wired together by the scene builder.
#include "platform/core/world.hpp"

namespace glassfall::scene {

struct FieldParts {
    gf::Obj root;  // Main_gameplay_obj
    gf::Obj ball;
    gf::Obj stick;
    gf::Obj ring;
    gf::Obj ballPositionUpper;
    gf::Obj leftCircle, rightCircle, middleCircle;
    gf::Obj newBall;  // template of the second ball
};

// The play field under its root, inactive until a game starts. Templates go under `templates`.
FieldParts buildPlayField(gf::World& w, gf::Obj templates);

// The wave balls' circuit under the field's root: the spawner and its stack, the counting zone,
// the glass (its pieces go into `f`), its catchers and score popup, the rising channels, the wave
// balls' floor, the stars and the doors. Templates go under `templates`.
void buildWaveCircuit(gf::World& w, FieldParts& f, gf::Obj templates);

// The objects whose operations the controls call.
struct ControlTargets {
    gf::Obj controller;  // Game_manager
    gf::Obj leaderboard;
    gf::Obj ads;
    gf::Obj paddle;  // stick_movement: follows the finger
    gf::Obj ring;    // Rotation_circle: turns with the finger
};

struct ScreenParts {
    gf::Obj menu, gameplayUi, setting, shop, gameover, popUp, pausepop;
    gf::Obj left, center, right;
    gf::Obj soundButton, timerpenal, progressbar;
    gf::Obj point, best, collectBallsScore, gameinstart, shopText, shoptxt, gameoverScore;
    gf::Obj playButton, shopButton, shopManager, lookPreview;
    gf::Obj newBest;  // the game-over panel's "New best" badge
};

// The canvas with every screen and pop-up, resting where the slides expect them.
ScreenParts buildScreens(gf::World& w, const ControlTargets& targets);

// The power-ups: templates under `templates`, the spawner's anchors under its object, the timer
// bar's skins on the screens' bar, and the "fixpoint" zone of the field.
void buildPowerups(gf::World& w, gf::Obj spawner, gf::Obj templates, const FieldParts& field,
                   const ScreenParts& screens);

}  // namespace glassfall::scene
