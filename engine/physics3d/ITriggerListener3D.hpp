#pragma once
// Implemented by a component that wants the trigger reports of the 3D colliders on its own
// object. After each 3D physics step, for every trigger that touches a character mover
// (triggers never report static colliders or other triggers), each side's object hears
// Enter in the first step they touch and Exit in the first step they no longer touch. When a collider leaves the world (disabled,
// destroyed, its object deactivated) the other side hears Exit at once. Only enabled
// components on active objects hear them; pairs are reported by collider creation order.
namespace engine {

class Collider3D;

class ITriggerListener3D {
public:
    virtual void OnTriggerEnter(Collider3D& other) { (void)other; }
    virtual void OnTriggerExit(Collider3D& other) { (void)other; }

protected:
    ~ITriggerListener3D() = default;
};

}  // namespace engine
