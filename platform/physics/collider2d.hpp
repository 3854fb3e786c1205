#pragma once
// Colliders: circle, box, edge chain and convex polygon. Offset and size are in the object's
// local space and follow the object's world scale. A collider belongs to the nearest enabled
// Rigidbody2D on its object or above it, or else to the scene's static body. Its Box2D fixtures
// are made at the sync before the next step and removed when it is disabled or destroyed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/physics/physics_slot.hpp"

namespace gf {

class Rigidbody2D;

// An axis-aligned box in world units.
struct Bounds2D {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
};

// A collider's outline in its object's local space.
struct ShapeDesc {
    enum class Kind : uint8_t { Circle, Polygon, Chain };
    Kind kind = Kind::Circle;
    Vec2 center;               // circle
    float radius = 0;          // circle
    std::vector<Vec2> points;  // polygon (convex, 3 to 8) or chain (2 or more, open)
    bool operator==(const ShapeDesc&) const = default;
};

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    Vec2 offset;           // local units
    float bounciness = 0;  // restitution, 0..1; a pair bounces with the larger of the two
    float friction = 0.4f;
    // m/s: a contact that closes slower than this does not bounce (Box2D's restitution
    // threshold). A pair uses the smaller of its two. Read when the fixtures are made.
    float bounceThreshold = 1;
    // Which colliders meet: two colliders meet (touch or trigger) only when each one's category
    // is in the other's mask, as in Box2D. Read when the fixtures are made.
    uint16_t category = 0x0001;
    uint16_t mask = 0xFFFF;

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on) { trigger_ = on; }  // applied at the next sync

    // World box of the shape where the transform places it now, without Box2D's skin.
    Bounds2D bounds() const;
    // The body this collider moves with (nullptr: the scene's static body).
    Rigidbody2D* attachedRigidbody() const;

    // Fills the local outline; false (with the reason) when the scene's values are unusable.
    virtual bool describe(ShapeDesc& out, std::string& error) const = 0;
    // Whether describe would fill exactly d (the same numbers, compared as ==), without
    // making a copy: the physics asks it of every collider every step.
    virtual bool describes(const ShapeDesc& d) const = 0;

    void onEnable() final;
    void onDisable() final;

  protected:
    Collider2D() = default;
    Collider2D(const Collider2D&) = default;
    void visitCommon(FieldVisitor& v);

  private:
    friend class PhysicsSystem;
    bool trigger_ = false;
    PhysicsSlot slot_;
};

class CircleCollider2D final : public Collider2D {
    GF_COMPONENT(CircleCollider2D)
  public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float r) : radius(r) {}
    float radius = 0.5f;  // local units; the larger world scale axis scales it
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;
};

class BoxCollider2D final : public Collider2D {
    GF_COMPONENT(BoxCollider2D)
  public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 s) : size(s) {}
    Vec2 size{1, 1};  // local units
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;
};

// An open chain of two-sided segments through the points.
class EdgeCollider2D final : public Collider2D {
    GF_COMPONENT(EdgeCollider2D)
  public:
    EdgeCollider2D() = default;
    explicit EdgeCollider2D(std::vector<Vec2> p) : points(std::move(p)) {}
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;
};

// A convex polygon of 3 to 8 points (any order; the hull is taken).
class PolygonCollider2D final : public Collider2D {
    GF_COMPONENT(PolygonCollider2D)
  public:
    PolygonCollider2D() = default;
    explicit PolygonCollider2D(std::vector<Vec2> p) : points(std::move(p)) {}
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;
};

}  // namespace gf
