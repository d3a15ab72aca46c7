#pragma once
// Implemented by a component whose object may be frozen (a creature that stops acting):
// the sprite cullers keep the animators of a frozen object switched off.
namespace engine {

class Freezable {
public:
    virtual ~Freezable() = default;
    virtual bool IsFrozen() const = 0;
};

}  // namespace engine
