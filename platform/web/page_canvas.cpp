#include "platform/web/page_canvas.hpp"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

// clang-format off
EM_JS(void, gf_canvas_present, (const void* pixels, int w, int h), {
    const canvas = Module.canvas;
    if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
        Module.gfCanvasContext = null;
    }
    if (!Module.gfCanvasContext) Module.gfCanvasContext = canvas.getContext('2d', {alpha: false});
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
    Module.gfCanvasContext.putImageData(new ImageData(bytes, w, h), 0, 0);
    if (!Module.gfFirstPresentAt) Module.gfFirstPresentAt = performance.now();
});
// clang-format on

namespace gf::web {

PageCanvas::~PageCanvas() {
    release();
}

void PageCanvas::release() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

Vec2 PageCanvas::pixelSize(Vec2 cssSize) {
    const double ratio = emscripten_get_device_pixel_ratio();
    return {float(std::lround(cssSize.x * ratio)), float(std::lround(cssSize.y * ratio))};
}

SDL_Renderer* PageCanvas::renderer(Vec2 pixels) {
    release();
    const int w = std::max(1, int(pixels.x)), h = std::max(1, int(pixels.y));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    rgba_.assign(size_t(w) * size_t(h), 0);
    return renderer_;
}

void PageCanvas::present() {
    if (!surface_) return;
    const int w = surface_->w, h = surface_->h;
    // ARGB words to the canvas's red, green, blue, alpha bytes, opaque.
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch));
        uint32_t* out = rgba_.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            out[x] = 0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
        }
    }
    gf_canvas_present(rgba_.data(), w, h);
}

}  // namespace gf::web
