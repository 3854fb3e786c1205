/*
 * Builds the numbered ownership keys, repairs negative counts and lists the stored keys with their
 * meanings. Both key functions go through ownedKey, and savedKeys calls them for each item, so the
 * list and the lookups cannot disagree on a key's spelling.
 */
#include "game/flow/saved_keys.hpp"

#include <cassert>

namespace gf {
namespace {

std::string ownedKey(std::string_view prefix, int k, int count) {
    assert(k >= 1 && k <= count && "item number out of range");
    // Still needed where NDEBUG compiles the assert out.
    if (k < 1 || k > count) return {};
    // Item 1 ends in 30, item 2 in 40 and item 15 in 170, so "Bool30" is colour 1. Changing this
    // formula would orphan the ownership already stored.
    return std::string(prefix) + std::to_string(10 * k + 20);
}

}  // namespace

std::string ballColourOwnedKey(int k) {
    return ownedKey("Bool", k, kBallColourCount);
}

std::string paddleSkinOwnedKey(int k) {
    return ownedKey("Sticke", k, kPaddleSkinCount);
}

int mendStoredCounts(Settings& settings, Log& log) {
    int mended = 0;
    // Only these two are mended: the drag hint's key may rightly hold -1.
    for (std::string_view key : {kPointKey, kHighScoreKey}) {
        const int32_t value = settings.get(key);
        if (value >= 0) continue;
        log.error("settings: the stored " + std::string(key) + " " + std::to_string(value) +
                  " is below 0, so it is read as 0");
        // The 0 is written back, so a second call finds nothing to mend and returns 0.
        settings.set(key, 0);
        ++mended;
    }
    return mended;
}

const std::vector<SavedKey>& savedKeys() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<SavedKey> keys = [] {
        std::vector<SavedKey> list = {
            {std::string(kPointKey), "points balance: stars collected over all games"},
            {std::string(kHighScoreKey), "best score of one game"},
            {std::string(kSoundKey), "sound switch: 0 on, 1 off"},
            {std::string(kMusicDownKey), "music volume: tenths below full, 0..10"},
            {std::string(kEffectsDownKey), "effects volume: tenths below full, 0..10"},
            {std::string(kReducedMotionKey), "reduced motion (no screen shake): 1, else 0"},
            {std::string(kSelectedBallColourKey), "selected ball colour 1..15, else none"},
            {std::string(kSelectedPaddleSkinKey), "selected paddle skin 1..10, else none"},
            {std::string(kDragHintKey),
             "drag hint: 1..3 the new player's game it shows in next, else never"},
        };
        for (int k = 1; k <= kBallColourCount; ++k) {
            list.push_back(
                {ballColourOwnedKey(k), "ball colour " + std::to_string(k) + " owned when 1"});
        }
        for (int k = 1; k <= kPaddleSkinCount; ++k) {
            list.push_back(
                {paddleSkinOwnedKey(k), "paddle skin " + std::to_string(k) + " owned when 1"});
        }
        return list;
    }();
    return keys;
}

}  // namespace gf
