#pragma once
// Implemented by a component that wants the trigger reports of the colliders on its own
// object. After each physics step, for every pair of touching colliders of which at least
// one is a trigger, each side's object hears Enter in the first step they touch, Stay in
// every later step, and Exit in the first step they no longer touch or when either
// collider is disabled, destroyed or its object deactivated. Only enabled components on
// active objects hear them. A collider switched on over another one reports Enter in the
// next step. Pairs are reported in a fixed order (by collider creation), so a run repeats
// exactly.
namespace engine {

class Collider2D;

class ITriggerListener2D {
public:
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerStay2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }

protected:
    ~ITriggerListener2D() = default;
};

}  // namespace engine
