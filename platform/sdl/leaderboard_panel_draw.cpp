// The leaderboard panel: the ten best players, the player's own best (also from further down),
// an empty state, and the back control.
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

}  // namespace

void ServiceScreens::drawBoard(ScreenDrawer& drawer) {
    ServicePainter p(drawer);
    const BoardView& view = board_->screen();
    p.fillScreen(look::kDim);
    p.sprite("panel", {0, 0}, {1000, 1780}, look::kPanel);
    p.sprite("icon_leaderboard", {-390, 760}, {110, 110}, look::kAccent);
    p.text("Leaderboard", {50, 760}, 96, look::kText, true);

    if (view.top.empty()) {
        p.text("No scores yet", {0, 150}, 72, look::kText, true);
        p.text("Finish a game to post your best.", {0, 40}, 44, look::kFaint);
    } else {
        const float headY = kRowsTop + 90;
        p.text("#", {kRankX, headY}, 38, look::kFaint, false, Align::Left);
        p.text("Player", {kPlayerX, headY}, 38, look::kFaint, false, Align::Left);
        p.text("Score", {kScoreX, headY}, 38, look::kFaint, false, Align::Right);
        p.text("Date", {kDateX, headY}, 38, look::kFaint, false, Align::Right);
        float y = kRowsTop;
        for (const BoardRow& r : view.top) {
            row(p, r, y);
            y -= kRowStep;
        }
        if (view.own && view.own->rank > int(view.top.size())) {
            p.text("...", {0, y + 20}, kRowFont, look::kFaint);
            row(p, *view.own, y - 60);
        }
    }
    p.text("Signed in as " + board_->player(), {0, -640}, 40, look::kFaint);
    p.sprite("button", kBackAt, kBackSize, look::kButton);
    p.text("Back", kBackAt, 64, look::kText, true);
}

}  // namespace gf::sdl
