/*
 * Stands between the shop's item controls and shop_manager. AskBall and AskSkin go through ask,
 * which opens the question and remembers the button value; Buy later passes that value to
 * shop_manager, and Cancel forgets it. When there is nothing to ask, the tap goes straight to
 * shop_manager. No stars are deducted and no ownership is written here.
 */
#include "game/shop/purchase_confirm.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/shop/shop_manager.hpp"
#include "game/shop/shop_rows.hpp"

namespace glassfall {

std::string PurchaseConfirm::questionFor(const std::string& name, int price) {
    // Only a price of exactly 1 takes the singular: 1 gives "1 star?", 20 gives "20 stars?".
    return "Buy " + name + " for " + std::to_string(price) + (price == 1 ? " star?" : " stars?");
}

bool PurchaseConfirm::ask(int buttonValue, bool skin) {
    const ShopRow* row = findShopRow(skin ? paddleSkinRows() : ballColourRows(), buttonValue);
    gf::Settings& s = world().settings();
    // Owned, unknown or out of reach: nothing to ask.
    if (!row || s.get(row->key) == 1 || s.get(gf::kPointKey) < row->price) return false;
    const auto& names = skin ? skinNames : ballNames;
    // element is a zero-based index into the names. A negative one becomes a huge size_t in the
    // cast, so it fails the bound check like one past the end and the item is called "this item".
    const std::string name =
        size_t(row->element) < names.size() ? names[size_t(row->element)] : "this item";
    if (auto* q = live(question, world(), "PurchaseConfirm: question"))
        q->text = questionFor(name, row->price);
    // Setting one value clears the other, so at most one purchase is ever pending.
    pendingBall = skin ? 0 : buttonValue;
    pendingSkin = skin ? buttonValue : 0;
    popup.setActive(true);
    return true;
}

void PurchaseConfirm::AskBall(int btnValue) {
    // False means no question was opened, so the shop's own handler answers the tap.
    if (ask(btnValue, false)) return;
    if (auto* m = shop.get<shop_manager>()) m->OnButton(btnValue);
}

void PurchaseConfirm::AskSkin(int btnValuestickes) {
    if (ask(btnValuestickes, true)) return;
    if (auto* m = shop.get<shop_manager>()) m->OnButtonStickes(btnValuestickes);
}

void PurchaseConfirm::Buy() {
    // The values are copied and cleared before the purchase, so a second Buy finds 0 in both and
    // buys nothing. They are dropped even when shop_manager turns out to be missing.
    const int ball = pendingBall, skin = pendingSkin;
    pendingBall = pendingSkin = 0;
    popup.setActive(false);
    auto* m = shop.get<shop_manager>();
    if (!m) {
        world().log().error("PurchaseConfirm: shop_manager is missing");
        return;
    }
    if (ball) m->OnButton(ball);
    if (skin) m->OnButtonStickes(skin);
}

void PurchaseConfirm::Cancel() {
    pendingBall = pendingSkin = 0;
    popup.setActive(false);
}

const gf::MethodTable& PurchaseConfirm::methods() const {
    using P = PurchaseConfirm;
    static const gf::MethodTable table{{"AskBall", &P::AskBall},
                                       {"AskSkin", &P::AskSkin},
                                       {"Buy", &P::Buy},
                                       {"Cancel", &P::Cancel}};
    return table;
}

void PurchaseConfirm::visitFields(gf::FieldVisitor& v) {
    v.field("shop", shop);
    v.field("popup", popup);
    visitRef(v, "question", question);
    v.field("ballNames", ballNames);
    v.field("skinNames", skinNames);
    v.field("pendingBall", pendingBall);
    v.field("pendingSkin", pendingSkin);
}

}  // namespace glassfall
