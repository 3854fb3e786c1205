#pragma once
// Input from a script: one touch that goes down, moves and comes up, and keys. Each change is
// seen by the next sampled frame, as a real device's events would be.
#include <array>

#include "platform/core/input.hpp"

namespace gf {

class ScriptedInput final : public InputSource {
  public:
    void touchDown(Vec2 pixel);
    void touchMove(Vec2 deltaPixels);  // added to the movement of the next frame
    void touchUp();
    bool touching() const { return touching_; }
    Vec2 touchPosition() const { return position_; }

    void keyDown(Key k);
    void keyUp(Key k);

    void sample(InputState& state) override;

  private:
    bool touching_ = false;
    bool began_ = false;
    bool ended_ = false;
    Vec2 position_;
    Vec2 delta_;
    std::array<bool, size_t(Key::Count)> held_{};
    std::array<bool, size_t(Key::Count)> downs_{};
    std::array<bool, size_t(Key::Count)> ups_{};
};

}  // namespace gf
