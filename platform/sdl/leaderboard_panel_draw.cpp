// The leaderboard panel: the ten best players, the player's own best (also from further down),
// an empty state, and the back control. With the score server, a "Global" tab beside "This
// device" shows its board: the top 10 with their "verified" marks, the rows around the player's
// own, and how many of the player's games wait to be sent.
#include <string>

#include "platform/sdl/screen_drawer.hpp"
#include "platform/sdl/service_painter.hpp"
#include "platform/sdl/service_screens.hpp"

namespace gf::sdl {
namespace {

constexpr float kRowsTop = 520;  // canvas units, the first row's centre
constexpr float kRowStep = 92;
constexpr float kRowFont = 50;
constexpr float kRankX = -430, kPlayerX = -330, kScoreX = 200, kDateX = 440;
constexpr float kTabsShift = -70;  // the table moves down under the tabs

void row(ServicePainter& p, const BoardRow& r, float y) {
    Color c = r.own ? look::kAccent : look::kText;
    if (r.own)
        p.fillRect({0, y}, {920, kRowStep - 8},
                   {look::kButton.r, look::kButton.g, look::kButton.b, 0.55f});
    p.text(std::to_string(r.rank), {kRankX, y}, kRowFont, c, r.own, Align::Left);
    p.text(r.player, {kPlayerX, y}, kRowFont, c, r.own, Align::Left);
    p.text(std::to_string(r.score), {kScoreX, y}, kRowFont, c, true, Align::Right);
    p.text(r.date, {kDateX, y}, kRowFont * 0.7f, r.own ? look::kAccent : look::kFaint, false,
           Align::Right);
}

// The head and the rows; `below` are the rows shown after a gap (the player's own, further down).
void table(ServicePainter& p, const std::vector<BoardRow>& top, const std::vector<BoardRow>& below,
           float shift, const char* lastColumn) {
    const float headY = kRowsTop + shift + 90;
    p.text("#", {kRankX, headY}, 38, look::kFaint, false, Align::Left);
    p.text("Player", {kPlayerX, headY}, 38, look::kFaint, false, Align::Left);
    p.text("Score", {kScoreX, headY}, 38, look::kFaint, false, Align::Right);
    p.text(lastColumn, {kDateX, headY}, 38, look::kFaint, false, Align::Right);
    float y = kRowsTop + shift;
    for (const BoardRow& r : top) {
        row(p, r, y);
        y -= kRowStep;
    }
    if (below.empty()) return;
    p.text("...", {0, y + 20}, kRowFont, look::kFaint);
    y -= 60;
    for (const BoardRow& r : below) {
        row(p, r, y);
        y -= kRowStep * 0.8f;
    }
}

void tab(ServicePainter& p, const char* label, Vec2 at, Vec2 size, bool on) {
    p.sprite("button", at, size, on ? look::kButton : look::kDim);
    p.text(label, at, 46, on ? look::kText : look::kFaint, on);
}

}  // namespace

void ServiceScreens::drawGlobal(ScreenDrawer& drawer, const GlobalBoardView& view) {
    ServicePainter p(drawer);
    if (view.top.empty()) {
        p.text("No verified scores yet", {0, 150}, 64, look::kText, true);
        p.text("Finish a game to post it.", {0, 40}, 44, look::kFaint);
    } else {
        // The player's own rows come after the top 10 when they are further down.
        std::vector<BoardRow> below;
        if (!view.around.empty() && view.around.back().rank > int(view.top.size()))
            for (const BoardRow& r : view.around)
                if (r.rank > int(view.top.size())) below.push_back(r);
        table(p, view.top, below, kTabsShift, "");
    }
    p.text("waiting to send: " + std::to_string(view.waiting), {0, -570}, 40, look::kFaint);
}

void ServiceScreens::drawBoard(ScreenDrawer& drawer) {
    ServicePainter p(drawer);
    const BoardView& view = board_->screen();
    p.fillScreen(look::kDim);
    p.sprite("panel", {0, 0}, {1000, 1780}, look::kPanel);
    p.sprite("icon_leaderboard", {-390, 760}, {110, 110}, look::kAccent);
    p.text("Leaderboard", {50, 760}, 96, look::kText, true);

    float shift = 0;
    if (global_) {
        shift = kTabsShift;
        tab(p, "Global", kGlobalTabAt, kTabSize, globalTab_);
        tab(p, "This device", kDeviceTabAt, kTabSize, !globalTab_);
        if (globalTab_) {
            GlobalBoardView g = global_();
            if (g.reachable) {
                drawGlobal(drawer, g);
                p.text("Signed in as " + board_->player(), {0, -640}, 40, look::kFaint);
                p.sprite("button", kBackAt, kBackSize, look::kButton);
                p.text("Back", kBackAt, 64, look::kText, true);
                return;
            }
            // Out of reach: one line says so, and the device's board is shown below it.
            p.text("The global board cannot be reached.", {0, kRowsTop + shift + 132}, 36,
                   look::kFaint);
            p.text("waiting to send: " + std::to_string(g.waiting), {0, -570}, 40, look::kFaint);
        }
    }

    if (view.top.empty()) {
        p.text("No scores yet", {0, 150}, 72, look::kText, true);
        p.text("Finish a game to post your best.", {0, 40}, 44, look::kFaint);
    } else {
        std::vector<BoardRow> below;
        if (view.own && view.own->rank > int(view.top.size())) below.push_back(*view.own);
        table(p, view.top, below, shift, "Date");
    }
    p.text("Signed in as " + board_->player(), {0, -640}, 40, look::kFaint);
    p.sprite("button", kBackAt, kBackSize, look::kButton);
    p.text("Back", kBackAt, 64, look::kText, true);
}

}  // namespace gf::sdl
