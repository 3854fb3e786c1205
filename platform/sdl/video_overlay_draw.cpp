// The video overlay: our own clip of falling balls filling a glass, its countdown and its close
// control, over everything on the screen.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/screen_drawer.hpp"
#include "platform/sdl/service_painter.hpp"
#include "platform/sdl/service_screens.hpp"

namespace gf::sdl {
namespace {

constexpr int kBalls = 24;
constexpr float kBallEvery = 0.14f;  // s between two balls let go
constexpr float kFallTime = 0.9f;    // s from the top to the glass
constexpr Vec2 kGlassAt{0, -430};
constexpr Vec2 kGlassSize{440, 520};
constexpr Vec2 kMouth{0, -230};
// Everything of the clip stays under the band of the countdown and the close control (its
// bottom at 770): the title's letters reach 720 at the most, the balls appear at 720 and below.
constexpr Vec2 kTitleAt{0, 640};
constexpr float kTitleSize = 140;
constexpr float kBallsFrom = 684;  // a ball's centre, 36 under the band's edge less its radius

constexpr Color kBallColours[] = {Color::rgba8(255, 92, 92), Color::rgba8(255, 190, 60),
                                  Color::rgba8(90, 220, 120), Color::rgba8(80, 170, 255),
                                  Color::rgba8(200, 110, 255)};

float easeOut(float f) {
    f = std::clamp(f, 0.0f, 1.0f);
    return 1 - (1 - f) * (1 - f);
}

}  // namespace

void ServiceScreens::drawVideo(ScreenDrawer& drawer) {
    ServicePainter p(drawer);
    const float t = float(video_->elapsed());
    const float length = float(video_->length());
    p.fillScreen({0, 0, 0, 1});
    if (!p.sprite("bg_main", {0, 0}, {1080, 1920}, {1, 1, 1, 1})) {
        video_->fail();  // without our art there is no clip to show
        return;
    }

    // The title grows in where it stays and settles with a small swell, under the band of the
    // countdown and the close control: nothing passes over those.
    const float grow = easeOut(t / 0.45f);
    const float swell = t < 1.2f ? std::sin(t * 12) * 0.06f * std::max(0.0f, 1.2f - t) : 0;
    p.text("GLASSFALL", kTitleAt, kTitleSize * (0.6f + 0.4f * grow + swell), {1, 1, 1, grow}, true);

    // Stars turn and pulse around the glass.
    for (int i = 0; i < 6; ++i) {
        float a = t * 0.8f + float(i) * 1.047f;
        float pulse = 1 + 0.25f * std::sin(t * 5 + float(i));
        Vec2 at = kGlassAt + Vec2{std::cos(a) * 380, std::sin(a) * 300 + 120};
        p.sprite("star", at, Vec2{70, 70} * pulse, look::kAccent, t * 90 + float(i) * 40);
    }

    // Balls fall from the top in arcs into the glass; the glass fills with each.
    int caught = 0;
    for (int i = 0; i < kBalls; ++i) {
        float start = float(i) * kBallEvery;
        float f = (t - start) / kFallTime;
        if (f < 0) continue;
        if (f >= 1) {
            ++caught;
            continue;
        }
        float fromX = float((i * 337) % 900) - 450;
        Vec2 at{fromX + (kMouth.x - fromX) * f, kBallsFrom + (kMouth.y - kBallsFrom) * f * f};
        // Each ball fades in over the first stretch of its fall rather than popping up.
        Color c = kBallColours[i % 5];
        c.a = std::clamp(f / 0.08f, 0.0f, 1.0f);
        p.sprite("circle", at, {72, 72}, c);
    }
    Color glass = kBallColours[(caught / 8) % 5];
    float fill = float(caught) / float(kBalls);
    float fillH = (kGlassSize.y - 80) * fill;
    p.fillRect(kGlassAt + Vec2{0, -(kGlassSize.y - 80) / 2 + fillH / 2}, {kGlassSize.x - 90, fillH},
               {glass.r, glass.g, glass.b, 0.55f});
    p.sprite("glass", kGlassAt, kGlassSize, glass);
    p.text(std::to_string(caught), kGlassAt + Vec2{0, -330}, 70, look::kAccent, true);

    if (t > length - 1.6f) {
        float a = std::clamp((t - (length - 1.6f)) / 0.5f, 0.0f, 1.0f);
        p.text("Fill the glass!", {0, 160}, 90, {1, 1, 1, a}, true);
    }

    // The countdown, top left; the close control, top right; the progress along the bottom.
    p.sprite("circle", {-430, kCloseAt.y}, {140, 140}, {0, 0, 0, 0.65f});
    p.text(std::to_string(video_->secondsLeft()), {-430, kCloseAt.y}, 70, look::kText, true);
    if (video_->placement() == "rewardedVideo")
        p.text("Reward in " + std::to_string(video_->secondsLeft()) + " s", {-340, kCloseAt.y}, 44,
               look::kText, false, Align::Left);
    p.sprite("circle", kCloseAt, {2 * kCloseRadius, 2 * kCloseRadius}, {0, 0, 0, 0.65f});
    p.sprite("icon_close", kCloseAt, {80, 80}, look::kText);
    float done = std::clamp(t / length, 0.0f, 1.0f);
    p.fillRect({0, -930}, {1080, 16}, {0, 0, 0, 0.6f});
    p.fillRect({-540 + 540 * done, -930}, {1080 * done, 16}, look::kAccent);
}

}  // namespace gf::sdl
