#include "platform/art/sdf.hpp"

#include <array>

namespace gf::art {

float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = dot(ba, ba);
    const float h = len2 > 0.0f ? std::clamp(dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return length(pa - ba * h) - r;
}

float sdPolygon(Vec2 p, std::span<const Vec2> pts) {
    if (pts.size() < 3) return 1e9f;
    float d = dot(p - pts[0], p - pts[0]);
    float s = 1.0f;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i, ++i) {
        const Vec2 e = pts[j] - pts[i];
        const Vec2 w = p - pts[i];
        const float t = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
        const Vec2 b = w - e * t;
        d = std::min(d, dot(b, b));
        // Crossing count (winding parity) decides inside or outside.
        const bool c1 = p.y >= pts[i].y, c2 = p.y<pts[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

namespace {
// Distance to the wedge of half angle `half` (radians, below pi) around +y.
float sdWedge(Vec2 p, float half) {
    p.x = std::abs(p.x);
    const Vec2 edge{std::sin(half), std::cos(half)};
    // Signed distance to the edge ray; positive outside the wedge.
    const float side = edge.y * p.x - edge.x * p.y;
    const float along = dot(p, edge);
    if (along < 0.0f && side > 0.0f) return length(p);
    return side;
}
}  // namespace

float sdRingSector(Vec2 p, float inner, float outer, float startDeg, float spanDeg, float round) {
    const float mid = (inner + outer) * 0.5f, half = (outer - inner) * 0.5f;
    // Turn the sector so that its middle lies on +y.
    const Vec2 q = rotate(p, 90.0f - (startDeg + spanDeg * 0.5f));
    const float annulus = std::abs(length(q) - mid) - (half - round);
    float wedge = -1e9f;
    if (spanDeg < 359.9f) wedge = sdWedge(q, radians(std::min(spanDeg, 359.0f) * 0.5f)) + round;
    return std::max(annulus, wedge) - round;
}

float sdArc(Vec2 p, float r, float w, float startDeg, float spanDeg) {
    const Vec2 q = rotate(p, 90.0f - (startDeg + spanDeg * 0.5f));
    const float half = radians(std::min(spanDeg, 360.0f) * 0.5f);
    const Vec2 qa{std::abs(q.x), q.y};
    const Vec2 end{std::sin(half) * r, std::cos(half) * r};
    // Inside the arc's angle the distance is radial; beyond it, to the round cap at its end.
    if (std::atan2(qa.x, qa.y) <= half) return std::abs(length(q) - r) - w;
    return length(qa - end) - w;
}

float sdStar(Vec2 p, float r, float ri) {
    std::array<Vec2, 10> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = radians(90.0f + 36.0f * static_cast<float>(i));
        const float rr = (i % 2 == 0) ? r : ri;
        pts[static_cast<size_t>(i)] = {std::cos(a) * rr, std::sin(a) * rr};
    }
    return sdPolygon(p, pts);
}

}  // namespace gf::art
