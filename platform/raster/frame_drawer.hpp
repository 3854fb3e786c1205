#pragma once
// Draws one frame of the world: the field (sprites, world text, trails, particle bursts) in one
// pass sorted by sorting layer and order, then every canvas over it in hierarchy order. Draws of
// equal layer and order are grouped by image. What is drawn goes out, in order, to a painter:
// the software rasteriser lays it into a pixel buffer, a GPU front end batches it.
#include <memory>
#include <set>
#include <string>

#include "platform/core/math.hpp"
#include "platform/raster/painter.hpp"
#include "platform/raster/sprite_images.hpp"
#include "platform/render/view_mapping.hpp"

namespace gf {
class World;
class GameObject;
}  // namespace gf

namespace gf::raster {

struct DrawStats {
    int sprites = 0;
    int texts = 0;
    int trails = 0;
    int particles = 0;
    int canvasItems = 0;
    int batches = 0;  // separate draw submissions (quads in one batch count once)
};

class FrameDrawer {
  public:
    // `text` may be null: labels and world text are then left out.
    FrameDrawer(Painter& painter, TextSource* text, SpriteImages::Options spriteOptions);
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    // Draws the world over the whole target (`screen` pixels), bars included. With
    // `worldHidden` (a screen over the game covers every pixel) only the frame is begun: the
    // mapping is made and the painter starts, and nothing of the world is drawn.
    void draw(World& world, Vec2 screen, bool worldHidden = false);
    // After the frame is shown: caches let go of what was not used for a while.
    void endFrame();

    const DrawStats& stats() const { return stats_; }
    const ViewMapping& mapping() const { return mapping_; }
    SpriteImages& sprites() { return sprites_; }
    // The scale the sprite catalogue is drawn at for a picture mapped so.
    static float spriteScale(const ViewMapping& mapping) { return mapping.picture().h / 1920.0f; }
    TextSource* text() { return text_; }
    Painter& painter() { return *painter_; }

  private:
    struct Ribbon;
    struct Item;
    void setClip(IntRect clip);
    void drawField(World& world, Color background, const IntRect& clip);
    void fillBackground(Color background, const IntRect& clip);
    bool coversPicture(const Item& item, const IntRect& clip);
    // Canvases of a negative sorting order are drawn behind the field, into the bars around it;
    // the others over it.
    void drawCanvases(World& world, bool behindField);
    void drawCanvasTree(GameObject& g, float alpha);
    void drawSprite(const Item& item);
    void drawWorldText(const Item& item);
    void drawTrail(const Item& item, double now);
    void drawParticles(const Item& item, double now);
    void drawImage(GameObject& g, float alpha);
    void drawLabel(GameObject& g, float alpha);
    // An image centred at `center` (target pixels, y down), turned by `degrees` clockwise,
    // tinted by `tint`.
    void quad(const DrawImage& tex, Vec2 center, Vec2 size, float degrees, bool flip, Color tint);
    // The named sprite for a w x h box: an unknown name is one error line, a size larger than
    // is kept one debug line.
    DrawImage sprite(const std::string& name, int w, int h);
    Vec2 toTarget(Vec2 bottomLeftPixel) const {
        return {bottomLeftPixel.x, screen_.y - bottomLeftPixel.y};
    }

    Painter* painter_;
    SpriteImages sprites_;
    TextSource* text_;
    std::unique_ptr<Ribbon> ribbon_;
    ViewMapping mapping_;
    Vec2 screen_;
    DrawStats stats_;
    World* world_ = nullptr;  // the world of the frame being drawn
    std::set<std::string, std::less<>> reportedSprites_;
    std::set<std::string, std::less<>> oversized_;
    IntRect clip_;
    static constexpr int kSettleDraws = 10;
    float pendingScale_ = 0;
    int settledDraws_ = 0;
};

}  // namespace gf::raster
