#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/settings.hpp"

namespace gf {

// Every key the game keeps in its stored settings. A key never written reads 0, which means no
// points, no best score, sound on, nothing owned and nothing selected.

inline constexpr std::string_view kPointKey = "Point";          // stars banked, spent in the shop
inline constexpr std::string_view kHighScoreKey = "HighScore";  // best score of one game
inline constexpr std::string_view kSoundKey = "sound";          // 0 = sound on, 1 = sound off
// The volume settings, in steps of a tenth below full (0 = full, 10 = silent).
inline constexpr std::string_view kMusicDownKey = "MusicDown";
inline constexpr std::string_view kEffectsDownKey = "EffectsDown";
inline constexpr int kVolumeSteps = 10;
// 1: reduced motion, no screen shake and no bouncing pop-ups; 0: full motion.
inline constexpr std::string_view kReducedMotionKey = "ReducedMotion";
// Item numbers, not prices: 1..15 picks a ball colour, 1..10 a paddle skin; else none.
inline constexpr std::string_view kSelectedBallColourKey = "30";
inline constexpr std::string_view kSelectedPaddleSkinKey = "S30";
// The "Drag to move and turn the ring" hint: 0 not decided, 1..3 the new player's game it shows
// in next, beyond that or -1 (a player who had played before) never.
inline constexpr std::string_view kDragHintKey = "DragHint";

inline constexpr int kBallColourCount = 15;
inline constexpr int kPaddleSkinCount = 10;

// "Bool" followed by 10k + 20, for colour k = 1..15. Holds 1 when the colour is owned.
// Any other k asserts and gives an empty string, which no stored key uses.
std::string ballColourOwnedKey(int k);
// "Sticke" followed by 10k + 20, for skin k = 1..10. Holds 1 when the skin is owned.
// Any other k asserts and gives an empty string.
std::string paddleSkinOwnedKey(int k);

struct SavedKey {
    std::string key;
    std::string meaning;
};

// All of them, fixed keys first, then colours and skins in item order.
const std::vector<SavedKey>& savedKeys();

// "Point" and "HighScore" hold 0 or more. A stored value below 0 (a hand-edited store, a total
// that wrapped in an older version) is read as 0, the nearest in range: it is written back as 0
// with one line in the log, so that no screen shows "Best: -5". Answers how many were mended.
int mendStoredCounts(Settings& settings, Log& log);

}  // namespace gf
