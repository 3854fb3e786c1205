#pragma once
// What a frame is made of, as the frame drawer hands it out in drawing order: clip changes,
// plain fills, images placed and tinted, parts of images, radial fills and coloured triangles.
// The software rasteriser (PixelPainter) lays each one straight into a pixel buffer; a GPU front
// end batches them into its own draw calls. Coordinates are target pixels, y down.
#include <cstdint>
#include <string>

#include "platform/core/math.hpp"
#include "platform/raster/draw_image.hpp"
#include "platform/raster/pixel_triangles.hpp"

namespace gf::raster {

class Painter {
  public:
    virtual ~Painter() = default;
    // The frame starts on a target of this size; nothing drawn before is kept in the caches'
    // counts.
    virtual void beginFrame(int w, int h) = 0;
    // Everything drawn from here on stays inside `clip`.
    virtual void setClip(IntRect clip) = 0;
    // The rectangle in the colour: replaced when opaque, blended "over" otherwise.
    virtual void fill(FRect rect, Color color) = 0;
    // The image stretched over `size` about `center`, turned clockwise by `degrees`, mirrored
    // left-right with `flip`, multiplied by `tint`.
    virtual void image(const DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
                       Color tint) = 0;
    // The `src` part of the image over `dst`, multiplied by `tint`.
    virtual void imagePart(const DrawImage& img, IntRect src, FRect dst, Color tint) = 0;
    // The image over `dst`, shown clockwise from the top over `fraction` of a full turn.
    virtual void radial(const DrawImage& img, FRect dst, float fraction, Color tint) = 0;
    // Untextured triangles, three indices each, coloured per corner and blended "over".
    virtual void triangles(const ColorVertex* vertices, int vertexCount, const int* indices,
                           int indexCount) = 0;
    // The frame is complete (a GPU front end sends what it still holds).
    virtual void finish() {}
    // After the frame is shown: caches let go of what was not used for a while.
    virtual void endFrame() {}
    // Separate submissions so far in this frame (quads in one batch count once).
    virtual int submissions() const = 0;
};

// Text as pictures: white ink on clear, tinted when drawn. A front end with a font provides it.
class TextSource {
  public:
    virtual ~TextSource() = default;
    // The text at `pixelSize` (em height in pixels); none for empty text or without a font.
    virtual DrawImage text(const std::string& s, int pixelSize, bool bold) = 0;
    virtual void endFrame() {}
    virtual size_t size() const { return 0; }
};

// Colour channels as bytes, rounded.
inline uint8_t toByte(float v) {
    return uint8_t((v <= 0 ? 0.0f : v >= 1 ? 1.0f : v) * 255.0f + 0.5f);
}

}  // namespace gf::raster
