/*
 * Checks drawn sprites by their pixels, with no window and no stored pictures to compare with. The
 * first test pins how an Image keeps its bytes and blends, which the contact sheet below depends
 * on. The catalogue tests then go over its entries for names, sizes, soft edges and grey tints,
 * while the circle and ring tests measure shapes against geometry. The last test writes the whole
 * catalogue into one picture for a person to look at and checks only that the file is there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/art/image.hpp"
#include "platform/art/sprites.hpp"

using namespace gf::art;

namespace {

int alphaAt(const Image& img, int x, int y) {
    return pixelAt(img, x, y).a;
}

// The three groups share no pixel and leave none out, so they add up to the size of the picture.
struct AlphaCounts {
    int opaque = 0, clear = 0, partial = 0;
};
AlphaCounts countAlpha(const Image& img) {
    AlphaCounts c;
    for (uint32_t p : img.rgba) {
        const int a = unpackRgba(p).a;
        if (a == 255)
            ++c.opaque;
        else if (a == 0)
            ++c.clear;
        else
            ++c.partial;
    }
    return c;
}

// Lays every sprite on a dark grid, shrunk to its cell, as a PAM for a look by eye.
void writeContactSheet(const std::filesystem::path& file) {
    const auto& cat = spriteCatalog();
    const int cell = 200, cols = 8;
    // Rounds up, so a last row that is partly filled still gets its space: 33 sprites in 8 columns
    // need 5 rows.
    const int rows = static_cast<int>((cat.size() + cols - 1) / cols);
    Image sheet = makeImage(cell * cols, cell * rows);
    fill(sheet, rgb8(52, 58, 80));
    for (size_t i = 0; i < cat.size(); ++i) {
        const Image img = cat[i].draw(cat[i].w, cat[i].h);
        // The longer side must fit in 184 of the cell's 200 pixels, which leaves a margin of at
        // least 8 all round. A side of 368 gives 0.5; the cap at 1 keeps small sprites at their
        // own size.
        const float k = std::min(1.0f, (cell - 16.0f) / std::max(img.w, img.h));
        const int w = static_cast<int>(img.w * k), h = static_cast<int>(img.h * k);
        const int ox = static_cast<int>(i % cols) * cell + (cell - w) / 2;
        const int oy = static_cast<int>(i / cols) * cell + (cell - h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Takes the nearest source pixel. w and h were rounded down, so x / k and y / k
                // stay inside the source picture.
                const Rgba8 s = pixelAt(img, static_cast<int>(x / k), static_cast<int>(y / k));
                // Blended rather than copied, so the sheet's colour shows through clear and soft
                // parts.
                blendPixel(sheet, ox + x, oy + y, toColor(s), 1.0f);
            }
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // A PAM file is this text header followed by the raw samples. Four bytes a pixel in RGBA order
    // is just how the picture lies in memory, so it can be written in one go.
    out << "P7\nWIDTH " << sheet.w << "\nHEIGHT " << sheet.h
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    out.write(reinterpret_cast<const char*>(sheet.rgba.data()),
              static_cast<std::streamsize>(sheet.rgba.size() * 4));
}

}  // namespace

TEST(Image, StoresBytesAsRgbaAndBlendsWithStraightAlpha) {
    Image img = makeImage(2, 1);
    setPixel(img, 0, 0, {10, 20, 30, 40});
    uint8_t bytes[4];
    // Copies the bytes out instead of comparing the whole number, because the order in memory is
    // what counts and the number's value would depend on the machine's byte order.
    std::memcpy(bytes, &img.rgba[0], 4);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 30);
    EXPECT_EQ(bytes[3], 40);

    // Half a white pixel over a clear one stays white: colour is not darkened by its alpha.
    blendPixel(img, 1, 0, grey(1.0f), 0.5f);
    const Rgba8 p = pixelAt(img, 1, 0);
    EXPECT_EQ(p.r, 255);
    // Half of 255 is 127.5, so rounding may give 127 or 128.
    EXPECT_NEAR(p.a, 128, 1);

    // Writes and reads outside the picture are ignored.
    setPixel(img, 2, 0, {1, 2, 3, 4});
    // With a width of 2, x = 2 is just past the last pixel and x = -1 just before the first, the
    // two places where a missing bounds check would write outside the buffer.
    blendPixel(img, -1, 0, grey(1.0f), 1.0f);
    EXPECT_EQ(pixelAt(img, 5, 5).a, 0);
}

TEST(SpriteCatalog, HoldsEveryNameOnce) {
    std::set<std::string> names;
    // insert answers false in second for a name already in the set, so a duplicate fails here
    // under its own name.
    for (const auto& s : spriteCatalog()) EXPECT_TRUE(names.insert(s.name).second) << s.name;
    // The names the catalogue must hold, matched letter for letter with their odd spellings and
    // capitals. It may hold more than these.
    for (const char* n : {"circle",
                          "circle_flat",
                          "glow",
                          "bar",
                          "ring_segment",
                          "star",
                          "panel",
                          "button",
                          "glass",
                          "bar_fill",
                          "bullet",
                          "particle",
                          "icon_smallBricks",
                          "icon_BricksBig",
                          "icon_SmallBall",
                          "icon_Bigball",
                          "icon_speedInc",
                          "icon_speeddic",
                          "icon_double",
                          "icon_Bullatepower",
                          "icon_DoubleBall",
                          "icon_GlassBig",
                          "icon_GlassSmall",
                          "icon_play",
                          "icon_settings",
                          "icon_shop",
                          "icon_leaderboard",
                          "icon_sound_on",
                          "icon_sound_off",
                          "icon_pause",
                          "icon_home",
                          "icon_restart",
                          "icon_video",
                          "icon_close",
                          "bg_main"})
        EXPECT_TRUE(names.count(n)) << n;
    // An unknown name is no error: the lookup gives nullptr and the drawing an empty picture.
    EXPECT_EQ(findSprite("no_such_sprite"), nullptr);
    EXPECT_TRUE(renderSprite("no_such_sprite").rgba.empty());
}

TEST(SpriteCatalog, EverySpriteDrawsAtItsSize) {
    for (const auto& s : spriteCatalog()) {
        SCOPED_TRACE(s.name);
        const Image img = s.draw(s.w, s.h);
        // These stop the test at once, because the pixel checks below mean little for a picture of
        // the wrong size.
        ASSERT_EQ(img.w, s.w);
        ASSERT_EQ(img.h, s.h);
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(s.w) * s.h);
        const AlphaCounts a = countAlpha(img);
        EXPECT_GT(a.opaque, 0);
        // Backgrounds and the square panel cover their whole picture; every other sprite has a
        // clear, soft edge.
        if (s.name != "bg_main" && s.name != "panel_square" && !s.name.starts_with("backdrop_")) {
            EXPECT_GT(a.clear, 0);
            EXPECT_GT(a.partial, 0) << "edges should be anti-aliased";
        }
        if (s.tintable) {
            for (uint32_t p : img.rgba) {
                const Rgba8 c = unpackRgba(p);
                // The colour of a wholly clear pixel can't be seen, so it may be anything.
                if (c.a == 0) continue;
                ASSERT_TRUE(c.r == c.g && c.g == c.b) << "a tintable sprite must be grey";
            }
        }
        // Odd and tiny sizes must stay inside the picture (checked by the sanitizer build).
        for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {33, 19}}) {
            // A sprite may come back smaller than asked for, but not larger, and its buffer must
            // match the size it reports.
            const Image small = s.draw(w, h);
            EXPECT_EQ(small.rgba.size(), static_cast<size_t>(small.w) * small.h);
            EXPECT_LE(small.w, w);
            EXPECT_LE(small.h, h);
        }
    }
}

TEST(CircleSprite, IsRoundAndAntiAliased) {
    for (const char* name : {"circle", "circle_flat"}) {
        SCOPED_TRACE(name);
        const Image img = renderSprite(name);
        const int n = img.w;
        double area = 0.0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int a = alphaAt(img, x, y);
                // Mirrored left to right, top to bottom and across the diagonal, the picture must
                // stay the same. One step of alpha is allowed for rounding.
                ASSERT_NEAR(a, alphaAt(img, n - 1 - x, y), 1);
                ASSERT_NEAR(a, alphaAt(img, x, n - 1 - y), 1);
                ASSERT_NEAR(a, alphaAt(img, y, x), 1);
                // Alpha serves as the share of the pixel that is covered, so edge pixels add their
                // fraction to the area.
                area += a / 255.0;
            }
        EXPECT_EQ(alphaAt(img, n / 2, n / 2), 255);
        EXPECT_EQ(alphaAt(img, 0, 0), 0);
        // A circle this wide has an outline of about three times n, so more than n soft pixels is
        // an easy mark for a smooth edge and out of reach for a hard one.
        EXPECT_GT(countAlpha(img).partial, n);  // a ring of soft edge pixels
        // The circle stops one pixel short of the picture's sides. With n = 256 the radius is 127
        // and the area about 50671, and the sum may be off by 1 percent.
        const double r = n * 0.5 - 1.0;
        EXPECT_NEAR(area, 3.14159265 * r * r, 0.01 * area);
    }
}

TEST(CircleSprite, LitFromTheUpperLeft) {
    const Image img = renderSprite("circle");
    const int n = img.w, q = n / 4;
    // Both points lie on the diagonal at about the same distance from the middle, (68, 68) and
    // (188, 188) for n = 256, so a shade that depended on distance alone would come out nearly
    // equal. Rows count downwards, so the first is the upper left.
    EXPECT_GT(pixelAt(img, q + 4, q + 4).r, pixelAt(img, n - q - 4, n - q - 4).r);
}

TEST(RingSegmentSprite, StaysInsideItsRadiiAndSpan) {
    const float inner = 100.0f, outer = 140.0f, start = 30.0f, span = 50.0f;
    const Image img = drawRingSegment(300, inner, outer, start, span);
    int covered = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (alphaAt(img, x, y) == 0) continue;
            ++covered;
            // Measures from the middle of the 300 pixel picture to the middle of the pixel. dy is
            // turned over because rows count downwards while the angles grow upwards.
            const float dx = x + 0.5f - 150.0f, dy = 150.0f - (y + 0.5f);
            const float r = std::hypot(dx, dy);
            ASSERT_GT(r, inner - 1.0f);
            ASSERT_LT(r, outer + 1.0f);
            // atan2 answers between -180 and 180. The segment from 30 to 80 degrees stays clear of
            // that seam; one that crossed it would need its angles wrapped before the comparison.
            const float deg = std::atan2(dy, dx) * 180.0f / 3.14159265f;
            // A pixel spans a wider angle nearer the middle: about 0.57 degrees at radius 100 and
            // 0.41 at 140.
            const float slack = 1.0f / r * 180.0f / 3.14159265f;  // one pixel, in degrees
            ASSERT_GT(deg, start - slack);
            ASSERT_LT(deg, start + span + slack);
        }
    // Most of the sector is filled: its rounded corners take only a little.
    const float sector = 3.14159265f * (outer * outer - inner * inner) * span / 360.0f;
    // The checks in the loop would also pass for an empty picture, so this one asks for enough
    // pixels: the sector is about 4189, of which 3770 must be touched.
    EXPECT_GT(covered, 0.9f * sector);
}

TEST(SpriteCatalog, ContactSheetForALook) {
    const std::filesystem::path file = std::filesystem::path(GF_TEST_TMP) / "sprites.pam";
    writeContactSheet(file);
    EXPECT_TRUE(std::filesystem::exists(file));
}
