#pragma once
// The HTTP API, /v1/... (docs/server.md). Every answer is JSON; every refusal is a 4xx with one
// sentence in "error" saying what was wrong, and nothing is stored for it.
#include <httplib.h>

#include "server/board_store.hpp"
#include "server/event_batch.hpp"
#include "server/input_log.hpp"
#include "server/metrics.hpp"

namespace gfs {

struct ApiSettings {
    InputLogLimits logLimits;
    size_t maxBodyBytes = (size_t(1) << 20) + 65536;
    int maxJsonDepth = 8;
    int64_t maxTop = 100;
    int64_t maxAround = 10;
    double maxWaitSeconds = 30;  // a submission may wait this long for its verdict
    EventLimits events;
    int64_t maxEventsPerMinute = 600;
};

void installRoutes(httplib::Server& server, BoardStore& store, Metrics& metrics,
                   const ApiSettings& settings);

}  // namespace gfs
