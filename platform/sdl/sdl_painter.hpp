#pragma once
// A frame's drawing through an SDL renderer: the GPU renderer (`--renderer opengl`) sends each
// run of quads of one image as one batch of tinted triangles; on SDL's own software renderer
// (the render bench's anchor, and a window surface the rasteriser cannot write) each image is
// copied with SDL's colour modulation. Textures are made from an image's pixels the first time
// it is drawn and let go once the image itself is.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/raster/painter.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace gf::sdl {

class SdlPainter final : public raster::Painter {
  public:
    // `batch`: quads go out as batched geometry (GPU renderers); else one copy each.
    SdlPainter(SDL_Renderer* renderer, bool batch);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    void beginFrame(int w, int h) override;
    void setClip(raster::IntRect clip) override;
    void fill(raster::FRect rect, Color color) override;
    void image(const raster::DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
               Color tint) override;
    void imagePart(const raster::DrawImage& img, raster::IntRect src, raster::FRect dst,
                   Color tint) override;
    void radial(const raster::DrawImage& img, raster::FRect dst, float fraction,
                Color tint) override;
    void triangles(const raster::ColorVertex* vertices, int vertexCount, const int* indices,
                   int indexCount) override;
    void finish() override;
    void endFrame() override;
    int submissions() const override { return submissions_; }

  private:
    struct Texture {
        std::weak_ptr<const raster::Pixels> pixels;
        SDL_Texture* texture = nullptr;
    };
    struct Batch;
    SDL_Texture* textureOf(const raster::DrawImage& img);
    void flush();

    SDL_Renderer* renderer_;
    bool batch_;
    bool fixedFunction_ = false;  // SDL's OpenGL renderer drawing without shaders
    int submissions_ = 0;
    std::unordered_map<uint32_t, Texture> textures_;
    std::unique_ptr<Batch> pending_;
};

}  // namespace gf::sdl
