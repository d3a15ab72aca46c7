/*
 * Keeps one process-wide camera pointer and hands out a do-nothing camera while it is null.
 */
#include "world/services/FollowCamera.hpp"

namespace zarvo {
namespace {

class NoCamera final : public FollowCamera {
public:
    void Follow(engine::GameObject*) override {}
    std::string AreaName() const override { return {}; }
};

NoCamera none;
FollowCamera* installed = nullptr;

}  // namespace

FollowCamera& FollowCamera::instance() { return installed ? *installed : none; }

// The camera is not owned and must be uninstalled before it is destroyed.
void FollowCamera::Install(FollowCamera* camera) { installed = camera; }

bool FollowCamera::IsInstalled() { return installed != nullptr; }

}  // namespace zarvo
