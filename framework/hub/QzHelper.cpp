/*
 * Makes random identifiers, converts colours to and from hexadecimal text, and builds default
 * transport settings. Bad input and a failed random source are reported by exceptions, so callers
 * never receive a partial result.
 */
#include "framework/hub/QzHelper.hpp"

#include "engine/base/Hex.hpp"
#include "engine/crypto/Guid.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>

namespace zarvo {
namespace {

constexpr int kGuidTextLength = 36;

}  // namespace

std::string QzHelper::NewGuidText() {
    // A version-4 GUID from the cryptographic random source.
    if (auto text = engine::crypto::Guid::NewText()) return *std::move(text);
    throw std::runtime_error("the random source failed to make a GUID");
}

std::string QzHelper::CreateRandomString(int length) {
    if (length < 0) throw std::invalid_argument("length cannot be less than zero.");
    // Without this bound, resize would lengthen the text with null characters instead of cutting
    // it.
    if (length > kGuidTextLength) throw std::out_of_range("length cannot be greater than 36.");
    std::string text = NewGuidText();
    // The hyphens count: length 8 gives the first group of digits, length 9 that group and a
    // hyphen, and 0 an empty text.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string QzHelper::ColorToHex(const engine::Color& color) {
    using engine::Color;
    const std::uint8_t bytes[] = {Color::Byte(color.r), Color::Byte(color.g), Color::Byte(color.b),
                                  Color::Byte(color.a)};
    return engine::Hex::Encode(bytes, engine::Hex::Case::Upper);
}

engine::Color QzHelper::HexToColor(std::string_view text) {
    // Only a minimum is checked; characters after the sixth are ignored, so alpha digits written
    // by ColorToHex are dropped on the way back.
    if (text.size() < 6) throw std::invalid_argument("a colour needs six hexadecimal digits");
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const int high = engine::Hex::Digit(text[2 * i]);
        const int low = engine::Hex::Digit(text[2 * i + 1]);
        if (high < 0 || low < 0) throw std::invalid_argument("a colour needs six hexadecimal digits");
        // For "FF8000" the channels are 255/255 = 1, 128/255 = about 0.502, and 0.
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return engine::Color{channels[0], channels[1], channels[2], 1.0f};
}

engine::net::TransportSettings QzHelper::CreateDefaultConnectionConfig() {
    engine::net::TransportSettings settings;
    settings.channels = {engine::net::ChannelKind::ReliableSequenced, engine::net::ChannelKind::UnreliableFragmented};
    return settings;
}

}  // namespace zarvo
