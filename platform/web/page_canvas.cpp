#include "platform/web/page_canvas.hpp"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/raster/pixel_order.hpp"
#include "platform/raster/rgba_frame_copy.hpp"
#include "platform/sdl/raster_format.hpp"

// clang-format off
// Makes the canvas w x h pixels with its context; 1 when it still holds the last picture put
// into it, 0 when that is gone (a new size or context, a size set by anyone else, a lost
// context): then the whole picture has to be put in again.
EM_JS(int, gf_canvas_holds, (int w, int h), {
    const canvas = Module.canvas;
    if (!Module.gfCanvasWatched) {
        // Setting a canvas's width or height (SDL does on a resize) clears it, even to the same
        // value: every such set is noticed.
        Module.gfCanvasWatched = true;
        for (const side of ['width', 'height']) {
            const d = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, side);
            Object.defineProperty(canvas, side, {
                configurable: true,
                get: function () { return d.get.call(this); },
                set: function (v) { Module.gfCanvasHolds = false; d.set.call(this, v); },
            });
        }
        const lost = function () { Module.gfCanvasHolds = false; };
        canvas.addEventListener('contextlost', lost);
        canvas.addEventListener('contextrestored', lost);
    }
    if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
    }
    if (!Module.gfCanvasContext || Module.gfCanvasContext.canvas !== canvas) {
        Module.gfCanvasContext = canvas.getContext('2d', {alpha: false});
        Module.gfCanvasHolds = false;
    }
    return Module.gfCanvasHolds ? 1 : 0;
});

// Puts the picture (RGBA bytes, w x h) into the canvas: all of it when `count` is below 0,
// else only the `count` rectangles at `rects` (x, y, w, h each).
EM_JS(void, gf_canvas_put, (const void* pixels, int w, int h, const int* rects, int count), {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
    const image = new ImageData(bytes, w, h);
    const ctx = Module.gfCanvasContext;
    if (count < 0) {
        ctx.putImageData(image, 0, 0);
    } else {
        for (let i = 0; i < count; i++) {
            const r = (rects >> 2) + 4 * i;
            ctx.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
        }
    }
    Module.gfCanvasHolds = true;
    if (!Module.gfFirstPresentAt) Module.gfFirstPresentAt = performance.now();
});
// clang-format on

namespace gf::web {

static_assert(sizeof(raster::IntRect) == 4 * sizeof(int), "rectangles go to the page as 4 ints");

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

bool PageCanvas::inCanvasOrder() const {
    return raster::kPixelsRgba && surface_ && surface_->pitch == surface_->w * 4;
}

SDL_Renderer* PageCanvas::renderer(Vec2 pixels) {
    release();
    const int w = std::max(1, int(pixels.x)), h = std::max(1, int(pixels.y));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, sdl::kRasterFormat);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Drawn in the canvas's byte order, the picture goes to the canvas as it lies; else a copy
    // in that order is kept.
    rgba_.assign(inCanvasOrder() ? 0 : size_t(w) * size_t(h), 0);
    rgbaHoldsShown_ = false;
    return renderer_;
}

void PageCanvas::present(const std::vector<raster::IntRect>* drawnAgain) {
    if (!surface_) return;
    const int w = surface_->w, h = surface_->h;
    const auto* from = static_cast<const uint32_t*>(surface_->pixels);
    const int pitch = surface_->pitch / 4;
    // The canvas keeps the picture put into it: while it holds the last one, only the parts
    // that changed since are put in (a few per cent of the play screen), looked for only where
    // the frame was drawn again; else all of it.
    const float all = float(w) * float(h);
    auto areaOf = [](const std::vector<raster::IntRect>& rects) {
        float a = 0;
        for (const raster::IntRect& r : rects) a += float(r.w) * float(r.h);
        return a;
    };
    const bool holds = gf_canvas_holds(w, h) != 0;
    if (inCanvasOrder()) {
        // While the canvas holds the last picture, only the parts drawn again go in.
        if (holds && drawnAgain) {
            if (!drawnAgain->empty())
                gf_canvas_put(surface_->pixels, w, h, &drawnAgain->front().x,
                              int(drawnAgain->size()));
            shown_ = {areaOf(*drawnAgain) / all, areaOf(*drawnAgain) / all};
        } else {
            gf_canvas_put(surface_->pixels, w, h, nullptr, -1);
            shown_ = {1.0f, 1.0f};
        }
        return;
    }
    if (holds && rgbaHoldsShown_) {
        raster::copyChangedRgba(from, pitch, rgba_.data(), w, h, changed_, drawnAgain);
        if (!changed_.empty())
            gf_canvas_put(rgba_.data(), w, h, &changed_.front().x, int(changed_.size()));
        shown_ = {drawnAgain ? areaOf(*drawnAgain) / all : 1.0f, areaOf(changed_) / all};
    } else {
        raster::copyRgba(from, pitch, rgba_.data(), w, h);
        gf_canvas_put(rgba_.data(), w, h, nullptr, -1);
        rgbaHoldsShown_ = true;
        shown_ = {1.0f, 1.0f};
    }
}

}  // namespace gf::web
