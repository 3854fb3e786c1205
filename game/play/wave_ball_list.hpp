#pragma once
// The wave's balls in the order they were made, indexed from the wave's first ball, as the
// spawner's release index counts them. A wave that never ends makes some sixty thousand balls an
// hour while a few hundred live, so the list lets go of the balls behind a given index that are
// gone: its front moves on and every index keeps its meaning. A ball still alive far behind
// (wedged somewhere for good) is kept on its own, so that it does not hold the rest.
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "platform/core/handle.hpp"

namespace glassfall {

class WaveBallList {
  public:
    // Balls alive this far behind the index are set aside rather than hold the front.
    static constexpr size_t kKeptBehind = 256;

    // Every ball made in the wave, the ones let go of included.
    size_t size() const { return front_ + kept_.size(); }
    bool empty() const { return size() == 0; }
    void push_back(gf::Obj ball) { kept_.push_back(ball); }
    void clear();
    // The ball at `index`; an empty handle for one that is gone and let go of, or past the end.
    gf::Obj at(size_t index) const;
    // Lets go of the gone balls before `index`.
    void dropGoneBefore(size_t index);
    // Index of the first ball still held in order; handles held in all.
    size_t front() const { return front_; }
    size_t held() const { return kept_.size() + setAside_.size(); }

    // The whole list, gone balls as empty handles (for the state dump), and a list written whole.
    std::vector<gf::Obj> all() const;
    void assign(const std::vector<gf::Obj>& balls);

  private:
    size_t front_ = 0;
    std::deque<gf::Obj> kept_;
    std::vector<std::pair<size_t, gf::Obj>> setAside_;
};

}  // namespace glassfall
