/*
 * Keeps ball handles in a deque whose first entry has the wave index front_, plus a short list of
 * index and ball pairs for stragglers. Trimming the deque raises front_ by the same count, so
 * indices stay valid.
 */
#include "game/play/wave_ball_list.hpp"

#include <algorithm>

#include "platform/core/world.hpp"

namespace glassfall {

void WaveBallList::clear() {
    front_ = 0;
    kept_.clear();
    setAside_.clear();
}

gf::Obj WaveBallList::at(size_t index) const {
    // With front_ at 300, index 305 is kept_[5].
    if (index >= front_) return index - front_ < kept_.size() ? kept_[index - front_] : gf::Obj{};
    for (const auto& [at, ball] : setAside_)
        if (at == index) return ball;
    return {};
}

void WaveBallList::dropGoneBefore(size_t index) {
    bool setAside = false;
    while (front_ < index && !kept_.empty()) {
        const gf::Obj& ball = kept_.front();
        if (ball.alive()) {
            // For index 1000, a live ball at 744 is 256 behind and stops the trimming; one at 743
            // is set aside and the trimming goes on.
            if (index - front_ <= kKeptBehind) break;
            setAside_.emplace_back(front_, ball);
            setAside = true;
        }
        kept_.pop_front();
        ++front_;
    }
    if (setAside || !setAside_.empty())
        std::erase_if(setAside_, [](const auto& entry) { return !entry.second.alive(); });
}

std::vector<gf::Obj> WaveBallList::all() const {
    // Starting with front_ empty handles keeps the later balls at their own indices.
    std::vector<gf::Obj> out(front_);
    for (const auto& [at, ball] : setAside_) out[at] = ball;
    out.insert(out.end(), kept_.begin(), kept_.end());
    return out;
}

void WaveBallList::assign(const std::vector<gf::Obj>& balls) {
    clear();
    kept_.assign(balls.begin(), balls.end());
}

}  // namespace glassfall
