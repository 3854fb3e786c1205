#pragma once
// Draws one frame of the world: the field (sprites, world text, trails, particle bursts) in one
// pass sorted by sorting layer and order, then every canvas over it in hierarchy order. Draws of
// equal layer and order are grouped by texture; the OpenGL renderer sends each group as one
// batch of tinted quads, the software renderer copies sprite by sprite with a colour tint.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/view_mapping.hpp"
#include "platform/sdl/pixel_blend.hpp"
#include "platform/sdl/sprite_textures.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/tint_cache.hpp"
#include "platform/sdl/turned_copies.hpp"

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Surface;

namespace gf {
class World;
class GameObject;
}  // namespace gf

namespace gf::sdl {

enum class RendererKind { Software, OpenGL };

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
    FrameDrawer(SDL_Renderer* renderer, RendererKind kind, SpriteTextures::Options spriteOptions);
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    // The software renderer's target surface, when the drawer may write its pixels itself
    // (faster blending); asked once per frame.
    void setDirectTarget(std::function<SDL_Surface*()> target) {
        directTarget_ = std::move(target);
    }

    // Clears the target (`screen` pixels) and draws the world into it. Does not present.
    void draw(World& world, Vec2 screen);
    // After the frame is shown: caches let go of what was not used for a while.
    void endFrame();

    const DrawStats& stats() const { return stats_; }
    const ViewMapping& mapping() const { return mapping_; }
    TextCache& text() { return text_; }
    SpriteTextures& sprites() { return sprites_; }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    struct Batch;
    struct Item;
    void drawField(World& world, Color background, const SDL_Rect& clip);
    void fillBackground(Color background, const SDL_Rect& clip);
    bool coversPicture(const Item& item, const SDL_Rect& clip);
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
    // A textured quad centred at `center` (target pixels, y down), turned by `degrees`
    // clockwise, tinted by `tint`.
    void quad(const DrawTexture& tex, Vec2 center, Vec2 size, float degrees, bool flip, Color tint);
    void flush();
    // The texture to copy in software: tinted, and with its blend set for this tint.
    DrawTexture softwareTinted(const DrawTexture& tex, Color tint);
    void softwareCopy(const DrawTexture& tex, const SDL_Rect* src, const SDL_FRect& dst);
    DrawTexture spriteFor(World& world, const std::string& name, int w, int h);
    Vec2 toTarget(Vec2 bottomLeftPixel) const {
        return {bottomLeftPixel.x, screen_.y - bottomLeftPixel.y};
    }

    SDL_Renderer* renderer_;
    RendererKind kind_;
    SpriteTextures sprites_;
    TextCache text_;
    TintCache tints_;
    TurnedCopies turns_;
    std::unique_ptr<Batch> batch_;
    ViewMapping mapping_;
    Vec2 screen_;
    DrawStats stats_;
    std::set<std::string, std::less<>> reportedSprites_;
    std::function<SDL_Surface*()> directTarget_;
    PixelTarget target_;
    IntRect clip_;
    static constexpr int kSettleDraws = 10;
    float pendingScale_ = 0;
    int settledDraws_ = 0;
};

}  // namespace gf::sdl
