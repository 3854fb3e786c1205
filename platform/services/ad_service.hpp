#pragma once
// The video-ad service: a full-screen video for a named placement, answered once with its result.
#include <functional>
#include <string>

namespace gf {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// The word the debug log uses for a result.
inline const char* resultName(ShowResult r) {
    switch (r) {
        case ShowResult::Finished:
            return "finished";
        case ShowResult::Skipped:
            return "skipped";
        default:
            return "failed";
    }
}

class AdService {
  public:
    virtual ~AdService() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady() const = 0;  // a video can be shown now
    // The callback runs once, on the main thread, when the video is over.
    virtual void show(const std::string& placement, std::function<void(ShowResult)> done) = 0;
};

}  // namespace gf
