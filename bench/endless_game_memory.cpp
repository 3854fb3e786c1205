// One game that never ends, played for a day of game time, and the process's resident memory at
// every simulated hour. The bot plays (it turns the ring, so the wave balls' circuit runs as in
// a real game), and the game is kept going: the controller's floor, which would lose the ball,
// is switched off, and a ball that drops under the paddle is put back on it and thrown up again.
// So the wave, its list of balls and its counters are never reset by a restart.
//
//     build/bench/endless_game_memory [--hours N] [--seed N]
//
// The last line gives the growth from hour 1 to the last hour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/autoplay_bot.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/scene/install_game.hpp"
#include "platform/core/resident_memory.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace {

// The floor off, and a ball under the paddle back on it, going up.
void keepTheGameGoing() {
    auto* gm = glassfall::Game_manager::instance.get();
    if (!gm) return;
    if (auto* floor = gm->object().find<gf::BoxCollider2D>(); floor && floor->enabled())
        floor->setEnabled(false);
    gf::Obj ball = gm->ball, stick = gm->stick;
    if (!ball.alive() || !stick.alive()) return;
    const gf::Vec3 paddle = stick.position();
    if (ball.position().y > paddle.y - 0.3f) return;
    ball.setPosition({paddle.x, paddle.y + 0.3f, 0});
    if (auto* rb = ball.find<gf::Rigidbody2D>()) rb->setVelocity({0, 3});
}

}  // namespace

int main(int argc, char** argv) {
    int hours = 24;
    uint64_t seed = 1;
    for (int a = 1; a + 1 < argc; a += 2) {
        if (std::strcmp(argv[a], "--hours") == 0) hours = std::max(1, std::atoi(argv[a + 1]));
        if (std::strcmp(argv[a], "--seed") == 0) seed = std::strtoull(argv[a + 1], nullptr, 10);
    }
    gf::HeadlessRuntime rt(seed);
    rt.ads().ready = false;
    gf::World& w = rt.world();
    glassfall::installGame(w, glassfall::GameSetup{});
    auto bot = std::make_shared<glassfall::AutoplayBot>(w, rt.inputSource(), seed);
    w.setInputSource(bot);
    if (!w.loadSceneNow("main")) return 1;

    const long long perHour = std::llround(3600.0 / double(gf::kFrameDt));
    std::vector<double> byHour;
    for (long long f = 1; f <= perHour * hours; ++f) {
        rt.frame();
        keepTheGameGoing();
        rt.audio().clear();
        w.log().clear();
        if (f % perHour != 0) continue;
        byHour.push_back(gf::residentMegabytes());
        auto* spawner = glassfall::ball_instatiate_upper::instance.get();
        std::printf("hour %zu: resident %.2f MB, games %d, wave balls made %zu, objects %zu\n",
                    byHour.size(), byHour.back(), bot->stats().gamesStarted,
                    spawner ? spawner->clone_list.size() : size_t(0), w.objectCount());
        std::fflush(stdout);
    }
    if (byHour.size() >= 2)
        std::printf("endless game: resident memory grew %.2f MB from hour 1 to hour %zu\n",
                    byHour.back() - byHour.front(), byHour.size());
    return 0;
}
