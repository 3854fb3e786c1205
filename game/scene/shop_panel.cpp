/*
 * Builds the shop's screen as a tree of objects and gives shop_manager, PurchaseConfirm and
 * PlainLook the references they work with. Touches reach the logic through operations bound by
 * name: cards and locks call the manager object, while a tab shows one page and hides the other.
 * ScreenParts carries the results between steps, so buildShopPanel and buildLookPreview must run
 * before wireShop, which looks up the manager and the preview there and ties them to the field's
 * ball and paddle. Marks and pop-ups are built once and start inactive, so showing one means
 * switching its object on.
 */
#include "game/scene/shop_panel.hpp"

#include <string>

#include "game/flow/behaviour_refs.hpp"
#include "game/scene/label_mirror.hpp"
#include "game/scene/look_preview.hpp"
#include "game/scene/message_on_show.hpp"
#include "game/scene/scene_values.hpp"
#include "game/scene/shop_values.hpp"
#include "game/scene/ui_parts.hpp"
#include "game/shop/plain_look.hpp"
#include "game/shop/purchase_confirm.hpp"
#include "game/shop/shop_manager.hpp"
#include "game/shop/shop_rows.hpp"
#include "platform/art/shop_art.hpp"
#include "platform/ui/event_system.hpp"

namespace glassfall::scene {
namespace {

// The art library has its own colour type. The channels are copied without scaling, so both types
// must use the same range.
gf::Color toColour(gf::art::Color c) {
    return {c.r, c.g, c.b, c.a};
}

// A picture that never takes a touch: the touch goes to the card or overlay under it.
gf::Obj picture(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
                std::string sprite, gf::Color colour) {
    gf::Obj o = image(w, std::move(name), parent, pos, size, std::move(sprite), colour);
    o.get<gf::Image>()->raycastTarget = false;
    return o;
}

// Gives the object an ObjectSwitch, which is what the "Show" and "Hide" bindings in this panel are
// aimed at. An object that a button has to show or hide must pass through here first.
gf::Obj switchable(gf::World& w, gf::Obj o) {
    w.add<gf::ObjectSwitch>(o);
    return o;
}

// What differs between the ball page and the paddle page, so that one set of builders serves both.
// The last five fields are operation names that the buttons bind as text: the compiler cannot
// check them, so renaming an operation on the manager's components means changing the string here
// too.
struct CardKind {
    const char* prefix;  // object names: "ball_3", "skin_7"
    gf::Vec2 size;       // the card
    gf::Vec2 itemSize;   // the ball or the paddle on it
    float columnPitch;
    int columns;
    const char* buy;          // OnButton or OnButtonStickes
    const char* select;       // setbuttonclick or setpeddalclick
    const char* showMarks;    // selectpenal or selectedpedalll
    const char* ask;          // AskBall or AskSkin: the lock asks before it buys
    const char* choosePlain;  // ChoosePlainBall or ChoosePlainPaddle
};

// The values are matched to the fields by position. Several neighbouring fields are plain strings,
// so two swapped names would still compile and bind the wrong operation.
constexpr CardKind kBallCards{"ball",       kBallCard,        kCardBallSize,    kBallColumnPitch,
                              kBallColumns, "OnButton",       "setbuttonclick", "selectpenal",
                              "AskBall",    "ChoosePlainBall"};
constexpr CardKind kSkinCards{"skin",       kSkinCard,          kCardPaddleSize,  kSkinColumnPitch,
                              kSkinColumns, "OnButtonStickes",  "setpeddalclick", "selectedpedalll",
                              "AskSkin",    "ChoosePlainPaddle"};

// The two parts of a card that change after it is built. buildCard returns them so that
// buildShopPanel can file them in the manager's lists.
struct Card {
    gf::Obj overlay, mark;
};

// Slot 0 of a page is the plain look's card; the items follow in order.
gf::Vec3 cardPos(const CardKind& kind, int slot) {
    const int column = slot % kind.columns, line = slot / kind.columns;
    return {(float(column) - float(kind.columns - 1) / 2) * kind.columnPitch,
            kShopTopRowY - float(line) * kShopRowPitch, 0};
}

// The card's face: its name, the item, and "Owned".
gf::Obj cardFace(gf::World& w, gf::Button& card, const CardKind& kind, const std::string& id,
                 std::string_view name, std::string sprite) {
    // Everything is parented to the button's own object, which is returned so that the caller can
    // lay the lock and the mark over this face.
    gf::Obj o = card.object();
    label(w, id + "_name", o, {0, kCardNameY, 0}, std::string(name), kCardNameFont, kTextColour,
          {kind.size.x - 20, 56});
    picture(w, id + "_item", o, {}, kind.itemSize, std::move(sprite), {});
    // The text is built on each card, whether the item is owned or not. The price strip and the
    // "In use" strip are placed at the same height, kCardStateY, and hide it while they show.
    label(w, id + "_owned", o, {0, kCardStateY, 0}, "Owned", kCardStateFont, kOwnedText,
          {kind.size.x - 20, 56});
    return o;
}

// The selection mark on top of a card: a gold frame, an "In use" strip and a tick.
gf::Obj cardMark(gf::World& w, gf::Obj o, const CardKind& kind, const std::string& id) {
    const gf::Vec2 strip{kind.size.x - 24, kCardStripHeight};
    // An empty parent for the frame, the strip and the tick, so that switching this one object
    // shows or hides all three together.
    gf::Obj mark = rect(w, id + "_selected", o, {}, kind.size);
    // The margin is added twice because the frame grows on both sides: a 244 x 240 ball card gets
    // a 272 x 268 frame, 14 units beyond each edge.
    picture(w, id + "_frame", mark, {}, kind.size + gf::Vec2{2 * kFrameMargin, 2 * kFrameMargin},
            "frame", kSelectGold);
    gf::Obj inUse =
        picture(w, id + "_in_use", mark, {0, kCardStateY, 0}, strip, "panel", kSelectGold);
    gf::Obj inUseText =
        label(w, id + "_in_use_text", inUse, {}, "In use", kCardStateFont, kSelectText, strip);
    inUseText.get<gf::TextLabel>()->bold = true;
    // The badge sits 10 units inside the top-right corner. Positions are centres, so half the
    // badge is taken off as well: on a ball card x = 122 - 28 - 10 = 84 and y = 120 - 28 - 10 =
    // 82.
    picture(w, id + "_tick", mark,
            {kind.size.x / 2 - kBadgeSize / 2 - 10, kind.size.y / 2 - kBadgeSize / 2 - 10, 0},
            {kBadgeSize, kBadgeSize}, "icon_check", kSelectGold);
    // No card is marked at build time; the mark waits for the selection to switch it on.
    mark.setActive(false);
    return mark;
}

// One card: the item with its name and "Owned" row; over it the lock overlay with the price
// (a control that asks, then buys), and on top the selection mark. The card itself selects an
// owned item; while the overlay covers it, the overlay takes its touches.
Card buildCard(gf::World& w, gf::Obj page, const CardKind& kind, const ShopRow& row,
               std::string_view name, std::string sprite, const ControlTargets& t,
               gf::Obj manager) {
    // The id is the prefix for the names of the parts inside the card, which keeps them distinct
    // across both pages.
    const std::string id = std::string(kind.prefix) + "_" + std::to_string(row.number);
    const gf::Vec2 strip{kind.size.x - 24, kCardStripHeight};

    // The row's element counts from 0, but slot 0 belongs to the plain card, so each item moves
    // one slot on: element 0 goes to slot 1.
    gf::Button& card =
        button(w, id, page, cardPos(kind, row.element + 1), kind.size, "panel", kCardColour);
    // The row supplies two different values: the buy operation gets buttonValue, while the select
    // operation gets number. They must not be interchanged. The last two operations concern both
    // kinds of mark, the items' and the plain look's, because a choice here can end the use of the
    // plain look.
    card.bind(t.controller, "button_audio")
        .bind(manager, kind.buy, row.buttonValue)
        .bind(manager, kind.select, row.number)
        .bind(manager, kind.showMarks)
        .bind(manager, "ShowPlainMarks");
    Card c;
    gf::Obj o = cardFace(w, card, kind, id, name, std::move(sprite));
    // The lock is a second button as large as the card and a child of it. It binds the asking
    // operation and not the buying one, so a tap on a locked card does not buy straight away.
    gf::Button& lock = button(w, id + "_lock", o, {}, kind.size, "panel", kLockDim);
    lock.bind(t.controller, "button_audio").bind(manager, kind.ask, row.buttonValue);
    c.overlay = lock.object();
    gf::Obj bar =
        picture(w, id + "_price", c.overlay, {0, kCardStateY, 0}, strip, "panel", kLockStrip);
    picture(w, id + "_lock_icon", bar, {-72, 0, 0}, {kLockIconSize, kLockIconSize}, "icon_lock",
            kTextColour);
    gf::Obj price = label(w, id + "_price_text", bar, {2, 0, 0}, std::to_string(row.price),
                          kPriceFont, kAccentText, {90, kCardStripHeight});
    price.get<gf::TextLabel>()->bold = true;
    picture(w, id + "_price_star", bar, {70, 0, 0}, {kLockIconSize, kLockIconSize}, "star", {});
    // Built after the lock, so that it comes later among the card's children and lies over it.
    c.mark = cardMark(w, o, kind, id);
    return c;
}

// The plain look's card, first on its page: always owned, it chooses the plain look again.
gf::Obj buildPlainCard(gf::World& w, gf::Obj page, const CardKind& kind, std::string_view name,
                       std::string sprite, const ControlTargets& t, gf::Obj manager) {
    const std::string id = std::string(kind.prefix) + "_plain";
    gf::Button& card = button(w, id, page, cardPos(kind, 0), kind.size, "panel", kCardColour);
    // There is no lock and no buy operation here, since the plain look has no price. Both mark
    // operations are still bound, so that the item marks and the plain marks are brought up to
    // date together.
    card.bind(t.controller, "button_audio")
        .bind(manager, kind.choosePlain)
        .bind(manager, kind.showMarks)
        .bind(manager, "ShowPlainMarks");
    return cardMark(w, cardFace(w, card, kind, id, name, std::move(sprite)), kind, id);
}

// Returns the tab's object and hands back its lit picture through the last parameter. The caller
// needs both, because each tab also has to switch the other tab's picture.
gf::Obj buildTab(gf::World& w, gf::Obj shop, std::string name, gf::Vec3 pos, std::string caption,
                 gf::Obj& lit) {
    gf::Button& tab = button(w, name, shop, pos, kTabSize, "button", kTabIdle);
    // The lit look is a second picture of the same size over the idle button, so a tab changes
    // state without recolouring. The caption is added afterwards to stay above it.
    lit = switchable(
        w, picture(w, name + "_lit", tab.object(), {}, kTabSize, "button", kButtonColour));
    label(w, name + "_caption", tab.object(), {}, std::move(caption), kLabelFont, kTextColour,
          kTabSize)
        .get<gf::TextLabel>()
        ->bold = true;
    return tab.object();
}

// Needs s.shopText to be set already, because the balance shown here mirrors that label. It fills
// s.shoptxt and the manager's two pop-up fields.
void buildInvalidPopup(gf::World& w, gf::Obj shop, const ControlTargets& t, ScreenParts& s,
                       shop_manager& m, gf::Obj manager) {
    gf::Obj pop = image(w, "invldpop", shop, {}, kCanvasSize, "panel", kPopupBackdrop);
    switchable(w, pop);
    gf::Obj box = image(w, "invldpop_box", pop, {}, kInvalidBox, "panel", kInvalidBoxColour);
    picture(w, "invldpop_star", box, kInvalidStarPos, {120, 120}, "star", {});
    // The label starts empty; its text is kept in the MessageOnShow component. The manager also
    // receives a reference to this same label below.
    gf::Obj message =
        label(w, "invaild_purchese", box, kInvalidMessagePos, "", kLabelFont, kTextColour);
    message.get<gf::TextLabel>()->bold = true;
    w.add<MessageOnShow>(message).message = "Not enough stars";
    label(w, "invldpop_hint", box, kInvalidHintPos, "Catch stars in play to earn more.",
          kSmallFont - 6, kTextColour, {800, 80});
    // "You have N *": the number follows the shop's balance.
    label(w, "invldpop_have", box, kInvalidBalancePos + gf::Vec3{-90, 0, 0}, "You have", kSmallFont,
          kAccentText, {300, 80});
    s.shoptxt = label(w, "shoptxt", box, kInvalidBalancePos + gf::Vec3{90, 0, 0}, "0", kSmallFont,
                      kAccentText, {100, 80});
    // The mirror takes the header's label as its source, so the manager has one balance text to
    // write through Point_text.
    w.add<LabelMirror>(s.shoptxt).source = refOn<gf::TextLabel>(s.shopText);
    picture(w, "invldpop_have_star", box, kInvalidBalancePos + gf::Vec3{170, 0, 0}, {56, 56},
            "star", {});
    // OK calls the manager's backButton and also hides the pop-up through the ObjectSwitch added
    // above, so that switch must stay on pop.
    captionButton(w, "invldpop_ok", box, kInvalidOkPos, "OK")
        .bind(t.controller, "button_audio")
        .bind(manager, "backButton")
        .bind(pop, "Hide");
    m.invldpop = pop;
    m.invaild_purchese = refOn<gf::TextLabel>(message);
    pop.setActive(false);
}

// "Buy Blush for 20 stars?" with Buy and Cancel, over the shop like the too-few-stars pop-up.
void buildConfirmPopup(gf::World& w, gf::Obj shop, const ControlTargets& t, gf::Obj manager) {
    // PurchaseConfirm lives on the same object as shop_manager. That is why the Buy and Cancel
    // controls below can bind to the manager object.
    auto& confirm = w.add<PurchaseConfirm>(manager);
    confirm.shop = manager;
    // The names are copied in array order, the same arrays that name the cards. Index 0 is "Ruby"
    // in one list and "Candy" in the other, so the order must stay in step with the rows' element
    // values.
    for (std::string_view n : kBallColourNames) confirm.ballNames.emplace_back(n);
    for (std::string_view n : kPaddleSkinNames) confirm.skinNames.emplace_back(n);
    gf::Obj pop = image(w, "buy_confirm", shop, {}, kCanvasSize, "panel", kPopupBackdrop);
    gf::Obj box = image(w, "buy_confirm_box", pop, {}, kConfirmBox, "panel", kInvalidBoxColour);
    picture(w, "buy_confirm_star", box, kConfirmStarPos, {120, 120}, "star", {});
    gf::Obj question = label(w, "buy_confirm_question", box, kConfirmQuestionPos, "", kLabelFont,
                             kTextColour, {kConfirmBox.x - 40, 100});
    question.get<gf::TextLabel>()->bold = true;
    captionButton(w, "buy_confirm_yes", box, kConfirmBuyPos, "Buy")
        .bind(t.controller, "button_audio")
        .bind(manager, "Buy");
    captionButton(w, "buy_confirm_no", box, kConfirmCancelPos, "Cancel")
        .bind(t.controller, "button_audio")
        .bind(manager, "Cancel");
    // PurchaseConfirm gets the pop-up and its question label by reference. The pop-up has no
    // ObjectSwitch, unlike the too-few-stars one, so no button here binds "Show" or "Hide" to it.
    confirm.popup = pop;
    confirm.question = refOn<gf::TextLabel>(question);
    pop.setActive(false);
}

}  // namespace

void buildShopPanel(gf::World& w, gf::Obj shop, const ControlTargets& t, ScreenParts& s) {
    // Created without a parent, so hiding the shop panel does not deactivate the manager along
    // with it.
    gf::Obj manager = w.create("shop_manager");
    auto& m = w.add<shop_manager>(manager);
    s.shopManager = manager;
    // The working copy of the paddle's skin; never drawn.
    gf::Obj temp = w.create("tempsticke", manager);
    auto& tempSprite = w.add<gf::SpriteRenderer>(temp);
    tempSprite.setEnabled(false);
    m.tempsticke = tempSprite.ref<gf::SpriteRenderer>();
    // Art numbers start at 1 but the lists start at 0, so number k lands at index k - 1. Colours
    // and sprites are pushed in the same pass to keep the two lists parallel.
    for (int k = 1; k <= gf::art::kShopBallColours; ++k) {
        m.ballColors.push_back(toColour(gf::art::shopBallColour(k)));
        m.ballsprite.push_back(gf::art::shopBallSprite(k));
    }
    for (int k = 1; k <= gf::art::kShopPaddleSkins; ++k)
        m.brickessprite.push_back(gf::art::paddleSkinSprite(k));

    label(w, "shop_title", shop, kShopTitlePos, "Shop", kTitleFont, kTextColour, kShopTitleSize)
        .get<gf::TextLabel>()
        ->bold = true;
    picture(w, "shop_star", shop, kShopStarPos, kShopStarSize, "star", {});
    // Must come before buildInvalidPopup, which refers to this label. The manager gets its own
    // reference to it a few lines down.
    s.shopText = label(w, "ShopText", shop, kShopBalancePos, "0", kShopBalanceFont, kAccentText,
                       kShopBalanceSize);
    s.shopText.get<gf::TextLabel>()->align = gf::TextLabel::Align::Left;
    s.shopText.get<gf::TextLabel>()->bold = true;
    m.Point_text = refOn<gf::TextLabel>(s.shopText);

    // Two pages behind two tabs: 25 cards in one screen would be too small to read on a phone.
    gf::Obj ballsLit, skinsLit;
    gf::Obj ballsTab = buildTab(w, shop, "tab_balls", kBallsTabPos, "Balls", ballsLit);
    gf::Obj skinsTab = buildTab(w, shop, "tab_paddles", kPaddlesTabPos, "Paddles", skinsLit);
    gf::Obj balls = switchable(w, rect(w, "shop_balls_page", shop, {}, kCanvasSize));
    gf::Obj skins = switchable(w, rect(w, "shop_paddles_page", shop, {}, kCanvasSize));
    // Each tuple reads: the tab, the page to show, the page to hide, the picture to light, the
    // picture to dim. The second one swaps the pairs. Both states are set outright rather than
    // toggled, so tapping the open tab again changes nothing.
    for (auto [tab, show, hide, on, off] : {std::tuple{ballsTab, balls, skins, ballsLit, skinsLit},
                                            std::tuple{skinsTab, skins, balls, skinsLit, ballsLit}})
        tab.get<gf::Button>()
            ->bind(t.controller, "button_audio")
            .bind(show, "Show")
            .bind(hide, "Hide")
            .bind(on, "Show")
            .bind(off, "Hide");

    // Only the marks are filled in here. The ball, the paddle and their plain appearance are added
    // by wireShop, once the field is at hand.
    auto& plain = w.add<PlainLook>(manager);
    plain.ballMark = buildPlainCard(w, balls, kBallCards, kPlainBallName, "circle", t, manager);
    plain.paddleMark = buildPlainCard(w, skins, kSkinCards, kPlainPaddleName, "bar", t, manager);
    // Sized in advance because overlays are stored by index and not appended. Both pages share
    // this one list, so the overlay values of all rows must be distinct and below kShopItemCount.
    m.purchasescreen.resize(kShopItemCount);
    for (const ShopRow& row : ballColourRows()) {
        // The name is looked up by element, which starts at 0, and the sprite by number. The array
        // access is unchecked, so a new row also needs a new name.
        Card c = buildCard(w, balls, kBallCards, row, kBallColourNames[size_t(row.element)],
                           gf::art::shopBallSprite(row.number), t, manager);
        m.purchasescreen[size_t(row.overlay)] = c.overlay;
        // Marks are appended, unlike the overlays, so their index follows the order of the rows.
        // Balls and paddles have separate lists.
        m.selectedimage.push_back(c.mark);
    }
    for (const ShopRow& row : paddleSkinRows()) {
        Card c = buildCard(w, skins, kSkinCards, row, kPaddleSkinNames[size_t(row.element)],
                           gf::art::paddleSkinSprite(row.number), t, manager);
        m.purchasescreen[size_t(row.overlay)] = c.overlay;
        m.Pedalselectedimg.push_back(c.mark);
    }
    // The shop opens on the balls: their page and lit picture stay active while the paddles' are
    // switched off. This has to match in both lines, or the lit tab would not belong to the page
    // on show.
    skins.setActive(false);
    skinsLit.setActive(false);

    label(w, "shop_hint", shop, kShopHintPos,
          "Tap a locked item to buy it, an owned one to use it.", kShopHintFont, kTextColour,
          {1040, 70});
    captionButton(w, "shop_back", shop, kShopBackPos, "Back")
        .bind(t.controller, "button_audio")
        .bind(manager, "backButton")
        .bind(t.controller, "textshow")  // the menu's balance shows what the shop left
        .bind(t.controller, "shop_back");
    // The pop-ups come last, so that they follow the pages, the header and the back control among
    // the panel's children and lie over them.
    buildInvalidPopup(w, shop, t, s, m, manager);
    buildConfirmPopup(w, shop, t, manager);
}

// Adds to whatever the two buttons already do. An object without a Button component is skipped
// silently. The manager passed in is the one that buildShopPanel stored in s.shopManager.
void bindShopControls(gf::Obj manager, gf::Obj shopButton, gf::Obj playButton) {
    if (auto* b = shopButton.get<gf::Button>())
        for (const char* op : {"SetButton", "selectpenal", "selectedpedalll", "ShowPlainMarks",
                               "Check_color", "Check_colorStickes"})
            b->bind(manager, op);
    if (auto* b = playButton.get<gf::Button>())
        b->bind(manager, "Check_color").bind(manager, "Check_colorStickes");
}

// Starts with the same "circle" and "bar" sprites as the plain cards. The preview has nothing to
// follow until wireShop sets its ball and paddle.
void buildLookPreview(gf::World& w, gf::Obj menu, ScreenParts& s) {
    s.lookPreview = rect(w, "look_preview", menu, kPreviewPos, {400, 200});
    auto& preview = w.add<LookPreview>(s.lookPreview);
    preview.ballImage = refOn<gf::Image>(picture(w, "look_preview_ball", s.lookPreview,
                                                 kPreviewBallPos, kPreviewBallSize, "circle", {}));
    preview.paddleImage = refOn<gf::Image>(picture(
        w, "look_preview_paddle", s.lookPreview, kPreviewPaddlePos, kPreviewPaddleSize, "bar", {}));
}

// Has to run while the field still wears the look it was built with, because the plain look is
// read from it below. If a chosen skin were applied first, that skin would be remembered as the
// plain one.
void wireShop(const ScreenParts& s, const FieldParts& field) {
    // Handled before the manager is looked up, so the preview is still connected when the early
    // return below is taken.
    if (auto* preview = s.lookPreview.get<LookPreview>()) {
        preview->ball = refOn<gf::SpriteRenderer>(field.ball);
        preview->paddle = refOn<gf::SpriteRenderer>(field.stick);
    }
    auto* m = s.shopManager.get<shop_manager>();
    if (!m) return;
    m->ball_sprite = field.ball;
    m->trail = refOn<gf::TrailRenderer>(field.ball);
    // The burst's particle system is expected on the ball's first child, so another child placed
    // before it would break this link and the plain burst colour below.
    m->particalcolor = refOn<gf::ParticleSystem>(field.ball.child(0));
    m->Stickessprite = field.stick;
    // The plain look is the one the field was built with.
    if (auto* plain = s.shopManager.get<PlainLook>()) {
        plain->ball = field.ball;
        plain->stick = field.stick;
        // Each part of the look is copied only if its component exists; otherwise the PlainLook
        // field keeps its initial value.
        if (auto* sprite = field.ball.get<gf::SpriteRenderer>())
            plain->plainBallSprite = sprite->sprite;
        if (auto* trail = field.ball.get<gf::TrailRenderer>())
            plain->plainTrail = trail->startColor;
        if (auto* burst = field.ball.child(0).get<gf::ParticleSystem>())
            plain->plainBurst = burst->startColor;
        if (auto* sprite = field.stick.get<gf::SpriteRenderer>())
            plain->plainPaddleSprite = sprite->sprite;
    }
}

}  // namespace glassfall::scene
