#pragma once
// A physics body on an object: dynamic (moved by the simulation), kinematic (moved by its own
// velocity or by its transform) or static. The Box2D body is made at the sync before the next
// step after the component is enabled, and removed when it is disabled or destroyed. Changes
// made between steps (type, constraints, rotation target) take effect at the next sync.
#include <cstdint>
#include <optional>

#include "platform/core/component.hpp"
#include "platform/physics/physics_slot.hpp"

namespace gf {

enum class BodyType : uint8_t { Dynamic, Kinematic, Static };

// Freeze flags, combined with |.
enum class Constraints : uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr Constraints operator|(Constraints a, Constraints b) {
    return Constraints(uint8_t(a) | uint8_t(b));
}
constexpr Constraints operator&(Constraints a, Constraints b) {
    return Constraints(uint8_t(a) & uint8_t(b));
}
constexpr bool has(Constraints set, Constraints flag) {
    return (uint8_t(set) & uint8_t(flag)) == uint8_t(flag);
}

class Rigidbody2D final : public Component {
    GF_COMPONENT(Rigidbody2D)
  public:
    Rigidbody2D() = default;
    explicit Rigidbody2D(BodyType type) : type_(type) {}
    Rigidbody2D(const Rigidbody2D&) = default;
    ~Rigidbody2D() override;

    // Scene values, applied at the next sync. Every setter here and below counts in the
    // settings version, so the sync passes over a body whose version it has seen.
    float mass() const { return mass_; }  // kg, for dynamic bodies, whatever the colliders' areas
    void setMass(float kg) {
        mass_ = kg;
        settingsChanged();
    }
    float linearDrag() const { return linearDrag_; }  // 1/s
    void setLinearDrag(float d) {
        linearDrag_ = d;
        settingsChanged();
    }
    float angularDrag() const { return angularDrag_; }  // 1/s
    void setAngularDrag(float d) {
        angularDrag_ = d;
        settingsChanged();
    }
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float s) {
        gravityScale_ = s;
        settingsChanged();
    }

    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType t) {
        type_ = t;
        settingsChanged();
    }
    Constraints constraints() const { return constraints_; }
    void setConstraints(Constraints c) {
        constraints_ = c;
        settingsChanged();
    }

    // m/s as Box2D has it; a value set since the last step reads back as set.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);       // a NaN or infinite value is refused with one error line
    float angularVelocity() const;  // degrees per second
    void setAngularVelocity(float degreesPerSecond);

    // The body's pose as Box2D has it (the transform's before the body exists).
    Vec2 position() const;
    float rotation() const;  // degrees
    // Moves the object (and so the body at the next sync); a non-finite value is refused.
    void setPosition(Vec2 p);
    // The body reaches this world angle (degrees) during the next step. A kinematic body turns
    // there with the angular velocity that takes one step, so it pushes what it sweeps.
    void moveRotation(float degrees);
    bool isAwake() const;

    void onEnable() override;
    void onDisable() override;
    void visitFields(FieldVisitor& v) override;

  private:
    friend class PhysicsSystem;
    void settingsChanged() {
        ++settingsVersion_;
        if (slot_.registered()) slot_.bodyChanged();
    }
    float mass_ = 1;
    float linearDrag_ = 0;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1;
    uint32_t settingsVersion_ = 0;
    BodyType type_ = BodyType::Dynamic;
    Constraints constraints_ = Constraints::None;
    std::optional<Vec2> pendingVelocity_;
    std::optional<float> pendingAngularVelocity_;  // degrees per second
    std::optional<float> pendingAngle_;            // degrees, from moveRotation
    PhysicsSlot slot_;
};

}  // namespace gf
