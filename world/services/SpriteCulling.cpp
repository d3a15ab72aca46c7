/*
 * Answers culling requests through one process-wide pointer, with an inert object as the fallback
 * while the pointer is null.
 */
#include "world/services/SpriteCulling.hpp"

namespace zarvo {
namespace {

class NoCulling final : public SpriteCulling {
public:
    void RegisterObject(engine::GameObject&) override {}
    bool IsVisible(const engine::GameObject&) const override { return false; }
};

NoCulling none;
SpriteCulling* installed = nullptr;

}  // namespace

SpriteCulling& SpriteCulling::instance() { return installed ? *installed : none; }

// Not owned, and earlier registrations are not replayed to a new one.
void SpriteCulling::Install(SpriteCulling* culling) { installed = culling; }

}  // namespace zarvo
