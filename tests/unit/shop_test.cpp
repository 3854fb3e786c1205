// The shop's 25 items on a small fixture: every row of the price list buys its own item only,
// at its price, and a second press selects it; the choice survives a restart of the program on
// the real scene and the real store.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/saved_keys.hpp"
#include "game/scene/install_game.hpp"
#include "game/shop/shop_manager.hpp"
#include "game/shop/shop_rows.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/storage/sqlite_settings.hpp"
#include "tests/unit/probe.hpp"

namespace {

using glassfall::shop_manager;
using glassfall::ShopRow;

// The shop as the players' price list states it: kind, button value, key, price, overlay.
struct Item {
    // Picks which handler a press goes to and which key holds the choice: OnButton with "30" for a
    // ball colour, OnButtonStickes with "S30" for a paddle skin.
    bool ball;
    // Ten times the item's number within its own kind, so 140 is ball colour 14, found at element
    // 13 of the colour and sprite lists.
    int buttonValue;
    // The setting that turns to 1 once the item is owned. Its number is the button value plus 20:
    // button 150 goes with Bool170.
    const char* key;
    int price;
    // Index into purchasescreen, which both kinds share: balls take 0 to 14, and paddle skin k
    // takes 14 + k, so skin 4 has 18.
    int overlay;
};
// Order matters: TheCodeHoldsThePriceList compares by position, with the ball rows first and the
// paddle rows after them.
const Item kItems[] = {
    {true, 10, "Bool30", 20, 0},       {true, 20, "Bool40", 20, 1},
    {true, 30, "Bool50", 20, 2},       {true, 40, "Bool60", 20, 3},
    {true, 50, "Bool70", 20, 4},       {true, 60, "Bool80", 20, 5},
    {true, 70, "Bool90", 20, 6},       {true, 80, "Bool100", 20, 7},
    {true, 90, "Bool110", 20, 8},      {true, 100, "Bool120", 20, 9},
    {true, 110, "Bool130", 20, 10},    {true, 120, "Bool140", 20, 11},
    {true, 130, "Bool150", 20, 12},    {true, 140, "Bool160", 20, 13},
    {true, 150, "Bool170", 20, 14},    {false, 10, "Sticke30", 30, 15},
    {false, 20, "Sticke40", 30, 16},   {false, 30, "Sticke50", 30, 17},
    {false, 40, "Sticke60", 30, 18},   {false, 50, "Sticke70", 30, 19},
    {false, 60, "Sticke80", 30, 20},   {false, 70, "Sticke90", 30, 21},
    {false, 80, "Sticke100", 30, 22},  {false, 90, "Sticke110", 30, 23},
    {false, 100, "Sticke120", 30, 24},
};

// Counts the captured lines of level Error; each comparison adds 0 or 1.
size_t errors(const gf::Log& log) {
    size_t n = 0;
    for (const auto& line : log.lines()) n += line.level == gf::Log::Level::Error;
    return n;
}

// A ball, a paddle and the shop's lists, and nothing else.
struct ShopFixture : gftest::Fixture {
    gf::Obj ball, paddle, pop;
    shop_manager* shop = nullptr;
    ShopFixture() {
        load([this](gf::World& w) {
            ball = w.create("ball");
            w.add<gf::SpriteRenderer>(ball).sprite = "circle";
            auto& trail = w.add<gf::TrailRenderer>(ball);
            gf::Obj burst = w.create("burst", ball);
            auto& particles = w.add<gf::ParticleSystem>(burst);
            paddle = w.create("paddle");
            w.add<gf::SpriteRenderer>(paddle).sprite = "bar";
            gf::Obj m = w.create("shop");
            shop = &w.add<shop_manager>(m);
            shop->ball_sprite = ball;
            shop->trail = trail.ref<gf::TrailRenderer>();
            shop->particalcolor = particles.ref<gf::ParticleSystem>();
            shop->Stickessprite = paddle;
            shop->tempsticke =
                w.add<gf::SpriteRenderer>(w.create("temp")).ref<gf::SpriteRenderer>();
            auto& label = w.add<gf::TextLabel>(w.create("points"));
            shop->Point_text = label.ref<gf::TextLabel>();
            pop = w.create("pop");
            // Starts hidden, so a pop-up raised during a valid purchase shows up as an active
            // object in the test.
            pop.setActive(false);
            shop->invldpop = pop;
            // One lock for each item, in overlay order, as a purchase hides its lock by that
            // index.
            for (int i = 0; i < glassfall::kShopItemCount; ++i)
                shop->purchasescreen.push_back(w.create("lock" + std::to_string(i)));
            for (int k = 1; k <= 15; ++k) {
                // A different red for each k (colour 3 gets 0.2), so a press that picks a
                // neighbouring element fails the colour comparison.
                shop->ballColors.push_back({k / 15.0f, 0, 0, 1});
                shop->ballsprite.push_back("ball_" + std::to_string(k));
                shop->selectedimage.push_back(w.create("ball_mark" + std::to_string(k)));
            }
            for (int k = 1; k <= 10; ++k) {
                shop->brickessprite.push_back("skin_" + std::to_string(k));
                shop->Pedalselectedimg.push_back(w.create("skin_mark" + std::to_string(k)));
            }
        });
        // The shop's references and lists are all filled inside load, before this first frame
        // runs.
        frames(1);
    }
    gf::Settings& settings() { return world.settings(); }
    std::string ballSprite() { return ball.get<gf::SpriteRenderer>()->sprite; }
    std::string paddleSprite() { return paddle.get<gf::SpriteRenderer>()->sprite; }
};

TEST(ShopRows, TheCodeHoldsThePriceList) {
    std::vector<ShopRow> rows;
    for (auto list : {glassfall::ballColourRows(), glassfall::paddleSkinRows()})
        rows.insert(rows.end(), list.begin(), list.end());
    // Must stop the test on a mismatch, because the loop below indexes kItems by the position in
    // rows and a longer list would read past its end.
    ASSERT_EQ(rows.size(), std::size(kItems));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(kItems[i].key);
        const int k = kItems[i].buttonValue / 10;
        EXPECT_EQ(rows[i].buttonValue, kItems[i].buttonValue);
        EXPECT_EQ(rows[i].key, kItems[i].key);
        EXPECT_EQ(rows[i].price, kItems[i].price);
        EXPECT_EQ(rows[i].overlay, kItems[i].overlay);
        // The number counts from 1 and the element from 0: button 70 gives number 7 and element 6.
        EXPECT_EQ(rows[i].number, k);
        EXPECT_EQ(rows[i].element, k - 1);
    }
}

TEST(ShopRows, EachItemIsBoughtAtItsPriceAloneAndSelectedByASecondPress) {
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.key);
        // A new fixture for each item, so purchases, points and hidden locks of the previous item
        // can't satisfy or spoil the checks of this one.
        ShopFixture f;
        const char* buy = item.ball ? "OnButton" : "OnButtonStickes";
        const char* selection = item.ball ? "30" : "S30";
        const int k = item.buttonValue / 10;
        // Exactly the price: the balance must end at 0, so a charge that is too low leaves points
        // over, and one that is too high can't be paid.
        f.settings().set(gf::kPointKey, item.price);

        ASSERT_TRUE(f.shop->call(buy, item.buttonValue));
        EXPECT_EQ(f.settings().get(item.key), 1);
        EXPECT_EQ(f.settings().get(gf::kPointKey), 0);
        EXPECT_EQ(f.settings().get(selection), 0) << "a purchase does not select";
        EXPECT_EQ(f.ballSprite(), "circle");
        EXPECT_EQ(f.paddleSprite(), "bar");
        EXPECT_FALSE(f.pop.activeSelf());
        for (const Item& other : kItems) {
            // Compares addresses, not contents, to leave out just the row under test; the other 24
            // must stay unowned and locked.
            if (&other == &item) continue;
            EXPECT_EQ(f.settings().get(other.key), 0) << other.key;
            EXPECT_TRUE(f.shop->purchasescreen[size_t(other.overlay)].activeSelf()) << other.key;
        }
        EXPECT_FALSE(f.shop->purchasescreen[size_t(item.overlay)].activeSelf());

        // With the price in hand again, a second press selects at no cost and dresses at once.
        f.settings().set(gf::kPointKey, item.price);
        // The points matter here although nothing is charged: with a balance of 0 the choice would
        // be saved but the new look would not appear yet, as the restart test shows for a paddle
        // skin.
        ASSERT_TRUE(f.shop->call(buy, item.buttonValue));
        EXPECT_EQ(f.settings().get(selection), k);
        EXPECT_EQ(f.settings().get(gf::kPointKey), item.price);
        if (item.ball) {
            EXPECT_EQ(f.ballSprite(), "ball_" + std::to_string(k));
            EXPECT_EQ(f.shop->trail->startColor, f.shop->ballColors[size_t(k - 1)]);
            EXPECT_EQ(f.shop->particalcolor->startColor, f.shop->ballColors[size_t(k - 1)]);
        } else {
            EXPECT_EQ(f.paddleSprite(), "skin_" + std::to_string(k));
            EXPECT_EQ(f.shop->tempsticke->sprite, "skin_" + std::to_string(k));
        }
        // The marks are read only after these two calls, which bring them in line with the saved
        // choices.
        f.shop->selectpenal();
        f.shop->selectedpedalll();
        auto& marks = item.ball ? f.shop->selectedimage : f.shop->Pedalselectedimg;
        // Exactly one mark of the item's kind may be lit: for button 70 that is index 6, and a
        // mark left on from elsewhere fails too.
        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_EQ(marks[i].activeSelf(), int(i) == k - 1) << "mark " << i;
        EXPECT_EQ(errors(f.world.log()), 0);
    }
}

TEST(ShopLists, AListShorterThanTheItemsLogsAndKeepsTheLook) {
    ShopFixture f;
    // Three entries leave only elements 0 to 2, so item 15, which needs element 14, falls outside.
    f.shop->ballColors.resize(3);
    f.shop->ballsprite.resize(3);
    f.shop->purchasescreen.resize(10);
    f.shop->selectedimage.resize(2);
    f.settings().set(gf::kPointKey, 100);
    f.shop->OnButton(150);  // overlay 14 is missing
    // The missing overlay doesn't undo the purchase: the key is set and 100 - 20 leaves 80.
    EXPECT_EQ(f.settings().get("Bool170"), 1);
    EXPECT_EQ(f.settings().get(gf::kPointKey), 80);
    f.shop->setbuttonclick(15);  // colour and sprite 14 are missing
    EXPECT_EQ(f.ballSprite(), "circle");
    f.shop->selectpenal();
    f.shop->SetButton();
    // A lower bound on the total; it doesn't tie an error to a particular call.
    EXPECT_GE(errors(f.world.log()), 4);
}

// The real store on disk: what one run bought and chose is what the next run shows.
TEST(ShopStore, TheChoiceSurvivesARestartOfTheProgram) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(GF_TEST_TMP) / "shop_restart";
    // A store left by an earlier run would already own Bool50, and the first press below would
    // then select instead of buy.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each call opens the same folder anew, so the two runs share nothing but what is on disk.
    // Lines reported by the store are dropped.
    auto open = [&] { return gf::SqliteSettings::open(dir, [](std::string_view) {}); };
    auto find = [](gf::HeadlessRuntime& rt, const char* name) { return rt.world().find(name); };
    {
        // Lives in an inner block so that this runtime is destroyed before the second one opens
        // the folder.
        gf::HeadlessRuntime rt(1, open());
        glassfall::installGame(rt.world(), {});
        ASSERT_TRUE(rt.world().loadSceneNow("main"));
        rt.frames(3);
        // Pays for exactly one ball colour at 20 and one paddle skin at 30.
        rt.world().settings().set(gf::kPointKey, 50);
        auto* shop = find(rt, "shop_manager").get<shop_manager>();
        ASSERT_NE(shop, nullptr);
        shop->OnButton(30);         // buy colour 3: 30 left
        shop->OnButton(30);         // and choose it
        shop->OnButtonStickes(40);  // buy skin 4: 0 left
        shop->OnButtonStickes(40);  // chosen; with 0 points its look waits for the next start
        EXPECT_EQ(find(rt, "stick").get<gf::SpriteRenderer>()->sprite, "bar");
        rt.frames(2);
    }
    gf::HeadlessRuntime rt(1, open());
    // Switched on before the game is installed and the scene loads, so that errors logged while
    // the saved choices are applied reach the final count.
    rt.world().log().setCapturing(true);
    glassfall::installGame(rt.world(), {});
    ASSERT_TRUE(rt.world().loadSceneNow("main"));
    rt.frames(3);
    // The balance is still 0, yet the checks below expect both looks: at a start, the saved choice
    // is shown without needing points.
    EXPECT_EQ(rt.world().settings().get(gf::kPointKey), 0);
    EXPECT_EQ(find(rt, "ball").get<gf::SpriteRenderer>()->sprite, "ball_colour_3");
    EXPECT_EQ(find(rt, "stick").get<gf::SpriteRenderer>()->sprite, "paddle_skin_4");
    EXPECT_FALSE(find(rt, "ball_3_lock").activeSelf());
    EXPECT_FALSE(find(rt, "skin_4_lock").activeSelf());
    // The counter-check: an item never bought keeps its lock, so hiding every lock would not pass.
    EXPECT_TRUE(find(rt, "ball_4_lock").activeSelf());
    EXPECT_TRUE(find(rt, "ball_3_selected").activeSelf());
    EXPECT_TRUE(find(rt, "skin_4_selected").activeSelf());
    EXPECT_EQ(errors(rt.world().log()), 0);
}

}  // namespace
