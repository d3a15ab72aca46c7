/*
 * Registers the engine's physics and sample components, then hands on to the client's presentation
 * components, so a single call makes both groups known to the registry. Two helpers, one for 2D
 * and one for 3D colliders, add the fields a family shares and return the builder for the type's
 * own fields. Setters with a check leave the component unchanged when a value is out of range.
 */
#include "engine/RegisterComponentTypes.hpp"

#include "engine/RegisterClientComponents.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "engine/physics2d/PolygonCollider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/samples/Heartbeat.hpp"

namespace engine {
namespace {

// The fields every collider kind shares.
template <class T>
ComponentRegistry::Builder<T> Collider(std::string name) {
    // The shared fields are members of Collider2D, so T has to derive from it. The builder is
    // returned so that the caller can chain the fields of its own kind.
    auto builder = ComponentRegistry::Register<T>(std::move(name));
    builder.Field("isTrigger", &Collider2D::isTrigger).Field("offset", &Collider2D::offset);
    return builder;
}

}  // namespace

void RegisterComponentTypes() {
    ComponentRegistry::Register<Heartbeat>("Heartbeat")
        .Field("interval", &Heartbeat::interval)
        .Field("message", &Heartbeat::message);

    // The 3D counterpart of Collider takes the builder of a type already registered; being
    // generic, it accepts a builder of each collider type.
    auto collider3D = [](auto builder) {
        builder.Field("isTrigger", &Collider3D::isTrigger).Field("center", &Collider3D::center);
        return builder;
    };
    collider3D(ComponentRegistry::Register<BoxCollider3D>("BoxCollider3D")).Field("size", &BoxCollider3D::size);
    collider3D(ComponentRegistry::Register<SphereCollider3D>("SphereCollider3D"))
        .Field("radius", &SphereCollider3D::radius);
    // A plane adds nothing to the shared isTrigger and center.
    collider3D(ComponentRegistry::Register<PlaneCollider3D>("PlaneCollider3D"));
    collider3D(ComponentRegistry::Register<CharacterMover3D>("CharacterMover3D"))
        .Field("radius", &CharacterMover3D::radius)
        .Field("height", &CharacterMover3D::height)
        .Field("skinWidth", &CharacterMover3D::skinWidth)
        .Field("slopeLimit", &CharacterMover3D::slopeLimit)
        .Field("detectCollisions", &CharacterMover3D::detectCollisions);
    Collider<BoxCollider2D>("BoxCollider2D").Field("size", &BoxCollider2D::size);
    Collider<CircleCollider2D>("CircleCollider2D").Field("radius", &CircleCollider2D::radius);
    Collider<PolygonCollider2D>("PolygonCollider2D").Field("points", &PolygonCollider2D::points);
    ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D")
        .Field<int>(
            "bodyType",
            [](Rigidbody2D& body, int type) {
                // Returning before the cast keeps bodyType as it was: 2 is stored, 3 is logged and
                // dropped.
                if (type < 0 || type > 2) {
                    EngineLog::Warn("Rigidbody2D bodyType must be 0 (dynamic), 1 (kinematic) or 2 (static), got " +
                                    std::to_string(type) + "; left dynamic");
                    return;
                }
                body.bodyType = static_cast<RigidbodyType2D>(type);
            })
        .Field<bool>("isKinematic", [](Rigidbody2D& body, bool kinematic) { body.SetKinematic(kinematic); })
        .Field("velocity", &Rigidbody2D::velocity)
        .Field<float>("mass",
                      [](Rigidbody2D& body, float mass) {
                          // NaN is refused along with 0 and negatives, because comparing it with 0
                          // gives false.
                          if (mass > 0)
                              body.mass = mass;
                          else
                              EngineLog::Warn("Rigidbody2D mass must be above 0, got " + std::to_string(mass) +
                                              "; left at " + std::to_string(body.mass));
                      })
        .Field("drag", &Rigidbody2D::drag);

    RegisterClientComponents();
}

}  // namespace engine
