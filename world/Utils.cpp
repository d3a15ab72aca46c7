/*
 * Holds small helpers that share one piece of state, the atomic headless flag. The noun parsers
 * scan bytes, so multi-byte UTF-8 characters count neither as capitals nor as small letters, while
 * the white-space test decodes them. The physics helpers read positions and parents from live
 * objects. A missing result comes back as an empty text or a null pointer.
 */
#include "world/Utils.hpp"

#include "engine/base/Hex.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "world/Extensions.hpp"
#include "world/IPlayerController.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zarvo {
namespace {

// Relaxed order is enough because no other data is published through this flag.
std::atomic<bool> headless{false};

// Tests one UTF-16 unit. Unicode has no white space above U+FFFF, so surrogate halves simply fail
// the test.
bool IsWhiteSpaceUnit(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }

// Expects a capital at start and does not check it. FireBall from 0 gives Fire, and HTTPServer
// from 0 gives H.
std::string NounAt(std::string_view text, std::size_t start) {
    std::size_t end = start + 1;
    while (end < text.size() && IsSmall(text[end])) ++end;
    return std::string(text.substr(start, end - start));
}

}  // namespace

std::int64_t Utils::Clamp(std::int64_t value, std::int64_t min, std::int64_t max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

bool Utils::IsHeadless() { return headless.load(std::memory_order_relaxed); }

void Utils::SetHeadless(bool value) { headless.store(value, std::memory_order_relaxed); }

bool Utils::IsNullOrWhiteSpace(std::optional<std::string_view> value) {
    if (!value) return true;
    bool ascii = true;
    for (char c : *value) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (!IsWhiteSpaceUnit(static_cast<char16_t>(c))) return false;
    }
    if (ascii) return true;
    // Reached when the text is blank up to its first non-ASCII byte. The whole text is then
    // decoded, since a space such as U+3000 spans several bytes.
    for (char16_t unit : Extensions::ToUtf16(*value)) {
        if (!IsWhiteSpaceUnit(unit)) return false;
    }
    return true;
}

std::string Utils::ParseFirstNoun(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsCapital(text[i])) return NounAt(text, i);
    }
    return {};
}

std::string Utils::ParseLastNoun(std::string_view text) {
    // Every capital starts a new match, so the last match starts at the last capital.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (IsCapital(text[i])) return NounAt(text, i);
    }
    return {};
}

std::string Utils::PrettySeconds(double seconds) {
    if (!(seconds > 0)) return "0s";  // also NaN
    // Whole milliseconds, half away from zero; capped so the count fits 64 bits.
    const double ms = std::floor(std::min(seconds * 1000.0 + 0.5, 9.0e18));
    // Infinity also ends at the cap, so the cast stays in range. 93784 seconds make 93784000 ms: 1
    // day, 2 hours, 3 minutes and 4 seconds.
    const auto total = static_cast<std::int64_t>(ms);
    const std::int64_t days = total / 86'400'000;
    const std::int64_t hours = total / 3'600'000 % 24;
    const std::int64_t minutes = total / 60'000 % 60;
    const std::int64_t secs = total / 1000 % 60;
    const std::int64_t millis = total % 1000;

    std::string text;
    auto part = [&text](bool blank, std::int64_t value, char unit) {
        if (blank) text += ' ';
        text += std::to_string(value);
        text += unit;
    };
    // Days can only come first and so take no blank; the later parts carry one even when nothing
    // precedes them.
    if (days > 0) part(false, days, 'd');
    if (hours > 0) part(true, hours, 'h');
    if (minutes > 0) part(true, minutes, 'm');
    // A fraction makes the seconds show even at zero: after the leading blank, 60.25 gives 1m 0.2s
    // and 1.05 gives 1.0s.
    if (millis > 0) {
        text += ' ';
        text += std::to_string(secs);
        text += '.';
        part(false, millis / 100, 's');
    } else if (secs > 0) {
        part(true, secs, 's');
    }
    return text.empty() ? "0s" : text;
}

std::string Utils::PBKDF2Hash(std::string_view text, std::string_view salt) {
    namespace crypto = engine::crypto;
    // The iteration count and length shape the digest, so changing either gives digests that no
    // longer match earlier ones.
    const auto digest = crypto::Pbkdf2::HmacSha1(crypto::AsBytes(text), crypto::AsBytes(salt), 10000, 20);
    if (!digest) return {};
    return engine::Hex::Encode(*digest, engine::Hex::Case::Upper);
}

float Utils::ClosestDistance(const engine::Collider2D& a, const engine::Collider2D& b) {
    // Each box is measured towards the other object's position. On one axis, boxes of half-width 1
    // centred on objects at 0 and 5 give the points 1 and 4, so the distance is 3.
    const engine::Vector2 onA = a.Bounds().ClosestPoint(b.Owner().Position().XY());
    const engine::Vector2 onB = b.Bounds().ClosestPoint(a.Owner().Position().XY());
    return (onA - onB).Magnitude();
}

engine::RaycastHit2D Utils::Raycast2DWithout(engine::Vector3 origin, engine::Vector3 direction,
                                             const engine::GameObject& ignore) {
    // Inactive descendants have no colliders in the world, so the test by ancestry covers
    // them too.
    auto underIgnored = [&ignore](const engine::Collider2D& c) {
        // Starts at the collider's own object, so ignore itself matches as well as its
        // descendants.
        for (const engine::GameObject* o = &c.Owner(); o; o = o->Parent())
            if (o == &ignore) return true;
        return false;
    };
    return engine::Physics2D::GetRayIntersection(origin, direction, engine::Physics2D::Infinity,
                                                 engine::LayerMask::DefaultRaycastLayers, underIgnored);
}

engine::GameObject* Utils::GetObjectFromPlayerControllers(const std::vector<const IPlayerController*>& controllers) {
    for (const IPlayerController* controller : controllers)
        if (controller)
            if (engine::GameObject* object = controller->ControlledObject()) return object;
    return nullptr;
}

}  // namespace zarvo
