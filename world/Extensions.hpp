#pragma once
// Shared helpers on texts and lists used throughout the world model.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace zarvo {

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

    Extensions() = delete;
};

}  // namespace zarvo
