#pragma once
// The shop's price list: 15 ball colours at 20 points and 10 paddle skins at 30, each with the
// button value its control sends, the key that marks it owned, and where its lock overlay, look
// and selection mark sit in the shop's lists.
#include <span>
#include <string>

namespace glassfall {

struct ShopRow {
    int number;       // item number k, 1-based: the value the selection key holds
    int buttonValue;  // 10 k, what the item's control sends
    std::string key;  // ownership key: holds 1 once bought
    int price;        // points
    int overlay;      // index into the 25 lock overlays: colours 0..14, skins 15..24
    int element;      // index into the colours, sprites and selection marks: k - 1
};

inline constexpr int kBallColourPrice = 20;
inline constexpr int kPaddleSkinPrice = 30;
inline constexpr int kShopItemCount = 25;

std::span<const ShopRow> ballColourRows();
std::span<const ShopRow> paddleSkinRows();
// The row of that button value, or null when no item sends it.
const ShopRow* findShopRow(std::span<const ShopRow> rows, int buttonValue);

}  // namespace glassfall
