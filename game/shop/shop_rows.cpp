/*
 * Builds the two item lists on first use and finds the row for a pressed button.
 */
#include "game/shop/shop_rows.hpp"

#include <vector>

#include "game/flow/saved_keys.hpp"

namespace glassfall {
namespace {

// Skin 3, with firstOverlay 15, gets button value 30, overlay 17 and element 2.
std::vector<ShopRow> makeRows(int count, int price, int firstOverlay,
                              std::string (*ownedKey)(int)) {
    std::vector<ShopRow> rows;
    for (int k = 1; k <= count; ++k)
        rows.push_back({k, 10 * k, ownedKey(k), price, firstOverlay + k - 1, k - 1});
    return rows;
}

}  // namespace

std::span<const ShopRow> ballColourRows() {
    static const std::vector<ShopRow> rows =
        makeRows(gf::kBallColourCount, kBallColourPrice, 0, gf::ballColourOwnedKey);
    return rows;
}

std::span<const ShopRow> paddleSkinRows() {
    static const std::vector<ShopRow> rows = makeRows(gf::kPaddleSkinCount, kPaddleSkinPrice,
                                                      gf::kBallColourCount, gf::paddleSkinOwnedKey);
    return rows;
}

// Button values repeat across the lists (30 is colour 3 and skin 3), so the caller must pass the
// right one. The pointer refers into the caller's rows.
const ShopRow* findShopRow(std::span<const ShopRow> rows, int buttonValue) {
    for (const ShopRow& r : rows)
        if (r.buttonValue == buttonValue) return &r;
    return nullptr;
}

}  // namespace glassfall
