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

    // The scene values the outline and material are made from. Every setter here and in the
    // shapes below (and a visit of the fields) counts in the inputs version, so the sync passes
    // over a collider whose version it has seen built.
    Vec2 offset() const { return offset_; }  // local units
    void setOffset(Vec2 o) {
        offset_ = o;
        inputsChanged();
    }
    // Restitution, 0..1; a pair bounces with the larger of the two.
    float bounciness() const { return bounciness_; }
    void setBounciness(float b) {
        bounciness_ = b;
        inputsChanged();
    }
    float friction() const { return friction_; }
    void setFriction(float f) {
        friction_ = f;
        inputsChanged();
    }
    // m/s: a contact that closes slower than this does not bounce (Box2D's restitution
    // threshold). A pair uses the smaller of its two. Read when the fixtures are made.
    float bounceThreshold = 1;
    // Which colliders meet: two colliders meet (touch or trigger) only when each one's category
    // is in the other's mask, as in Box2D. Read when the fixtures are made.
    uint16_t category = 0x0001;
    uint16_t mask = 0xFFFF;

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on) {  // applied at the next sync
        trigger_ = on;
        inputsChanged();
    }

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
    void inputsChanged() {
        ++inputsVersion_;
        if (slot_.registered()) slot_.colliderChanged();
    }
    Vec2 offset_;
    float bounciness_ = 0;
    float friction_ = 0.4f;

  private:
    friend class PhysicsSystem;
    uint32_t inputsVersion_ = 0;
    bool trigger_ = false;
    PhysicsSlot slot_;
};

class CircleCollider2D final : public Collider2D {
    GF_COMPONENT(CircleCollider2D)
  public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float r) : radius_(r) {}
    float radius() const { return radius_; }  // local units; the larger world scale axis scales it
    void setRadius(float r) {
        radius_ = r;
        inputsChanged();
    }
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;

  private:
    float radius_ = 0.5f;
};

class BoxCollider2D final : public Collider2D {
    GF_COMPONENT(BoxCollider2D)
  public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 s) : size_(s) {}
    Vec2 size() const { return size_; }  // local units
    void setSize(Vec2 s) {
        size_ = s;
        inputsChanged();
    }
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;

  private:
    Vec2 size_{1, 1};
};

// An open chain of two-sided segments through the points.
class EdgeCollider2D final : public Collider2D {
    GF_COMPONENT(EdgeCollider2D)
  public:
    EdgeCollider2D() = default;
    explicit EdgeCollider2D(std::vector<Vec2> p) : points_(std::move(p)) {}
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> p) {
        points_ = std::move(p);
        inputsChanged();
    }
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;

  private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

// A convex polygon of 3 to 8 points (any order; the hull is taken).
class PolygonCollider2D final : public Collider2D {
    GF_COMPONENT(PolygonCollider2D)
  public:
    PolygonCollider2D() = default;
    explicit PolygonCollider2D(std::vector<Vec2> p) : points_(std::move(p)) {}
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> p) {
        points_ = std::move(p);
        inputsChanged();
    }
    bool describe(ShapeDesc& out, std::string& error) const override;
    bool describes(const ShapeDesc& d) const override;
    void visitFields(FieldVisitor& v) override;

  private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace gf
