#include "platform/sdl/input_queue.hpp"

#include <algorithm>

namespace gf::sdl {

void InputQueue::cancelAll() {
    queue_.clear();
    cancel_ = true;
}

int InputQueue::freeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(touches_.begin(), touches_.end(),
                                [id](const Tracked& t) { return t.touch.fingerId == id; });
        if (!used) return id;
    }
}

bool InputQueue::apply(const RawInput& e, InputState& state) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Tracked& t) { return t.pointer == e.pointer; });
    const size_t k = size_t(e.key);
    switch (e.kind) {
        case RawInput::Kind::Down: {
            // Down again after going up this frame: next frame. Down twice: nothing new.
            if (it != touches_.end()) return !it->upThisFrame;
            touches_.push_back(
                {e.pointer, Touch{freeFingerId(), TouchPhase::Began, e.position, {}}});
            return true;
        }
        case RawInput::Kind::Move:
            if (it == touches_.end() || it->upThisFrame) return it == touches_.end();
            // A touch goes down where it went down and moves from the next frame on; a
            // recording (a touch down, then drags) holds the same frames.
            if (it->touch.phase == TouchPhase::Began) return false;
            it->touch.deltaPosition += e.position - it->touch.position;
            it->touch.position = e.position;
            return true;
        case RawInput::Kind::Up:
            if (it == touches_.end()) return true;
            if (it->touch.phase == TouchPhase::Began || it->upThisFrame) return false;
            // It lifts standing still, in a frame after the one it last moved in: a lift
            // somewhere else is a move this frame and the lift the next.
            if (it->touch.deltaPosition.x != 0 || it->touch.deltaPosition.y != 0) return false;
            if (e.position.x != it->touch.position.x || e.position.y != it->touch.position.y) {
                it->touch.deltaPosition = e.position - it->touch.position;
                it->touch.position = e.position;
                return false;
            }
            it->upThisFrame = true;
            return true;
        case RawInput::Kind::KeyDown:
            if (state.pressed[k] || state.released[k]) return false;
            if (state.held[k]) return true;  // a key repeat
            state.held[k] = state.pressed[k] = true;
            return true;
        case RawInput::Kind::KeyUp:
            if (state.pressed[k]) return false;
            if (!state.held[k]) return true;
            state.held[k] = false;
            state.released[k] = true;
            return true;
    }
    return true;
}

void InputQueue::sample(InputState& state) {
    // What ended last frame is gone; what stays down starts the frame standing still.
    std::erase_if(touches_, [](const Tracked& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (Tracked& t : touches_) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
        t.upThisFrame = false;
    }
    state.pressed.fill(false);
    state.released.fill(false);

    if (cancel_) {
        cancel_ = false;
        for (Tracked& t : touches_) t.touch.phase = TouchPhase::Canceled;
        for (size_t k = 0; k < state.held.size(); ++k)
            if (state.held[k]) state.released[k] = true, state.held[k] = false;
    } else {
        while (!queue_.empty() && apply(queue_.front(), state)) queue_.pop_front();
        for (Tracked& t : touches_) {
            if (t.touch.phase == TouchPhase::Began) continue;
            if (t.upThisFrame)
                t.touch.phase = TouchPhase::Ended;
            else if (t.touch.deltaPosition.x != 0 || t.touch.deltaPosition.y != 0)
                t.touch.phase = TouchPhase::Moved;
        }
    }

    state.touches.clear();
    for (const Tracked& t : touches_) {
        state.touches.push_back(t.touch);
        if (!state.multiTouch) break;
    }
}

}  // namespace gf::sdl
