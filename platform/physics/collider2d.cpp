/*
 * Turns collider components into plain local outlines that the physics sync can build fixtures
 * from, and registers them with the world's physics system while they are enabled. Each shape has
 * a pair of methods that must agree: describe writes the outline and checks it, and describes
 * tests an outline already built against the current fields without allocating. The sync uses
 * describes to keep fixtures whose geometry is unchanged, and calls describe when it must build
 * again. World bounds go through describe too, so they follow the same offset and validity rules.
 */
#include "platform/physics/collider2d.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/format.hpp"
#include "platform/physics/physics_system.hpp"

namespace gf {

// By now the derived shape is already destroyed, so removal must not call describe or another pure
// virtual of this collider.
Collider2D::~Collider2D() {
    if (slot_.registered()) slot_.system->removeCollider(*this);
}

void Collider2D::onEnable() {
    physics(world()).addCollider(*this);
}

void Collider2D::onDisable() {
    if (slot_.registered()) slot_.system->removeCollider(*this);
}

// Computed from the transform on each call, so it does not wait for a sync. Without an object the
// box is all zeros.
Bounds2D Collider2D::bounds() const {
    GameObject* g = object().get();
    if (!g) return {};
    const Affine w = g->localToWorld();
    ShapeDesc d;
    std::string error;
    // An unusable outline gives a box of no size at the object's world position.
    if (!describe(d, error)) return {{w.tx, w.ty}, {w.tx, w.ty}};
    auto map = [&](Vec2 p) {
        return Vec2{w.a * p.x + w.c * p.y + w.tx, w.b * p.x + w.d * p.y + w.ty};
    };
    if (d.kind == ShapeDesc::Kind::Circle) {
        // The lengths of the two transformed axes are the world scales, and the larger one wins,
        // as in buildFixtures: radius 0.5 under scale (2, 3) gives 1.5.
        const float s = std::max(std::hypot(w.a, w.b), std::hypot(w.c, w.d));
        const Vec2 c = map(d.center);
        const Vec2 r{d.radius * s, d.radius * s};
        return {c - r, c + r};
    }
    // Starts from a real point so that the world origin is not drawn into the box. A successful
    // describe guarantees at least two points here.
    Bounds2D b{map(d.points[0]), map(d.points[0])};
    for (Vec2 p : d.points) {
        const Vec2 q = map(p);
        b.min = {std::min(b.min.x, q.x), std::min(b.min.y, q.y)};
        b.max = {std::max(b.max.x, q.x), std::max(b.max.y, q.y)};
    }
    return b;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // The nearest object wins, and a disabled body is passed over, so a body further up can own
    // the collider.
    for (GameObject* g = object().get(); g; g = g->parent().get())
        for (Rigidbody2D* rb : g->getAll<Rigidbody2D>())
            if (rb->enabled()) return rb;
    return nullptr;
}

void Collider2D::visitCommon(FieldVisitor& v) {
    inputsChanged();  // the visitor may write any of them
    v.field("offset", offset_);
    v.field("bounciness", bounciness_);
    v.field("friction", friction_);
    v.field("bounceThreshold", bounceThreshold);
    v.field("isTrigger", trigger_);
}

// ------------------------------------------------------------------ shapes

namespace {
bool finitePoints(const std::vector<Vec2>& pts) {
    return std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return finite(p); });
}

// The points describe makes from pts and the offset, compared with d's.
bool samePoints(const std::vector<Vec2>& d, const std::vector<Vec2>& pts, Vec2 offset) {
    // Sizes must match before d is indexed by the positions of pts.
    if (d.size() != pts.size()) return false;
    for (size_t i = 0; i < pts.size(); ++i)
        if (!(d[i] == pts[i] + offset)) return false;
    return true;
}
}  // namespace

// Geometry only: trigger flag and material are compared by the sync, which can change those on the
// existing fixtures.
bool CircleCollider2D::describes(const ShapeDesc& d) const {
    return d.kind == ShapeDesc::Kind::Circle && d.center == offset_ && d.radius == radius_ &&
           d.points.empty();
}

bool BoxCollider2D::describes(const ShapeDesc& d) const {
    if (d.kind != ShapeDesc::Kind::Polygon || !(d.center == Vec2{}) || d.radius != 0 ||
        d.points.size() != 4)
        return false;
    // Same arithmetic and corner order as describe; a different rounding would make unchanged
    // boxes look changed.
    const Vec2 h = size_ * 0.5f;
    return d.points[0] == offset_ + Vec2{-h.x, -h.y} && d.points[1] == offset_ + Vec2{h.x, -h.y} &&
           d.points[2] == offset_ + Vec2{h.x, h.y} && d.points[3] == offset_ + Vec2{-h.x, h.y};
}

bool EdgeCollider2D::describes(const ShapeDesc& d) const {
    return d.kind == ShapeDesc::Kind::Chain && d.center == Vec2{} && d.radius == 0 &&
           samePoints(d.points, points_, offset_);
}

bool PolygonCollider2D::describes(const ShapeDesc& d) const {
    return d.kind == ShapeDesc::Kind::Polygon && d.center == Vec2{} && d.radius == 0 &&
           samePoints(d.points, points_, offset_);
}

bool CircleCollider2D::describe(ShapeDesc& out, std::string& error) const {
    out.kind = ShapeDesc::Kind::Circle;
    out.center = offset_;
    out.radius = radius_;
    out.points.clear();
    // The negated test also rejects NaN, and isfinite then rejects infinity. The outline is filled
    // before the checks because the sync keeps a failed one too, to avoid logging the same error
    // again.
    if (!(radius_ > 0) || !std::isfinite(radius_)) {
        error = "has radius " + formatNumber(radius_) + "; give it a radius above zero";
        return false;
    }
    if (!finite(offset_)) {
        error = "has offset " + formatVec(offset_) + "; give it finite numbers";
        return false;
    }
    return true;
}

bool BoxCollider2D::describe(ShapeDesc& out, std::string& error) const {
    out.kind = ShapeDesc::Kind::Polygon;
    out.center = {};
    out.radius = 0;
    const Vec2 h = size_ * 0.5f;
    out.points.clear();
    // Counter-clockwise from the lower left: size (2, 1) with offset (1, 0) gives (0, -0.5), (2,
    // -0.5), (2, 0.5), (0, 0.5).
    out.points.push_back(offset_ + Vec2{-h.x, -h.y});
    out.points.push_back(offset_ + Vec2{h.x, -h.y});
    out.points.push_back(offset_ + Vec2{h.x, h.y});
    out.points.push_back(offset_ + Vec2{-h.x, h.y});
    if (!(size_.x > 0) || !(size_.y > 0) || !finite(size_)) {
        error = "has size " + formatVec(size_) + "; give it a width and height above zero";
        return false;
    }
    if (!finite(offset_)) {
        error = "has offset " + formatVec(offset_) + "; give it finite numbers";
        return false;
    }
    return true;
}

bool EdgeCollider2D::describe(ShapeDesc& out, std::string& error) const {
    out.kind = ShapeDesc::Kind::Chain;
    out.center = {};
    out.radius = 0;
    out.points.clear();
    for (Vec2 p : points_) out.points.push_back(p + offset_);
    if (points_.size() < 2) {
        error = "has " + std::to_string(points_.size()) + " points; give it two or more";
        return false;
    }
    // Checks the sums, so a bad offset or an overflowing addition is caught as well as a bad
    // point.
    if (!finitePoints(out.points)) {
        error = "has a point that is not a finite number; give it finite points";
        return false;
    }
    return true;
}

bool PolygonCollider2D::describe(ShapeDesc& out, std::string& error) const {
    out.kind = ShapeDesc::Kind::Polygon;
    out.center = {};
    out.radius = 0;
    out.points.clear();
    for (Vec2 p : points_) out.points.push_back(p + offset_);
    // Convexity is not tested here; buildFixtures takes the hull of the points, in arrays of
    // Box2D's maximum vertex count.
    if (points_.size() < 3 || points_.size() > 8) {
        error = "has " + std::to_string(points_.size()) + " points; give it 3 to 8";
        return false;
    }
    if (!finitePoints(out.points)) {
        error = "has a point that is not a finite number; give it finite points";
        return false;
    }
    return true;
}

void CircleCollider2D::visitFields(FieldVisitor& v) {
    visitCommon(v);
    v.field("radius", radius_);
}
void BoxCollider2D::visitFields(FieldVisitor& v) {
    visitCommon(v);
    v.field("size", size_);
}
void EdgeCollider2D::visitFields(FieldVisitor& v) {
    visitCommon(v);
}
void PolygonCollider2D::visitFields(FieldVisitor& v) {
    visitCommon(v);
}

}  // namespace gf
