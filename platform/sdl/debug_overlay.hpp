#pragma once
// The debug overlay (F3): frame and drawing times, object, body and collider counts, what was
// drawn, and the physics shapes over the field (green solid, yellow triggers).
#include <string>
#include <vector>

namespace gf {
class World;
}

namespace gf::sdl {

class ScreenDrawer;

struct FrameFigures {
    double frameMs = 0;  // wall time between shown frames, averaged
    double stepMs = 0;   // simulation time per frame
    double drawMs = 0;   // building the picture
    int stepsLastFrame = 0;
};

class DebugOverlay {
  public:
    bool visible() const { return visible_; }
    void toggle() { visible_ = !visible_; }
    void draw(World& world, ScreenDrawer& drawer, const FrameFigures& figures,
              const std::string& rendererName);

  private:
    bool visible_ = false;
};

}  // namespace gf::sdl
