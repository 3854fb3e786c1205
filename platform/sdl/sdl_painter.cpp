#include "platform/sdl/sdl_painter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/raster_format.hpp"

namespace gf::sdl {

namespace {

constexpr float kPi = 3.14159265f;

SDL_Color toSdl(Color c) {
    return {raster::toByte(c.r), raster::toByte(c.g), raster::toByte(c.b), raster::toByte(c.a)};
}

}  // namespace

// Tinted quads of one texture waiting to go out as one submission.
struct SdlPainter::Batch {
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

SdlPainter::SdlPainter(SDL_Renderer* renderer, bool batch)
    : renderer_(renderer), batch_(batch), pending_(std::make_unique<Batch>()) {
    SDL_RendererInfo info;
    fixedFunction_ = SDL_GetRendererInfo(renderer, &info) == 0 &&
                     std::strcmp(info.name, "opengl") == 0 &&
                     !SDL_GetHintBoolean(SDL_HINT_RENDER_OPENGL_SHADERS, SDL_TRUE);
}

SdlPainter::~SdlPainter() {
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
}

SDL_Texture* SdlPainter::textureOf(const raster::DrawImage& img) {
    if (!img) return nullptr;
    if (auto it = textures_.find(img.id); it != textures_.end()) {
        if (it->second.pixels.lock() == img.pixels) return it->second.texture;
        SDL_DestroyTexture(it->second.texture);  // the id names another picture now
        textures_.erase(it);
    }
    const raster::Pixels& px = *img.pixels;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, kRasterFormat, SDL_TEXTUREACCESS_STATIC, px.w, px.h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, px.argb.data(), px.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    textures_[img.id] = {img.pixels, t};
    return t;
}

void SdlPainter::beginFrame(int, int) {
    submissions_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlPainter::setClip(raster::IntRect clip) {
    flush();
    SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlPainter::fill(raster::FRect rect, Color color) {
    flush();
    const SDL_Color c = toSdl(color);
    if (c.a == 0) return;
    // On the GPU everything blends (an opaque colour blends to itself): one blend state fewer
    // for the driver to prepare before the first frame.
    SDL_SetRenderDrawBlendMode(renderer_,
                               c.a == 255 && !batch_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(renderer_, &r);
    ++submissions_;
}

void SdlPainter::image(const raster::DrawImage& img, Vec2 center, Vec2 size, float degrees,
                       bool flip, Color tint) {
    const SDL_Color c = toSdl(tint);
    SDL_Texture* tex = c.a ? textureOf(img) : nullptr;
    if (!tex) return;
    if (!batch_) {
        SDL_SetTextureBlendMode(
            tex, img.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_FRect dst{center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
        const float turn = std::fmod(degrees, 360.0f);
        if (std::abs(turn) < 0.01f && !flip)
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        else
            SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, turn, nullptr,
                              flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        ++submissions_;
        return;
    }
    Batch& b = *pending_;
    if (b.texture != tex) {
        flush();
        b.texture = tex;
    }
    const float rad = degrees * kDegToRad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const Vec2 hx = Vec2{cs, sn} * (size.x / 2), hy = Vec2{-sn, cs} * (size.y / 2);
    const float u0 = flip ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const int k = int(b.vertices.size());
    b.vertices.push_back({{center.x - hx.x - hy.x, center.y - hx.y - hy.y}, c, {u0, 0}});
    b.vertices.push_back({{center.x + hx.x - hy.x, center.y + hx.y - hy.y}, c, {u1, 0}});
    b.vertices.push_back({{center.x + hx.x + hy.x, center.y + hx.y + hy.y}, c, {u1, 1}});
    b.vertices.push_back({{center.x - hx.x + hy.x, center.y - hx.y + hy.y}, c, {u0, 1}});
    b.indices.insert(b.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
}

void SdlPainter::imagePart(const raster::DrawImage& img, raster::IntRect src, raster::FRect dst,
                           Color tint) {
    flush();
    const SDL_Color c = toSdl(tint);
    SDL_Texture* tex = c.a ? textureOf(img) : nullptr;
    if (!tex) return;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_Rect s{src.x, src.y, src.w, src.h};
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    SDL_RenderCopyF(renderer_, tex, &s, &d);
    ++submissions_;
}

void SdlPainter::radial(const raster::DrawImage& img, raster::FRect dst, float fraction,
                        Color tint) {
    flush();
    const SDL_Color c = toSdl(tint);
    SDL_Texture* tex = c.a ? textureOf(img) : nullptr;
    if (!tex || fraction <= 0) return;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    // Clockwise from the top, as a fan of triangles over the rectangle.
    Batch& b = *pending_;
    b.texture = tex;
    auto vertexAt = [&](float u, float v) {
        b.vertices.push_back({{dst.x + u * dst.w, dst.y + v * dst.h}, c, {u, v}});
    };
    const float f = std::min(fraction, 1.0f);
    vertexAt(0.5f, 0.5f);
    const int steps = std::max(2, int(std::ceil(f * 64)));
    for (int i = 0; i <= steps; ++i) {
        float a = f * 2 * kPi * float(i) / float(steps);
        float dx = std::sin(a), dy = -std::cos(a);
        float k = 0.5f / std::max(std::abs(dx), std::abs(dy));  // out to the rectangle
        vertexAt(0.5f + dx * k, 0.5f + dy * k);
        if (i > 0) {
            int n = int(b.vertices.size());
            b.indices.insert(b.indices.end(), {0, n - 2, n - 1});
        }
    }
    flush();
}

void SdlPainter::triangles(const raster::ColorVertex* vertices, int vertexCount, const int* indices,
                           int indexCount) {
    flush();
    Batch& b = *pending_;
    for (int i = 0; i < vertexCount; ++i) {
        const raster::ColorVertex& v = vertices[i];
        b.vertices.push_back({{v.x, v.y}, {v.r, v.g, v.b, v.a}, {0, 0}});
    }
    b.indices.assign(indices, indices + indexCount);
    // Untextured triangles blend by the renderer's draw mode, which an opaque fill leaves at
    // "none": a trail's fade needs the blend.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    flush();
}

void SdlPainter::flush() {
    Batch& b = *pending_;
    if (!b.indices.empty()) {
        if (b.texture) {
            SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(b.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(b.texture, 255);
        }
        SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(), int(b.vertices.size()),
                           b.indices.data(), int(b.indices.size()));
        ++submissions_;
    }
    b.texture = nullptr;
    b.vertices.clear();
    b.indices.clear();
}

void SdlPainter::finish() {
    flush();
    // SDL's OpenGL renderer without shaders turns texturing off when it makes a texture (at
    // once, not in its queue of draws) but goes on believing it is on if the last draw it sent
    // was textured: every textured draw after it would come out as a flat quad until an
    // untextured one came by. Each frame's queue ends with an untextured triangle of no area and
    // no colour, so that the next starts believing what is so.
    if (fixedFunction_) {
        const SDL_Vertex none[3] = {};
        SDL_RenderGeometry(renderer_, nullptr, none, 3, nullptr, 0);
    }
}

void SdlPainter::endFrame() {
    std::erase_if(textures_, [](auto& kv) {
        if (!kv.second.pixels.expired()) return false;
        SDL_DestroyTexture(kv.second.texture);
        return true;
    });
}

}  // namespace gf::sdl
