#pragma once
// Shared helpers of the world model: numbers, texts, duration display, the password
// digest that clients send, and the process-wide headless flag.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/base/Vector3.hpp"
#include "engine/physics2d/RaycastHit2D.hpp"
#include "engine/reflect/MethodRegistry.hpp"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace zarvo {

class IPlayerController;

class Utils {
public:
    // Extension hooks: every registered method of T whose name begins with `prefix`, in
    // declaration order, each called with the same arguments (static ones ignore the
    // object, which may then be null). A failing hook stops the ones after it and its
    // exception reaches the caller. The list per type and prefix is found once and kept.
    template <class T, class... A>
    static void InvokeMany(T* onObject, std::string_view methodPrefix, A&&... args) {
        engine::MethodRegistry::InvokeMany(onObject, methodPrefix, std::forward<A>(args)...);
    }
    static const std::vector<const engine::MethodInfo*>& GetMethodsByPrefix(std::type_index type,
                                                                            std::string_view methodPrefix) {
        return engine::MethodRegistry::GetMethodsByPrefix(type, methodPrefix);
    }

    // `min` when the value is below it, `max` when above it, else the value.
    static std::int64_t Clamp(std::int64_t value, std::int64_t min, std::int64_t max);

    // Whether the process runs without a graphics device. Set once at start-up.
    static bool IsHeadless();
    static void SetHeadless(bool headless);

    // True for no text, the empty text, or a text of white space only (Unicode white
    // space, e.g. U+3000 IDEOGRAPHIC SPACE, included).
    static bool IsNullOrWhiteSpace(std::optional<std::string_view> value);

    // The first or the last capitalised word ([A-Z][a-z]*) in the text, or the empty text.
    static std::string ParseFirstNoun(std::string_view text);
    static std::string ParseLastNoun(std::string_view text);

    // A short duration text: "1d 2h 3m 4s", " 1.5s", "0s" for zero or less.
    // The seconds are rounded to whole milliseconds; tenths are cut, not rounded.
    static std::string PrettySeconds(double seconds);

    // PBKDF2-HMAC-SHA1 of the UTF-8 text with the UTF-8 salt, 10000 iterations, 20 bytes,
    // as 40 upper-case hexadecimal digits.
    static std::string PBKDF2Hash(std::string_view text, std::string_view salt);

    // The distance between the point of a's bounds nearest to b's position and the point of
    // b's bounds nearest to a's position.
    static float ClosestDistance(const engine::Collider2D& a, const engine::Collider2D& b);
    // The 2D ray hit (unlimited length, every layer but "Ignore Raycast") as if `ignore` and
    // all its descendants, inactive ones included, were absent. Changes no layers.
    static engine::RaycastHit2D Raycast2DWithout(engine::Vector3 origin, engine::Vector3 direction,
                                                 const engine::GameObject& ignore);
    // The object of the first controller in the list that has one; none otherwise.
    static engine::GameObject* GetObjectFromPlayerControllers(const std::vector<const IPlayerController*>& controllers);

    Utils() = delete;
};

}  // namespace zarvo
