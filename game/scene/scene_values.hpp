#pragma once
// Every value of the scene "main" in one place: where things stand, how big they are, their
// colours and tuning numbers. Canvas values are units of the 1080 x 1920 reference picture with
// the origin at its centre; field values are world units of the 9:16 camera picture.
#include "platform/core/math.hpp"

namespace glassfall::scene {

// ---- camera and canvas
inline constexpr float kCameraSize = 5.0f;  // half height: the field shows 5.625 x 10 units
inline constexpr gf::Vec2 kCanvasSize{1080, 1920};

// ---- panel anchors: one screen width apart, so a panel at left or right is just off screen
inline constexpr gf::Vec3 kLeftAnchor{-1080, 0, 0};
inline constexpr gf::Vec3 kCenterAnchor{0, 0, 0};
inline constexpr gf::Vec3 kRightAnchor{1080, 0, 0};
// Long enough to see the panels travel, short enough that the game never waits on them.
inline constexpr float kEffectSpeed = 0.5f;

// ---- colours of the interface
// Opaque: nothing of the field shows through a panel's texts.
inline constexpr gf::Color kPanelColour = gf::Color::rgba8(20, 24, 48);
inline constexpr gf::Color kPopupBackdrop = gf::Color::rgba8(0, 0, 0, 150);  // dims the game
inline constexpr gf::Color kButtonColour = gf::Color::rgba8(64, 92, 230);
inline constexpr gf::Color kTextColour = gf::Color::rgba8(240, 240, 255);
inline constexpr gf::Color kAccentText = gf::Color::rgba8(255, 214, 90);  // points, stars, best
inline constexpr gf::Color kInvisible{1, 1, 1, 0};  // a touch area that draws nothing

// ---- controls: a finger-sized round button and a wide one
inline constexpr gf::Vec2 kRoundButton{200, 200};
inline constexpr gf::Vec2 kSmallRoundButton{130, 130};
inline constexpr gf::Vec2 kWideButton{560, 160};
inline constexpr float kTitleFont = 120;
inline constexpr float kLabelFont = 64;
inline constexpr float kSmallFont = 48;

// ---- main menu
inline constexpr gf::Vec3 kTitlePos{0, 560, 0};
inline constexpr gf::Vec3 kPlayPos{0, 60, 0};
inline constexpr gf::Vec3 kSettingsPos{-335, -320, 0};
inline constexpr gf::Vec3 kShopPos{0, -320, 0};
inline constexpr gf::Vec3 kLeaderboardPos{335, -320, 0};
// Play is the one wide button; the other three are tiles with their caption under the icon,
// 35 units apart, wide enough for "Leaderboard".
inline constexpr gf::Vec2 kPlayButtonSize{560, 200};
inline constexpr gf::Vec2 kMenuTile{300, 240};
inline constexpr gf::Vec3 kSoundButtonPos{420, 820, 0};
inline constexpr gf::Vec3 kPointLabelPos{-300, 820, 0};
inline constexpr gf::Vec3 kBestLabelPos{0, 320, 0};

// ---- settings panel and its sound switch
inline constexpr gf::Vec3 kSwitchPos{0, 120, 0};
inline constexpr gf::Vec2 kSwitchTrack{300, 120};
inline constexpr gf::Vec2 kSwitchKnob{104, 104};
inline constexpr float kSwitchHandleOffset = 8;  // keeps the knob inside the track's rim
// 1.1 / (4 x 2.75) = 0.1 s: a quick flick of the switch.
inline constexpr float kSwitchSpeed = 2.75f;
inline constexpr gf::Color kSwitchOnColour = gf::Color::rgba8(72, 200, 120);
inline constexpr gf::Color kSwitchOffColour = gf::Color::rgba8(120, 120, 135);
inline constexpr gf::Vec2 kSwitchIcon{120, 120};      // reads at a glance on a phone
inline constexpr gf::Vec3 kSwitchIconPos{0, 150, 0};  // above the track
inline constexpr gf::Vec3 kBackPos{0, -640, 0};
// The settings panel's rows under the sound switch: the music's and the effects' volume with a
// minus and a plus control each side of the value, and the screen shake's switch.
inline constexpr float kMusicRowY = -90;
inline constexpr float kEffectsRowY = -250;
inline constexpr float kMotionRowY = -410;
inline constexpr float kLevelRowHeight = 130;
inline constexpr float kLevelCaptionX = -210;  // the caption's centre, its text left-aligned
inline constexpr float kLevelValueX = 250;
inline constexpr float kLevelButtonGap = 170;  // from the value to each control's centre
inline constexpr gf::Vec2 kLevelButton{120, 120};
inline constexpr gf::Vec2 kMotionButton{240, 120};

// ---- in-game interface
// The top bar: an opaque band behind the score, the stars and the pause button; the ball and
// the field pass under it. It ends above the wave stack (world 4.05 plus a ball, 170 units
// below the picture's top edge is world 4.11).
inline constexpr gf::Vec3 kTopBarPos{0, 875, 0};
inline constexpr gf::Vec2 kTopBarSize{1080, 170};
inline constexpr gf::Color kTopBarColour = gf::Color::rgba8(16, 19, 42);
inline constexpr gf::Vec3 kPausePos{440, 860, 0};
inline constexpr gf::Vec3 kStarIconPos{-472, 860, 0};
inline constexpr gf::Vec3 kStarsLabelPos{-330, 860, 0};
// The score is laid out for six digits (999999) and the stars for four, at DejaVu Sans's digit
// width, so that neither runs into the other or into the timer bar.
inline constexpr gf::Vec3 kScoreLabelPos{-50, 860, 0};
inline constexpr float kScoreFont = 96;
inline constexpr gf::Vec2 kScoreLabelSize{400, 140};
inline constexpr float kDigitWidth = 0.64f;  // of the font size
// The throw area covers the field under the top bar.
inline constexpr gf::Vec3 kThrowAreaPos{0, -100, 0};
inline constexpr gf::Vec2 kThrowAreaSize{1080, 1720};
// The power-up timer bar sits in the top bar between the score and the pause control, clear of
// the wave stack just below the top bar and of a six-digit score (x 157 .. 367).
inline constexpr gf::Vec3 kTimerPanelPos{262, 860, 0};
inline constexpr gf::Vec2 kTimerPanelSize{210, 48};
static_assert(kScoreLabelPos.x + 3 * kDigitWidth * kScoreFont + 16 <
                  kTimerPanelPos.x - kTimerPanelSize.x / 2,
              "a six-digit score touches the timer bar");
static_assert(kStarsLabelPos.x + 2 * kDigitWidth * kLabelFont + 8 <
                  kScoreLabelPos.x - 3 * kDigitWidth * kScoreFont,
              "four digits of stars touch a six-digit score");
static_assert(kStarIconPos.x + 40 + 12 < kStarsLabelPos.x - 2 * kDigitWidth * kLabelFont,
              "four digits of stars touch the star");
static_assert(kTimerPanelPos.x + kTimerPanelSize.x / 2 < kPausePos.x - kSmallRoundButton.x / 2,
              "the timer bar runs under the pause control");

// ---- pop-ups and game over
inline constexpr gf::Vec2 kPopupSize{860, 900};
// The film icon sits in front of the watch button's caption, which moves right to make room.
inline constexpr gf::Vec3 kVideoIconPos{-222, 0, 0};
inline constexpr gf::Vec2 kVideoIconSize{64, 64};
inline constexpr gf::Vec3 kVideoCaptionShift{34, 0, 0};
inline constexpr gf::Vec3 kPopupTitlePos{0, 300, 0};
inline constexpr gf::Vec3 kPopupFirstButton{0, 40, 0};
inline constexpr gf::Vec3 kPopupSecondButton{0, -200, 0};
// The pause pop-up's box reaches lower for a third row (the plain video) under the two of every
// pop-up, which stay where they are on the screen.
inline constexpr gf::Vec3 kPauseBoxPos{0, -100, 0};
inline constexpr gf::Vec2 kPauseBoxSize{860, 1100};
inline constexpr gf::Vec3 kPauseThirdButton{0, -460, 0};
inline constexpr gf::Vec3 kGameoverTitlePos{0, 560, 0};
inline constexpr gf::Vec3 kGameoverCaptionPos{0, 410, 0};  // "Score", over the number
inline constexpr gf::Vec3 kGameoverScorePos{0, 300, 0};
inline constexpr gf::Vec3 kGameoverNewBestPos{0, 175, 0};  // shown only for a new best
inline constexpr gf::Vec2 kNewBestSize{360, 84};
inline constexpr gf::Vec3 kGameoverBestPos{0, 60, 0};
inline constexpr gf::Color kCaptionColour = gf::Color::rgba8(160, 168, 210);
inline constexpr gf::Vec3 kRestartPos{-170, -260, 0};
inline constexpr gf::Vec3 kHomePos{170, -260, 0};
inline constexpr gf::Vec2 kGameoverTile{290, 240};

// ---- the field (world units, +y up; the picture spans x -2.8125..2.8125, y -5..5)
// From the top down, in world y:
//    5.0        the ceiling, under the top bar of the interface
//    3.1 .. 3.9 the wave stack: five lines of 16 balls (circuit_values.hpp has the circuit)
//    0.8        the ring's centre; its outer edge reaches 2.36 and -0.76
//   -1.6        the glass's mouth; its catcher and the wave balls' floor go under it
//   -4.14       the paddle, which travels x -2.2 .. 2.2
//   -5.1        the top of the controller's floor: a ball that gets here is lost
// The side strips outside the ring (|x| > 1.6) are where returning wave balls rise to the pipe
// exits at the top corners, and where the doors stand.
// The play field's root sits low: the paddle (its local (0, -0.54)) and the waiting ball (its
// local (0, -0.28)) are near the bottom edge, and everything else stands above them.
inline constexpr gf::Vec3 kPlayFieldPos{0, -3.6f, 0};
inline constexpr float kFieldHalfWidth = 2.8125f;
inline constexpr float kCeilingY = 5.0f;  // world: the ceiling at the left wall
// The ceiling leans down to the right, behind the top bar: a ball sent straight up comes back
// 2 x 6 degrees off the vertical, so a ball left alone drifts off the paddle and the game ends.
// On a level ceiling a ball bounced from the paddle's centre went up and down for ever.
inline constexpr float kCeilingTiltDegrees = 6.0f;
inline constexpr float kWallFootY = -5.5f;  // world: the walls reach below the floor
// Thick enough that no push of a frame can carry a ball across a wall or the ceiling.
inline constexpr float kWallThickness = 1.0f;
inline constexpr gf::Vec3 kBallStart{0, -0.28f, 0};
inline constexpr gf::Vec3 kBallScale{0.8608279f, 0.9072173f, 0};
inline constexpr gf::Vec2 kBallSize{0.3f, 0.3f};  // sprite at scale 1
// The collider matches the sprite: 0.15 x the larger scale axis, 0.136 units in play.
inline constexpr float kBallRadius = 0.15f;
// The ball holds its speed between the events that set it: no drag, and no gravity, since the
// throw (3 units/s) and the bounces (4 units/s at rest) would otherwise not carry it to the top.
inline constexpr float kBallGravityScale = 0;
inline constexpr float kBallDrag = 0;
// Full bounciness and no friction: walls and ring turn the ball without slowing or spinning it.
// A pair bounces with the larger bounciness, so the ball's 1 makes every contact elastic; the
// paddle's bounce is the ball's own rule, written after the contact.
inline constexpr float kBallBounciness = 1;
inline constexpr float kBallFriction = 0;
// Even a grazing touch bounces: with the usual 1 m/s the ball that met the ceiling or a wall at a
// shallow angle lost its crossing speed and slid along it for ever.
inline constexpr float kBallBounceThreshold = 0.01f;
// Walls and ring are dead so that wave balls slide off them; the player's ball keeps its own 1.
inline constexpr float kWallBounciness = 0;
inline constexpr float kRingBounciness = 0;
inline constexpr gf::Vec3 kBallPositionUpper{-2, 6.5f, 0};
inline constexpr gf::Vec3 kPaddleRest{0, -0.54f, 0};
// The rest scale: the shorter-paddle power-up takes 0.4 off both axes, so both stay above 0.4.
inline constexpr gf::Vec3 kPaddleScale{1, 1, 1};
static_assert(kPaddleScale.x - 0.4f > 0 && kPaddleScale.y - 0.4f > 0,
              "the shorter paddle must keep a width and a height");
inline constexpr gf::Vec2 kPaddleSize{1.1f, 0.22f};
inline constexpr gf::Vec2 kPaddleSidePiece{0.18f, 0.3f};
inline constexpr float kPaddleSideX = 0.5f;   // side pieces at the paddle's ends
inline constexpr float kPaddleLimitX = 2.2f;  // the paddle's centre stays within +-2.2
// Twice the finger's travel on a 1080-pixel-wide screen (the picture is 5.625 units across):
// half the screen's width carries the paddle from one limit to the other.
inline constexpr float kStickSpeed = 0.0104f;
// The bullets of the paddle's gun: a slim bolt that only doors feel (a trigger).
inline constexpr gf::Vec2 kBulletSize{0.08f, 0.24f};
// The wave spawner builds its lines at y 5.2 to 6.0 of its own frame: world 3.1 to 3.9, at the
// top of the picture just under the interface's top bar.
inline constexpr gf::Vec3 kSpawnerPos{0, 1.5f, 0};
inline constexpr gf::Vec3 kRingPos{0, 4.4f, 0};  // the ring in the middle of the picture
inline constexpr gf::Vec2 kRingSize{3.2f, 3.2f};
// The ring is ten slots of 36 degrees, each a 33-degree piece of the "ring_segment" sprite
// (radii 214 and 250 of its 512 pixels); the slots at the top and the bottom are open, so that
// falling balls and the player's ball pass through and the ring's turn steers them.
inline constexpr int kRingSlots = 10;
inline constexpr int kRingOpenTop = 0;     // slot 0 is centred on the top
inline constexpr int kRingOpenBottom = 5;  // and slot 5 on the bottom
inline constexpr float kRingSlotDegrees = 360.0f / kRingSlots;
inline constexpr float kRingPieceDegrees = 33;
inline constexpr float kRingInner = 3.2f * 214 / 512;
inline constexpr float kRingOuter = 3.2f * 250 / 512;
// Where two pieces meet, their colliders reach on across the 3-degree gap of the picture until
// their outer faces meet in a ridge: the gap's V-shaped notch held wave balls (it opens upwards
// for most of the ring's turn). The ends facing the open slots stay where the picture has them.
inline constexpr float kRingJoinReach = 0.1f;  // 0.096 closes the outer notch; a hair more
// Degrees of ring turn per pixel of finger travel (the marker's world x): the paddle's whole
// sweep turns the ring by about 42 degrees, half of its +-40 range.
inline constexpr float kRingFactor = 0.1f;
// The glass hangs below the ring; its pieces' rest values are those the effects put back.
inline constexpr gf::Vec3 kGlassPos{0, -1.2f, 0};
inline constexpr float kGlassSideX = 0.9f;
inline constexpr float kGlassSideAngle = 12;
inline constexpr gf::Vec3 kGlassMiddleScale{0.6477f, 0.5527f, 0.5746f};
inline constexpr float kGlassMiddleY = 3.2187f;
inline constexpr gf::Vec2 kGlassPieceSize{0.6f, 1.4f};
// The controller's floor lies just below the picture: a ball that gets past the paddle is lost.
inline constexpr gf::Vec3 kFloorPos{0, -5.3f, 0};
inline constexpr gf::Vec2 kFloorSize{5.625f, 0.4f};
// The loss's glow: a wide soft red patch centred on the picture's bottom edge.
inline constexpr gf::Vec3 kLossFlashPos{0, -5.0f, 0};
inline constexpr gf::Vec2 kLossFlashSize{3.6f, 1.6f};
inline constexpr gf::Color kLossFlashColour = gf::Color::rgba8(255, 70, 60, 230);
// The new player's hints: "Tap to throw" just above the waiting ball, and the drag hint in the
// open band between the glass's gain popup and the paddle, where the finger will work.
inline constexpr float kTapHintRise = 0.62f;
inline constexpr float kTapHintSize = 0.3f;
inline constexpr gf::Vec3 kDragHintPos{0, -2.5f, 0};  // world
inline constexpr float kDragHintSize = 0.24f;
inline constexpr gf::Color kHintColour = gf::Color::rgba8(240, 240, 255);
// Power-up tuning that lives on the controller (the spawner's is in powerup_values.hpp).
inline constexpr float kDicrisetime = 0.02f;  // 15 s of bar at one tick each 0.3 s

}  // namespace glassfall::scene
