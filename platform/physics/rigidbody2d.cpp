/*
 * Holds a body's settings and requested motion on the component and leaves the Box2D body to
 * PhysicsSystem, which picks them up at its next step. Enabling registers the component in the
 * system's tables; disabling or destroying it takes it out. Velocity and angle setters store
 * pending values and flag the change, while setPosition writes the object's transform instead.
 * Getters read the Box2D body when there is one and otherwise fall back to the transform, zero or
 * false.
 */
#include "platform/physics/rigidbody2d.hpp"

#include <box2d/box2d.h>

#include <string>

#include "platform/physics/format.hpp"
#include "platform/physics/physics_system.hpp"

namespace gf {

namespace {
// Beyond this Box2D's broad phase loses its precision (and its asserts fire).
constexpr float kMaxCoordinate = 1e5f;
}  // namespace

// Does nothing after onDisable, since removeBody resets the slot; the same holds when the system
// went down first and reset it.
Rigidbody2D::~Rigidbody2D() {
    if (slot_.registered()) slot_.system->removeBody(*this);
}

void Rigidbody2D::onEnable() {
    // Makes the world's physics on first use. If the object already has a registered body, addBody
    // logs an error and leaves this slot unregistered.
    physics(world()).addBody(*this);
}

void Rigidbody2D::onDisable() {
    if (slot_.registered()) slot_.system->removeBody(*this);
}

// Null when unregistered, and also between registration and the first sync, so callers need a
// fallback for both.
static b2Body* bodyOf(const Rigidbody2D& rb, const PhysicsSlot& slot) {
    return slot.registered() ? slot.system->box2dBody(rb) : nullptr;
}

Vec2 Rigidbody2D::velocity() const {
    // A value set since the last sync wins, so a read straight after setVelocity gives what was
    // written.
    if (pendingVelocity_) return *pendingVelocity_;
    b2Body* b = bodyOf(*this, slot_);
    return b ? Vec2{b->GetLinearVelocity().x, b->GetLinearVelocity().y} : Vec2{};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (!finite(v)) {
        if (object().world())
            world().log().error("physics: Rigidbody2D on '" + object().name() +
                                "' was handed velocity " + formatVec(v) +
                                "; pass finite numbers (the velocity is unchanged)");
        return;
    }
    pendingVelocity_ = v;
    settingsChanged();
}

float Rigidbody2D::angularVelocity() const {
    if (pendingAngularVelocity_) return *pendingAngularVelocity_;
    b2Body* b = bodyOf(*this, slot_);
    // Box2D works in radians: about 3.14 rad/s reads as 180.
    return b ? b->GetAngularVelocity() / kDegToRad : 0.0f;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        if (object().world())
            world().log().error("physics: Rigidbody2D on '" + object().name() +
                                "' was handed angular velocity " + formatNumber(degreesPerSecond) +
                                "; pass a finite number (the velocity is unchanged)");
        return;
    }
    pendingAngularVelocity_ = degreesPerSecond;
    settingsChanged();
}

Vec2 Rigidbody2D::position() const {
    if (b2Body* b = bodyOf(*this, slot_)) return {b->GetPosition().x, b->GetPosition().y};
    GameObject* g = object().get();
    return g ? g->worldPosition().xy() : Vec2{};
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = bodyOf(*this, slot_)) return b->GetAngle() / kDegToRad;
    GameObject* g = object().get();
    return g ? g->worldRotation() : 0.0f;
}

void Rigidbody2D::setPosition(Vec2 p) {
    GameObject* g = object().get();
    if (!g) return;
    if (!finite(p) || std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate) {
        world().log().error("physics: Rigidbody2D on '" + g->name + "' was handed position " +
                            formatVec(p) + "; pass finite numbers within " +
                            formatNumber(kMaxCoordinate) + " m (the body stays where it is)");
        return;
    }
    // Moves the transform and keeps its z. position() still gives the Box2D body's old place until
    // a step carries the transform over.
    g->setWorldPosition({p.x, p.y, g->worldPosition().z});
}

void Rigidbody2D::moveRotation(float degrees) {
    if (!std::isfinite(degrees)) {
        if (object().world())
            world().log().error("physics: Rigidbody2D on '" + object().name() +
                                "' was handed angle " + formatNumber(degrees) +
                                "; pass a finite number of degrees (the body keeps its angle)");
        return;
    }
    // Unlike the velocities, this is not read back: rotation() gives the old angle until the step
    // applies it.
    pendingAngle_ = degrees;
    settingsChanged();
}

bool Rigidbody2D::isAwake() const {
    b2Body* b = bodyOf(*this, slot_);
    return b && b->IsAwake();
}

void Rigidbody2D::visitFields(FieldVisitor& v) {
    settingsChanged();  // the visitor may write any of them
    v.field("mass", mass_);
    v.field("linearDrag", linearDrag_);
    v.field("angularDrag", angularDrag_);
    v.field("gravityScale", gravityScale_);
    Vec2 vel = velocity();
    const Vec2 before = vel;
    v.field("velocity", vel);
    // Only a changed value goes through the setter, so a visitor that merely reads leaves no
    // pending velocity behind.
    if (!(vel == before)) setVelocity(vel);
    // The type reads as its name; an unknown name leaves the type as it is.
    static constexpr const char* kTypeNames[] = {"Dynamic", "Kinematic", "Static"};
    std::string type = kTypeNames[size_t(type_)];
    v.field("bodyType", type);
    for (size_t i = 0; i < 3; ++i)
        if (type == kTypeNames[i]) type_ = BodyType(i);
    // The freeze flags as their sum: 1 x, 2 y, 4 rotation (7 freezes everything).
    int frozen = int(constraints_);
    v.field("constraints", frozen);
    // 5 freezes x and rotation; 8 or -1 leaves the flags as they were.
    if (frozen >= 0 && frozen <= int(Constraints::FreezeAll)) constraints_ = Constraints(frozen);
}

}  // namespace gf
