/*
 * Keeps one table of 32 layer names for the process and translates between names, numbers and bit
 * masks through it.
 */
#include "engine/physics2d/LayerMask.hpp"

#include <array>

namespace engine {
namespace {

constexpr int kFirstFree = 6;

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this an empty name would match layer 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < 32; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) { return layer >= 0 && layer < 32 ? Names()[layer] : std::string(); }

bool LayerMask::SetLayerName(int layer, std::string name) {
    // Layer 3 has no name but lies below kFirstFree, so it is refused as well.
    if (layer < kFirstFree || layer > 31) return false;
    Names()[layer] = std::move(name);
    return true;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    // "Default" and "Water" give 1 | 16 = 17; repeated names change nothing.
    for (auto n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
    return static_cast<int>(mask);
}

}  // namespace engine
