#pragma once
// Layer numbers (0 to 31) by name and masks of layers. The built-in names are "Default" 0,
// "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4 and "UI" 5; content may name the others.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    // Every layer but "Ignore Raycast": what ray and overlap queries test by default.
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);

    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or one out of range.
    static std::string LayerToName(int layer);
    // Names layer 6 to 31 (false and unchanged for a built-in or out-of-range layer).
    static bool SetLayerName(int layer, std::string name);
    // The mask of the named layers; unknown names are left out.
    static int GetMask(std::initializer_list<std::string_view> names);

    LayerMask() = delete;
};

}  // namespace engine
