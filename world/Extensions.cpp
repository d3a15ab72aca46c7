/*
 * Implements the world model's shared helpers: hierarchy search, text hashing, integer parsing and
 * choices of position. They keep no state between calls and report failure through their result,
 * such as null, a caller's default or a fallback position. Both integer parsers share one
 * template, and both hash overloads must run the same arithmetic to produce equal keys.
 */
#include "world/Extensions.hpp"

#include <charconv>
#include <limits>
#include <type_traits>

#include "engine/base/Utf16.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "framework/logging/Logs.hpp"
#include "world/IStartPositions.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"
#include "world/navigation/NavMeshUtils2D.hpp"

namespace zarvo {

// Recursion finishes one child's whole subtree before the next child, so a deep match under the
// first child wins over a direct second child.
engine::GameObject* Extensions::FindRecursively(engine::GameObject& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        if (auto* found = FindRecursively(root.Child(i), name)) return found;
    return nullptr;
}

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads the sign apart from the digits and parses the magnitude unsigned, so that the lowest value
// of T, whose magnitude exceeds T's maximum, can still be read.
template <typename T>
T ParseInteger(std::string_view text, T errVal) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits only from here: from_chars would also take a second sign.
    if (text.empty() || text.front() < '0' || text.front() > '9') return errVal;
    using U = std::make_unsigned_t<T>;
    U magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Rejects digits too large for U as well as leftovers, so "12x" gives errVal and not 12.
    if (ec != std::errc() || end != text.data() + text.size()) return errVal;
    // For 32 bits the limit is 2147483647, or 2147483648 after a minus: "-2147483648" is accepted,
    // "2147483648" gives errVal.
    const U limit = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
    if (magnitude > limit) return errVal;
    // Negating in the unsigned type avoids signed overflow at the lowest value.
    return negative ? static_cast<T>(U(0) - magnitude) : static_cast<T>(magnitude);
}

}  // namespace

std::int32_t Extensions::GetStableHashCode(std::u16string_view text) {
    std::uint32_t hash = 23;
    // Unsigned arithmetic makes the wrap well defined. For "ab": 23 * 31 + 97 = 810, then 810 * 31
    // + 98 = 25208.
    for (char16_t unit : text) hash = hash * 31 + unit;
    return static_cast<std::int32_t>(hash);
}

std::int32_t Extensions::GetStableHashCode(std::string_view utf8) {
    std::uint32_t hash = 23;
    // Must stay in step with the loop above; hashing the UTF-8 bytes directly would give other
    // keys for non-ASCII text.
    Utf16::ForEachUnit(utf8, [&hash](char16_t unit) { hash = hash * 31 + unit; });
    return static_cast<std::int32_t>(hash);
}

std::u16string Extensions::ToUtf16(std::string_view utf8) { return Utf16::FromUtf8(utf8); }

std::int32_t Extensions::ToInt(std::string_view value, std::int32_t errVal) {
    return ParseInteger<std::int32_t>(value, errVal);
}

std::int64_t Extensions::ToLong(std::string_view value, std::int64_t errVal) {
    return ParseInteger<std::int64_t>(value, errVal);
}

engine::Vector2 Extensions::NearestValidDestination(const NavMeshAgent2D& agent, engine::Vector2 destination) {
    const engine::Vector2 own = agent.Owner().Position().XY();
    NavMeshPath2D path;
    // The corner test guards back(), which is undefined on an empty list.
    if (agent.CalculatePath(destination, path) && !path.corners.empty()) return path.corners.back();
    engine::NavMesh* mesh = engine::Navigation::Mesh();
    if (!mesh) return own;
    // The search radius grows with speed: an agent of speed 3 looks up to 6 units around the
    // destination.
    const auto found = mesh->SamplePosition(NavMeshUtils2D::ProjectTo3D(destination), 2 * agent.speed);
    if (!found) return own;
    // The sampled point may lie on a part of the mesh the agent can't get to, so it needs a path
    // of its own before it counts.
    if (!agent.CalculatePath(NavMeshUtils2D::ProjectTo2D(*found), path) || path.corners.empty()) return own;
    return path.corners.back();
}

engine::Vector3 Extensions::GetNearestStartPosition(const IStartPositions& manager, engine::Vector3 from,
                                                    engine::Vector3 configured) {
    const std::vector<engine::Vector3> positions = manager.StartPositions();
    if (positions.empty()) {
        Logs::Error(
            "Content error: no start position is registered in this scene; using the configured start position");
        return configured;
    }
    std::size_t best = 0;
    // Squared lengths give the same order as distances without a square root, and the strict
    // comparison keeps the earlier position on a tie.
    for (std::size_t i = 1; i < positions.size(); ++i)
        if ((positions[i] - from).SqrMagnitude() < (positions[best] - from).SqrMagnitude()) best = i;
    return positions[best];
}

// Measures against the bounds and not the collider's outline, so the result can lie off the actual
// shape.
engine::Vector2 Extensions::ClosestPointOnBounds(const engine::Collider2D& collider, engine::Vector2 position) {
    return collider.Bounds().ClosestPoint(position);
}

}  // namespace zarvo
