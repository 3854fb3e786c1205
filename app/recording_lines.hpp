#pragma once
// What a recording made with --record starts from and how it must end, as scenario lines: the
// replay begins where the recorded game began and checks that it ended where the recorded game
// ended.
#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

// "seed N", the stored settings the game began with, the video and network services, and the
// screen's size.
std::vector<std::string> recordingSetup(gf::World& world, const Options& options);

// "screen W H": the screen's size in whole pixels, as a recording writes it at its start and
// again where the window was resized or the phone turned.
std::string screenLine(gf::Vec2 screen);

// "expect" lines for the frame count, score, best, stars, the ball, paddle and ring, and the
// state of the game's controller, as they are now.
std::vector<std::string> recordingChecks(gf::World& world);

}  // namespace glassfall
