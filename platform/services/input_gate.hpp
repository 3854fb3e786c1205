#pragma once
// Keeps input from the game while a service screen (a video, the leaderboard) covers it. The
// source is still sampled, so nothing queued leaks through afterwards; touches that end or are
// cancelled still reach the game, so that no finger stays down under the screen.
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/input.hpp"

namespace gf {

class InputGate final : public InputSource {
  public:
    InputGate(std::shared_ptr<InputSource> inner, std::function<bool()> closed)
        : inner_(std::move(inner)), closed_(std::move(closed)) {}

    void sample(InputState& state) override {
        if (inner_) inner_->sample(state);
        if (!closed_ || !closed_()) return;
        std::erase_if(state.touches, [](const Touch& t) {
            return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
        state.pressed = {};
        state.released = {};
        state.held = {};
    }

  private:
    std::shared_ptr<InputSource> inner_;
    std::function<bool()> closed_;
};

}  // namespace gf
