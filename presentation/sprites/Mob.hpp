#pragma once
// Swaps the sprite of a UI image for the same-named sprite of a skin sheet: the sheet is
// the resource "Mob/" + the animator's animation set name + Skin, loaded again only when
// that path changes.
#include <string>
#include <vector>

#include "engine/render/Animator.hpp"
#include "engine/widgets/Image.hpp"

namespace zarvo {

class Mob : public engine::Component {
public:
    std::string Skin = "A";
    std::vector<engine::SpriteRef> _sprites;
    engine::Image* _image = nullptr;
    engine::Animator* _animator = nullptr;
    std::string _path;
    int loads = 0;  // sheet loads so far

    void Load();

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace zarvo
