#pragma once
// A renderer's material: named colour properties. Every renderer owns its own instance,
// so changing one renderer's "_Color" never changes another's.
#include <map>
#include <string>
#include <string_view>

#include "engine/base/Color.hpp"

namespace engine {

class Material {
public:
    static constexpr const char* kColor = "_Color";

    // The sprite material: "_Color" white.
    static Material Sprite() {
        Material m("Sprites-Default");
        m.SetColor(kColor, Color::White());
        return m;
    }
    explicit Material(std::string name = "Default") : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    bool HasProperty(std::string_view property) const { return colors_.find(property) != colors_.end(); }
    Color GetColor(std::string_view property) const {
        auto it = colors_.find(property);
        return it == colors_.end() ? Color::White() : it->second;
    }
    void SetColor(std::string_view property, Color color) { colors_[std::string(property)] = color; }
    void RemoveProperty(std::string_view property) {
        if (auto it = colors_.find(property); it != colors_.end()) colors_.erase(it);
    }
    // "_Color", white when the material has none.
    Color MainColor() const { return GetColor(kColor); }

private:
    std::string name_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace engine
