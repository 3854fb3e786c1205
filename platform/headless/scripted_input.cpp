/*
 * Collects scripted touch and key changes between frames until sample() hands them over and clears
 * the one-frame marks. A sample makes at most one touch entry, so a touch pressed and lifted
 * between two frames gives Began first and Ended in the next.
 */
#include "platform/headless/scripted_input.hpp"

namespace gf {

void ScriptedInput::touchDown(Vec2 p) {
    touching_ = true;
    began_ = true;
    ended_ = false;
    position_ = p;
    delta_ = {};
}

void ScriptedInput::touchMove(Vec2 d) {
    if (!touching_) return;
    position_ += d;
    delta_ += d;
}

void ScriptedInput::touchUp() {
    if (!touching_) return;
    touching_ = false;
    ended_ = true;
}

void ScriptedInput::keyDown(Key k) {
    // A repeated down while the key is held is no new press.
    if (!held_[size_t(k)]) downs_[size_t(k)] = true;
    held_[size_t(k)] = true;
}

void ScriptedInput::keyUp(Key k) {
    if (held_[size_t(k)]) ups_[size_t(k)] = true;
    held_[size_t(k)] = false;
}

void ScriptedInput::sample(InputState& s) {
    s.touches.clear();
    if (began_) {
        s.touches.push_back({0, TouchPhase::Began, position_, {}});
        began_ = false;  // an up that came before this frame waits for the next one
    } else if (ended_) {
        s.touches.push_back({0, TouchPhase::Ended, position_, delta_});
        ended_ = false;
    } else if (touching_) {
        bool moved = delta_.x != 0 || delta_.y != 0;
        s.touches.push_back(
            {0, moved ? TouchPhase::Moved : TouchPhase::Stationary, position_, delta_});
    }
    // Movement made before the Began frame is dropped here, but position_ contains it: down at
    // (100, 200) and a move of (5, 0) begin at (105, 200).
    delta_ = {};
    s.held = held_;
    s.pressed = downs_;
    s.released = ups_;
    downs_ = {};
    ups_ = {};
}

}  // namespace gf
