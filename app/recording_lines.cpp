#include "app/recording_lines.hpp"

#include "platform/headless/world_paths.hpp"

namespace glassfall {

std::vector<std::string> recordingSetup(gf::World& world, const Options& o) {
    std::vector<std::string> lines{"seed " + std::to_string(o.seed)};
    for (const auto& [key, value] : world.settings().all())
        lines.push_back("setting " + key + " " + std::to_string(value));
    lines.push_back(std::string("ads ") + (o.ads == "ready" ? "ready" : "none"));
    lines.push_back(std::string("network ") + (o.offline ? "off" : "on"));
    // The scene is fitted to the screen's shape (a phone's 9:20 differs from 9:16): the replay
    // starts on a screen of the same size.
    const gf::Vec2 screen = world.screenSize();
    if (screen.x >= 1 && screen.y >= 1) lines.push_back(screenLine(screen));
    return lines;
}

std::string screenLine(gf::Vec2 screen) {
    return "screen " + std::to_string(long(screen.x)) + " " + std::to_string(long(screen.y));
}

std::vector<std::string> recordingChecks(gf::World& world) {
    // Exact where the game counts; positions within a thousandth of a unit, which a replay of
    // the same frames matches to the last bit but a game that went differently does not.
    struct Check {
        const char* path;
        bool exact;
    };
    static const Check kChecks[] = {
        {"world.frame", true},
        {"world.screen", true},  // the screen it ended on: every turn was replayed
        {"Game_manager.score", true},
        {"Game_manager.gameplay", true},
        {"Game_manager.gamestarted", true},
        {"Game_manager.ballNumber", true},
        {"scoreCount._scoreCount", true},
        {"Ball_velocity.gameStart", true},
        {"setting.HighScore", true},
        {"setting.Point", true},
        {"object.ball.position", false},
        {"object.ball.Rigidbody2D.velocity", false},
        {"object.stick.position", false},
        {"Rotation_circle.horizRotate", false},
    };
    gf::PathContext ctx{world};
    std::vector<std::string> lines;
    for (const Check& c : kChecks) {
        std::string why;
        auto value = gf::readPath(ctx, c.path, why);
        if (!value || value->is_null()) continue;  // not in this game (a ball already gone)
        std::string op = c.exact || !(value->is_number() || value->is_object()) ? "==" : "~=";
        lines.push_back("expect " + std::string(c.path) + " " + op + " " + value->dump());
    }
    return lines;
}

}  // namespace glassfall
