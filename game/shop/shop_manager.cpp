/*
 * Turns shop button presses into stored settings and brings the ball, paddle, locks and marks into
 * line with them. Both kinds of press go through buyOrSelect, which tests the balance, buys or
 * selects, then calls the matching look method. The look methods read the selection back from the
 * settings, so it must be stored before they run. The selection marks are outside that path: they
 * change when selectpenal or selectedpedalll runs, as both do in start.
 */
#include "game/shop/shop_manager.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/shop/shop_rows.hpp"

namespace glassfall {
namespace {

// Element i of a list the scene filled, or null after one error line naming the use.
template <class T>
const T* element(const std::vector<T>& list, int i, gf::World& w, const char* use) {
    // The result points into the list itself, so it holds only until that list is resized.
    if (i >= 0 && size_t(i) < list.size()) return &list[size_t(i)];
    w.log().error(std::string(use) + ": no element " + std::to_string(i) + " in a list of " +
                  std::to_string(list.size()));
    return nullptr;
}

// Each mark is switched by comparing its 1-based number with the stored selection, so at most one
// is lit: a stored 3 lights marks[2], a stored 0 none. A missing element is logged and the
// remaining marks are still set.
void showMarks(const std::vector<gf::Obj>& marks, int count, std::string_view key, gf::World& w,
               const char* use) {
    for (int i = 1; i <= count; ++i)
        if (const gf::Obj* mark = element(marks, i - 1, w, use))
            mark->setActive(w.settings().get(key) == i);
}

}  // namespace

void shop_manager::start() {
    Check_color();
    Check_colorStickes();
    SetButton();
    selectpenal();
    selectedpedalll();
}

gf::Obj shop_manager::overlay(int index, const char* use) {
    // A bad index gives an empty handle, which both callers test before touching the lock.
    const gf::Obj* o = element(purchasescreen, index, world(), use);
    return o ? *o : gf::Obj{};
}

// The price is tested before ownership, so the balance picks the branch even for an owned item.
// With 50 points, an unowned colour at 20 gets its key set to 1 and its lock hidden, leaving 30; a
// second press stores the selection and the balance stays 30. A purchase leaves the selection
// alone, so applyLook then repeats the current look. A null row with enough points changes no key
// or selection.
void shop_manager::buyOrSelect(const ShopRow* row, int price, std::string_view selectionKey,
                               void (shop_manager::*applyLook)()) {
    gf::Settings& s = world().settings();
    int points = s.get(gf::kPointKey);
    world().log().debug(std::to_string(points));

    if (points < price) {
        // Too few points: an owned item is still selected, but its look waits for the next
        // apply; anything else is refused with the pop-up.
        if (row && s.get(row->key) == 1) {
            s.set(selectionKey, row->number);
            return;
        }
        invldpop.setActive(true);
        return;
    }

    if (row) {
        if (s.get(row->key) == 1) {
            s.set(selectionKey, row->number);
        } else {
            // Bought, not selected: the ownership key is written before the balance.
            s.set(row->key, 1);
            if (gf::Obj lock = overlay(row->overlay, "purchase")) lock.setActive(false);
            points -= price;
        }
    }
    (this->*applyLook)();
    s.set(gf::kPointKey, points);
    if (auto* label = live(Point_text, world(), "shop: Point_text"))
        label->text = std::to_string(s.get(gf::kPointKey));
}

void shop_manager::OnButton(int btnValue) {
    buyOrSelect(findShopRow(ballColourRows(), btnValue), kBallColourPrice,
                gf::kSelectedBallColourKey, &shop_manager::Check_color);
}

void shop_manager::OnButtonStickes(int btnValuestickes) {
    buyOrSelect(findShopRow(paddleSkinRows(), btnValuestickes), kPaddleSkinPrice,
                gf::kSelectedPaddleSkinKey, &shop_manager::Check_colorStickes);
}

// Takes the item number k itself, where OnButton takes the button value 10 k: colour 3 is 3 here
// and 30 there.
void shop_manager::setbuttonclick(int currontnumber) {
    world().settings().set(gf::kSelectedBallColourKey, currontnumber);
    Check_color();
}

void shop_manager::setpeddalclick(int currentpedalno) {
    world().settings().set(gf::kSelectedPaddleSkinKey, currentpedalno);
    Check_colorStickes();
}

void shop_manager::Check_color() {
    auto* sprite = ball_sprite.get<gf::SpriteRenderer>();
    if (!sprite) {
        world().log().error("Check_color: ball_sprite has no sprite");
        return;
    }
    // Starting from the current sprite means that a selection out of range, or one with no sprite
    // in the list, leaves the ball's sprite as it was.
    ball_color = sprite->sprite;
    const int n = world().settings().get(gf::kSelectedBallColourKey);
    if (n >= 1 && n <= gf::kBallColourCount) {
        const gf::Color* colour = element(ballColors, n - 1, world(), "Check_color: ballColors");
        if (auto* t = live(trail, world(), "Check_color: trail"); t && colour)
            t->startColor = *colour;
        if (const std::string* s = element(ballsprite, n - 1, world(), "Check_color: ballsprite"))
            ball_color = *s;
        if (auto* p = live(particalcolor, world(), "Check_color: particalcolor"); p && colour)
            p->startColor = *colour;
    }
    sprite->sprite = ball_color;
}

void shop_manager::Check_colorStickes() {
    auto* temp = live(tempsticke, world(), "Check_colorStickes: tempsticke");
    auto* paddle = Stickessprite.get<gf::SpriteRenderer>();
    if (!temp || !paddle) {
        if (!paddle) world().log().error("Check_colorStickes: Stickessprite has no sprite");
        return;
    }
    // tempsticke takes the paddle's sprite first, so when no skin applies the copy back at the end
    // leaves the paddle unchanged.
    temp->sprite = paddle->sprite;
    const int n = world().settings().get(gf::kSelectedPaddleSkinKey);
    if (n >= 1 && n <= gf::kPaddleSkinCount)
        if (const std::string* s =
                element(brickessprite, n - 1, world(), "Check_colorStickes: brickessprite"))
            temp->sprite = *s;
    paddle->sprite = temp->sprite;
}

void shop_manager::selectpenal() {
    showMarks(selectedimage, gf::kBallColourCount, gf::kSelectedBallColourKey, world(),
              "selectpenal");
}

void shop_manager::selectedpedalll() {
    showMarks(Pedalselectedimg, gf::kPaddleSkinCount, gf::kSelectedPaddleSkinKey, world(),
              "selectedpedalll");
}

// Locks are only hidden here: an item whose key does not hold 1 keeps the lock state it already
// had.
void shop_manager::SetButton() {
    gf::Settings& s = world().settings();
    for (auto rows : {ballColourRows(), paddleSkinRows()})
        for (const ShopRow& row : rows)
            if (s.get(row.key) == 1)
                if (gf::Obj lock = overlay(row.overlay, "SetButton")) lock.setActive(false);
}

void shop_manager::backButton() {
    if (auto* label = live(invaild_purchese, world(), "backButton: invaild_purchese"))
        label->text.clear();
}

const gf::MethodTable& shop_manager::methods() const {
    using S = shop_manager;
    // The table holds member pointers and no object, so one copy, built on the first call, serves
    // every instance.
    static const gf::MethodTable table{
        {"OnButton", &S::OnButton},
        {"OnButtonStickes", &S::OnButtonStickes},
        {"setbuttonclick", &S::setbuttonclick},
        {"setpeddalclick", &S::setpeddalclick},
        {"Check_color", &S::Check_color},
        {"Check_colorStickes", &S::Check_colorStickes},
        {"selectpenal", &S::selectpenal},
        {"selectedpedalll", &S::selectedpedalll},
        {"SetButton", &S::SetButton},
        {"backButton", &S::backButton},
    };
    return table;
}

void shop_manager::visitFields(gf::FieldVisitor& v) {
    visitRef(v, "Point_text", Point_text);
    v.field("ball_sprite", ball_sprite);
    v.field("ball_color", ball_color);
    // ballColors is scene art with no visitor form; the trail and burst show what it gives.
    visitRef(v, "particalcolor", particalcolor);
    visitRef(v, "invaild_purchese", invaild_purchese);
    v.field("purchasescreen", purchasescreen);
    visitRef(v, "trail", trail);
    v.field("ballsprite", ballsprite);
    v.field("invldpop", invldpop);
    v.field("selectedimage", selectedimage);
    v.field("Stickessprite", Stickessprite);
    visitRef(v, "tempsticke", tempsticke);
    v.field("brickessprite", brickessprite);
    v.field("Pedalselectedimg", Pedalselectedimg);
}

}  // namespace glassfall
