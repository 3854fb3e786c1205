#pragma once
// A batch of the game's analytics events as POST /v1/events takes it:
//   {"events": [{"key": "9f2c...", "name": "Score", "time": "2026-12-24T05:20:01.250Z",
//                "value": 1.5, "params": {"Type": "Score", "Value": 12}}, ...]}
// Each event has a key of its own, made by the game when it queued the event, so a batch sent
// again after a lost answer stores nothing twice. Everything is checked before anything is stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gfs {

struct EventLimits {
    size_t maxEvents = 100;       // in one batch
    size_t maxBodyBytes = 65536;  // the whole request
    size_t maxParams = 16;        // in one event
    size_t maxTextBytes = 256;    // a parameter's text
};

struct EventRow {
    std::string key;
    std::string name;
    std::string clientTime;            // as the game wrote it ("" when not given)
    std::optional<std::string> value;  // the value to sum, as decimal text
    std::string params;                // a flat JSON object, as text
};

// The events of a batch, or nothing with `why` set to the one reason it is refused.
std::optional<std::vector<EventRow>> readEventBatch(const nlohmann::json& body,
                                                    const EventLimits& limits, std::string& why);

}  // namespace gfs
