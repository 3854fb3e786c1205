// The game in a browser page: the window game driven by the browser's animation frames, with
// the page's own vibrator, saved progress in IndexedDB (the data folder /data, mounted and
// loaded by shell/page.js before the game starts) and screenshots and recordings as downloads.
// The address's query sets what the desktop's command line would: ?autoplay lets the bot play,
// ?seed=N, ?ads=none, ?offline, and ?server=URL the score server (kept for later visits). With
// ?replay the page plays no game of its own: it replays scenarios handed to it (gf_page_replay),
// recordings made natively or in a page, on the real scene headless with the runner the native
// build uses.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/online_posting.hpp"
#include "app/options.hpp"
#include "app/recording_lines.hpp"
#include "app/scene_scenario.hpp"
#include "app/window_game.hpp"
#include "platform/core/world.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario.hpp"
#include "platform/headless/world_paths.hpp"
#include "platform/raster/pixel_order.hpp"
#include "platform/services/server_address.hpp"
#include "platform/web/page_bridge.hpp"
#include "platform/web/page_canvas.hpp"
#include "platform/web/page_services.hpp"

namespace glassfall {

namespace {

struct Page {
    Options options;
    std::ostringstream recording;
    std::string recordingText;  // once finished
    std::string answer;         // the last value handed to the page's script
    gf::web::PageCanvas canvas;
    // The last passes that drew a picture, for the measuring script: each one's milliseconds in
    // all and in its parts (the game's frames, drawing, showing), and the shares of the
    // picture drawn again and put into the canvas.
    struct Timed {
        float passMs, stepMs, drawMs, presentMs, drawnAgain, put;
    };
    std::vector<Timed> timed = std::vector<Timed>(600);
    size_t passes = 0;
    std::unique_ptr<WindowGame> game;
};

// The one page the browser runs; the script's calls below reach it.
Page& page() {
    static Page p;
    return p;
}

// The score server's address: ?server=URL sets it and keeps it in the data folder with the rest
// of the saved progress, so later visits use it without the query; ?server=off (or empty) puts
// the board back on this device alone.
std::string serverAddress() {
    const std::filesystem::path file = "/data/server-address";
    const std::string asked = gf::web::queryValue("server", "\x01");
    std::string stored;
    std::ifstream(file) >> stored;
    if (asked == "\x01") return gf::serverAddressOk(stored) ? stored : "";
    std::error_code ec;
    if (asked.empty() || asked == "off") {
        std::filesystem::remove(file, ec);
        gf::web::flushStorage();
        return "";
    }
    if (!gf::serverAddressOk(asked)) {
        gf::web::showNote("The score server's address " + asked +
                          " cannot be used: give https://HOST[:PORT] (http:// only to this "
                          "machine).");
        return gf::serverAddressOk(stored) ? stored : "";
    }
    if (asked != stored) {
        std::ofstream(file, std::ios::trunc) << asked << "\n";
        gf::web::flushStorage();
    }
    return asked;
}

Options pageOptions() {
    Options o;
    o.dataDir = "/data";
    o.autoplay = gf::web::queryValue("autoplay", "no") != "no";
    o.offline = gf::web::queryValue("offline", "no") != "no";
    if (gf::web::queryValue("ads") == "none") o.ads = "none";
    const std::string seed = gf::web::queryValue("seed");
    uint64_t n = 0;
    if (!seed.empty() &&
        std::from_chars(seed.data(), seed.data() + seed.size(), n).ec == std::errc{})
        o.seed = n;
    o.leaderboardUrl = serverAddress();
    // The canvas is sized by the page; SDL follows it.
    o.width = 412;
    o.height = 915;
    return o;
}

void frame() {
    Page& p = page();
    const double start = emscripten_get_now();
    const bool going = p.game->pass();
    const double ms = emscripten_get_now() - start;
    const PassFigures& f = p.game->lastPass();
    if (f.steps > 0) {
        const gf::web::PageCanvas::Shown& shown = p.canvas.lastShown();
        p.timed[p.passes++ % p.timed.size()] = {float(ms),        float(f.stepMs),
                                                float(f.drawMs),  float(f.presentMs),
                                                shown.drawnAgain, shown.put};
    }
    if (!going) {
        p.game->finish();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

}  // namespace glassfall

extern "C" {

// The tab was hidden or shown again (visibilitychange).
EMSCRIPTEN_KEEPALIVE void gf_page_hidden(int hidden) {
    auto& p = glassfall::page();
    if (p.game) p.game->setHidden(hidden != 0);
}

// The game so far as a scenario (what --record writes): the recording ends here, with the
// expectations of how the game stands now, and every later call answers the same text.
EMSCRIPTEN_KEEPALIVE const char* gf_page_recording() {
    auto& p = glassfall::page();
    if (p.recordingText.empty() && p.game) {
        p.game->finish();
        p.recordingText = p.recording.str();
    }
    return p.recordingText.c_str();
}

// A scenario path's value as JSON ("Game_manager.score", "object.stick.position"), or null.
EMSCRIPTEN_KEEPALIVE const char* gf_page_read(const char* path) {
    auto& p = glassfall::page();
    p.answer = "null";
    if (!p.game) return p.answer.c_str();
    std::string why;
    gf::PathContext ctx{p.game->world()};
    if (auto value = gf::readPath(ctx, path, why)) p.answer = value->dump();
    return p.answer.c_str();
}

// Writes a scenario path (a test sets up a store this way, as a scenario's `set` does); false,
// with nothing changed, for a path or value the game does not take.
EMSCRIPTEN_KEEPALIVE int gf_page_write(const char* path, const char* json) {
    auto& p = glassfall::page();
    if (!p.game) return 0;
    auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded()) return 0;
    std::string why;
    gf::PathContext ctx{p.game->world()};
    return gf::writePath(ctx, path, value, why) ? 1 : 0;
}

// Replays a scenario (what --record writes, natively or in a page) headless on the real scene,
// as `glassfall --headless --scenario FILE` does, and answers {"status": N, "output": TEXT}:
// status 0 when every step and expectation held, 1 when one did not, 2 for a malformed text.
// Only a page opened with ?replay takes them: the scene's controllers are one of a kind, and a
// replay beside a running game would take them from it.
EMSCRIPTEN_KEEPALIVE const char* gf_page_replay(const char* text) {
    auto& p = glassfall::page();
    nlohmann::json answer;
    if (p.game) {
        answer = {{"status", gf::kScenarioMalformed},
                  {"output", "This page is playing a game: open it with ?replay to replay one."}};
    } else {
        const glassfall::Options o;  // as the native headless run without flags
        gf::HeadlessRuntime rt(o.seed);
        glassfall::prepareSceneRun(rt, o);
        std::ostringstream out, err;
        const int status =
            gf::runScenarioText(rt, text, "recording.scn", glassfall::sceneHooks(rt, o), out, err);
        answer = {{"status", status}, {"output", out.str() + err.str()}};
    }
    p.answer = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return p.answer.c_str();
}

// ?autoplay: the player takes over from the bot (the bot lets go once its finger is up).
EMSCRIPTEN_KEEPALIVE void gf_page_hand_over() {
    auto& p = glassfall::page();
    if (p.game) p.game->handOverAutoplay();
}

// The time the last passes that drew a picture took (up to 600 of them, oldest first), in all
// and in their parts, for tools/web/measure_page.js: {"pass": [ms, ...], "step": [...],
// "draw": [...], "present": [...]}, and the shares of each picture drawn again and put into the
// canvas: "drawnAgain": [0..1, ...], "put": [...].
EMSCRIPTEN_KEEPALIVE const char* gf_page_pass_times() {
    auto& p = glassfall::page();
    const size_t n = std::min(p.passes, p.timed.size());
    nlohmann::json pass = nlohmann::json::array(), step = pass, draw = pass, present = pass,
                   again = pass, put = pass;
    for (size_t i = p.passes - n; i < p.passes; ++i) {
        const auto& t = p.timed[i % p.timed.size()];
        pass.push_back(t.passMs);
        step.push_back(t.stepMs);
        draw.push_back(t.drawMs);
        present.push_back(t.presentMs);
        again.push_back(t.drawnAgain);
        put.push_back(t.put);
    }
    p.answer = nlohmann::json{{"pass", pass},       {"step", step},        {"draw", draw},
                              {"present", present}, {"drawnAgain", again}, {"put", put}}
                   .dump();
    return p.answer.c_str();
}

// Where the picture drawn last lies in the page's memory, for the tests: {address, width,
// height, bytes a row, byte order} of its pixel words (order 1: red, green, blue, alpha bytes;
// 0: ARGB8888 words), or zeros before the first one.
EMSCRIPTEN_KEEPALIVE const int* gf_page_frame() {
    static int where[5];
    const SDL_Surface* s = glassfall::page().canvas.target();
    where[0] = s ? int(reinterpret_cast<intptr_t>(s->pixels)) : 0;
    where[1] = s ? s->w : 0;
    where[2] = s ? s->h : 0;
    where[3] = s ? s->pitch : 0;
    where[4] = gf::raster::kPixelsRgba ? 1 : 0;
    return where;
}

// The leaderboard screen's "Global" tab as it is drawn now, as JSON: whether the screen is up,
// whether the server answered, the top rows and the rows around the player's own (with
// "verified" marks and the player's own row), and the games waiting to send. Null without a
// score server.
EMSCRIPTEN_KEEPALIVE const char* gf_page_global_board() {
    auto& p = glassfall::page();
    p.answer = "null";
    if (!p.game || !p.game->online()) return p.answer.c_str();
    const gf::sdl::GlobalBoardView v = p.game->online()->globalView();
    auto rows = [](const std::vector<gf::BoardRow>& list) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& r : list)
            out.push_back({{"rank", r.rank},
                           {"name", r.player},
                           {"score", r.score},
                           {"verified", r.date == "verified"},
                           {"own", r.own}});
        return out;
    };
    p.answer = nlohmann::json{{"open", p.game->leaderboardOpen()},
                              {"reachable", v.reachable},
                              {"waiting", v.waiting},
                              {"top", rows(v.top)},
                              {"around", rows(v.around)}}
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return p.answer.c_str();
}

// Commits the stored settings now (the page is going away).
EMSCRIPTEN_KEEPALIVE void gf_page_commit() {
    auto& p = glassfall::page();
    if (p.game) p.game->world().settings().commit();
}
}

int main() {
    using namespace glassfall;
    Page& p = page();
    if (gf::web::queryValue("replay", "no") != "no") return 0;  // replays only
    p.options = pageOptions();
    WindowFrontEnd frontEnd;
    frontEnd.escapeQuits = false;
    // Another tab writes the store: this one plays on a copy (shell/storage.js said so).
    if (gf::web::storeShared()) frontEnd.access = DataDirAccess::memoryOnly;
    frontEnd.settings = [](std::unique_ptr<gf::Settings> inner) -> std::unique_ptr<gf::Settings> {
        return std::make_unique<gf::web::FlushedSettings>(std::move(inner));
    };
    frontEnd.vibrator = [](gf::World& world) -> std::shared_ptr<gf::Vibrator> {
        return std::make_shared<gf::web::PageVibrator>(world.log());
    };
    frontEnd.screenshots = [](gf::World& world) { return gf::web::downloadedScreenshots(world); };
    frontEnd.recording = &p.recording;
    frontEnd.report = [](std::string_view line) { gf::web::showNote(line); };
    frontEnd.pixels = [](gf::Vec2 css) { return gf::web::PageCanvas::pixelSize(css); };
    frontEnd.renderer = [&p](gf::Vec2 pixels) { return p.canvas.renderer(pixels); };
    frontEnd.target = [&p] { return p.canvas.target(); };
    frontEnd.present = [&p](const std::vector<gf::raster::IntRect>* drawnAgain) {
        p.canvas.present(drawnAgain);
    };
    int status = 0;
    p.game = WindowGame::open(p.options, p.options.dataDir, std::move(frontEnd), status);
    if (!p.game) return status;
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
