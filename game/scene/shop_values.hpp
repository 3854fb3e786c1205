#pragma once
// The shop panel's layout and colours, in canvas units of the 1080 x 1920 reference picture
// (origin at the centre, +y up). From the top: the header with the balance, the two tabs, a
// grid of five rows of cards, a hint line and the back control.
#include <array>
#include <string_view>

#include "platform/core/math.hpp"

namespace glassfall::scene {

// ---- header and tabs
inline constexpr gf::Vec3 kShopTitlePos{-250, 840, 0};  // left half, the balance on the right
inline constexpr gf::Vec2 kShopTitleSize{500, 140};
inline constexpr gf::Vec3 kShopStarPos{250, 840, 0};
inline constexpr gf::Vec2 kShopStarSize{84, 84};
inline constexpr gf::Vec3 kShopBalancePos{410, 840, 0};  // left-aligned just right of the star
inline constexpr gf::Vec2 kShopBalanceSize{220, 110};
inline constexpr float kShopBalanceFont = 80;  // the number the player spends: the largest text
inline constexpr gf::Vec3 kBallsTabPos{-262, 690, 0};
inline constexpr gf::Vec3 kPaddlesTabPos{262, 690, 0};
inline constexpr gf::Vec2 kTabSize{500, 120};
// The shown tab is lit in the button colour; the other is a dim version of it.
inline constexpr gf::Color kTabIdle = gf::Color::rgba8(44, 54, 110);

// ---- the grid: four rows, 265 apart; four colours or three skins a row, the plain ball and
// the plain paddle first
inline constexpr int kShopRows = 4;
inline constexpr float kShopTopRowY = 470;
inline constexpr float kShopRowPitch = 265;
inline constexpr int kBallColumns = 4;
inline constexpr int kSkinColumns = 3;
inline constexpr float kBallColumnPitch = 262;
inline constexpr float kSkinColumnPitch = 350;
inline constexpr gf::Vec2 kBallCard{244, 240};
inline constexpr gf::Vec2 kSkinCard{330, 240};
inline constexpr gf::Color kCardColour = gf::Color::rgba8(40, 48, 92);
// Inside a card: the name on top, the item in the middle, the state row at the bottom.
inline constexpr float kCardNameY = 78;
inline constexpr float kCardStateY = -80;
inline constexpr float kCardNameFont = 40;
inline constexpr float kCardStateFont = 36;
inline constexpr gf::Vec2 kCardBallSize{100, 100};
inline constexpr gf::Vec2 kCardPaddleSize{290, 58};  // the paddle's own 5:1
inline constexpr float kCardStripHeight = 60;
inline constexpr gf::Color kOwnedText = gf::Color::rgba8(150, 230, 170);
// A locked card is dimmed but its item still shows; its price sits on an opaque strip.
inline constexpr gf::Color kLockDim = gf::Color::rgba8(8, 10, 24, 90);
inline constexpr gf::Color kLockStrip = gf::Color::rgba8(22, 26, 52);
inline constexpr float kPriceFont = 46;
inline constexpr float kLockIconSize = 44;
// The selected card: a gold frame, an "In use" strip and a tick badge in the top-right corner.
inline constexpr gf::Color kSelectGold = gf::Color::rgba8(255, 214, 90);
inline constexpr gf::Color kSelectText = gf::Color::rgba8(24, 26, 48);
inline constexpr float kFrameMargin = 14;  // the frame stands just outside the card
inline constexpr float kBadgeSize = 56;

// ---- below the grid
inline constexpr gf::Vec3 kShopHintPos{0, -650, 0};
inline constexpr float kShopHintFont = 38;
inline constexpr gf::Vec3 kShopBackPos{0, -790, 0};

// ---- the too-few-points pop-up
inline constexpr gf::Vec2 kInvalidBox{840, 660};
inline constexpr gf::Color kInvalidBoxColour =
    gf::Color::rgba8(24, 30, 62);  // opaque: the cards do not show through
inline constexpr gf::Vec3 kInvalidStarPos{0, 220, 0};
inline constexpr gf::Vec3 kInvalidMessagePos{0, 100, 0};
inline constexpr gf::Vec3 kInvalidHintPos{0, 10, 0};
inline constexpr gf::Vec3 kInvalidBalancePos{0, -90, 0};
inline constexpr gf::Vec3 kInvalidOkPos{0, -230, 0};

// ---- the buy question: the too-few-stars pop-up's box, with two controls side by side
inline constexpr gf::Vec2 kConfirmBox{900, 700};
inline constexpr gf::Vec3 kConfirmStarPos{0, 220, 0};
inline constexpr gf::Vec3 kConfirmQuestionPos{0, 90, 0};
inline constexpr gf::Vec3 kConfirmBuyPos{0, -70, 0};
inline constexpr gf::Vec3 kConfirmCancelPos{0, -250, 0};

// ---- the main menu's picture of the player's ball over the paddle, under the menu's buttons
inline constexpr gf::Vec3 kPreviewPos{0, -640, 0};
inline constexpr gf::Vec3 kPreviewBallPos{0, 70, 0};
inline constexpr gf::Vec2 kPreviewBallSize{90, 90};
inline constexpr gf::Vec3 kPreviewPaddlePos{0, -40, 0};
inline constexpr gf::Vec2 kPreviewPaddleSize{300, 60};  // the paddle's own 5:1

// The plain looks' cards: always owned, named for what they are.
inline constexpr std::string_view kPlainBallName = "White";
inline constexpr std::string_view kPlainPaddleName = "Plain";

// Names a player can say, one a card; they also tell the colours apart without seeing them.
inline constexpr std::array<std::string_view, 15> kBallColourNames{
    "Ruby", "Wine",  "Amber", "Peach", "Lemon",  "Olive",   "Mint", "Ice",
    "Sky",  "Slate", "Ultra", "Plum",  "Orchid", "Magenta", "Blush"};
inline constexpr std::array<std::string_view, 10> kPaddleSkinNames{
    "Candy", "Polka", "Racer", "Zigzag", "Bands", "Piano", "Waves", "Stars", "Bricks", "Argyle"};

}  // namespace glassfall::scene
