#pragma once
// A component that rewrites the triangles of the widget on its object before they are
// drawn (outlines, shadows). Effects apply in component order while active and enabled.
// A widget that draws from a mesh (an image) hands its own triangles, six vertices per quad
// (top left, top right, bottom right, then bottom right, bottom left, top left); any other
// widget hands one quad of its rectangle in its colour, and is drawn once per resulting
// quad, moved by that quad's offset and in its first vertex's colour.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/render/RenderBackend.hpp"

namespace engine {

class MeshEffect : public Component {
public:
    virtual void ModifyMesh(std::vector<UIVertex>& vertices) const = 0;
};

}  // namespace engine
