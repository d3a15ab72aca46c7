#pragma once
// Shared helpers on texts and lists used throughout the world model.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/Event.hpp"
#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace zarvo {

class IStartPositions;
class NavMeshAgent2D;

class Extensions {
public:
    // The stable text hash that keys the template dictionaries and travels between
    // processes: h = 23, then h = h * 31 + u for every UTF-16 unit u, wrapping at 32 bits.
    static std::int32_t GetStableHashCode(std::u16string_view text);
    // The same over the UTF-16 form of a UTF-8 text (characters outside the basic plane
    // count as their two surrogate units; malformed bytes as U+FFFD).
    static std::int32_t GetStableHashCode(std::string_view utf8);

    // UTF-8 to UTF-16, each malformed sequence becoming one U+FFFD.
    static std::u16string ToUtf16(std::string_view utf8);

    // The text as a decimal integer: optional blanks around an optional sign and the
    // digits. `errVal` for anything else, overflow included.
    // The first object named `name` in the hierarchy under `root`: the root itself first,
    // then its descendants depth-first, inactive ones included; null when there is none.
    static engine::GameObject* FindRecursively(engine::GameObject& root, std::string_view name);

    static std::int32_t ToInt(std::string_view value, std::int32_t errVal = 0);
    static std::int64_t ToLong(std::string_view value, std::int64_t errVal = 0);

    // Index of the first element for which `match` holds; -1 when none does.
    template <typename List, typename Match>
    static int FindIndex(const List& list, Match&& match) {
        int index = 0;
        for (const auto& element : list) {
            if (match(element)) return index;
            ++index;
        }
        return -1;
    }

    // Whether two elements of the list are equal. Quadratic: meant for the short lists
    // of a creature (skills, buffs, item slots).
    template <typename List>
    static bool HasDuplicates(const List& list) {
        for (auto a = std::begin(list); a != std::end(list); ++a) {
            for (auto b = std::next(a); b != std::end(list); ++b) {
                if (*a == *b) return true;
            }
        }
        return false;
    }

    // A point the agent can reach near `destination`: the end of a complete path to it, else
    // the end of a path to the mesh point nearest it within twice the agent's speed, else
    // the agent's own position.
    static engine::Vector2 NearestValidDestination(const NavMeshAgent2D& agent, engine::Vector2 destination);
    // Of the registered start positions, the nearest to `from` (3D distance; the first
    // registered among equals). With none registered, a content error is logged and
    // `configured` (the configuration's start position) is returned.
    static engine::Vector3 GetNearestStartPosition(const IStartPositions& manager, engine::Vector3 from,
                                                   engine::Vector3 configured);
    // Removes every listener of the interface event and makes `call` its only one, so a
    // panel that re-binds a button each frame never stacks callbacks. One form serves the
    // events without an argument, with a bool and with an object argument.
    template <class... A, class F>
    static void SetListener(engine::Event<A...>& event, F&& call) {
        event.Clear();
        event.Subscribe(std::forward<F>(call));
    }

    // The point of the collider's bounds nearest to the 2D position.
    static engine::Vector2 ClosestPointOnBounds(const engine::Collider2D& collider, engine::Vector2 position);

    Extensions() = delete;
};

}  // namespace zarvo
