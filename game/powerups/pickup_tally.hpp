#pragma once
// Pickups counted by power-up tag, for a run that wants them (the autoplay summary). The run
// provides one to the world; without one nothing is counted.
#include <map>
#include <string>

namespace glassfall {

struct PickupTally {
    std::map<std::string, int> byTag;
};

}  // namespace glassfall
