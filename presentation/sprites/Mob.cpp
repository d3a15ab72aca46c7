/*
 * Late in each frame, replaces the image's current sprite with the skin's sprite of the same name,
 * and leaves the image alone if the skin has none.
 */
#include "presentation/sprites/Mob.hpp"

namespace zarvo {

void Mob::Awake() {
    _image = GetComponent<engine::Image>();
    _animator = GetComponent<engine::Animator>();
    Load();
}

void Mob::Load() {
    const std::string path = "Mob/" + (_animator ? _animator->ControllerName() : std::string()) + Skin;
    // _path starts empty, so the first call always loads.
    if (path == _path) return;
    _path = path;
    _sprites = engine::SpriteLibrary::Load(path);
    ++loads;
}

void Mob::LateUpdate() {
    if (!_image || !_image->sprite) return;
    Load();  // the skin may have changed
    for (const auto& s : _sprites) {
        if (s->name == _image->sprite->name) {
            _image->sprite = s;
            return;
        }
    }
}

}  // namespace zarvo
