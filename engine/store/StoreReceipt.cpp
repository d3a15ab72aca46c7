/*
 * Turns a purchase into one line of signed text and back. Sign checks the fields, joins them with
 * Payload and signs those bytes; Verify decodes the text, checks the signature and only then lets
 * ParsePayload split the bytes. Payload and ParsePayload must change together, and ValidField
 * keeps the separating line break out of the fields.
 */
#include "engine/store/StoreReceipt.hpp"

#include <charconv>
#include <vector>

#include "engine/crypto/Base64.hpp"

namespace engine::store {
namespace {

constexpr std::string_view kPrefix = "zr1.";
// Part of the signed bytes, so a signature by the same key over other content does not pass as a
// receipt.
constexpr std::string_view kHeader = "zarvo-store-receipt";

std::string Payload(const StoreReceipt& r) {
    return std::string(kHeader) + "\n" + r.productId + "\n" + r.transactionId + "\n" + r.account + "\n" +
           std::to_string(r.purchaseTime);
}

// The payload's fields after the header, or none when it does not have exactly four.
std::optional<StoreReceipt> ParsePayload(std::string_view payload) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t end = payload.find('\n', from);
        // For "a\nb" the parts are "a" and "b"; a trailing line break adds an empty last part,
        // which then fails the checks below.
        parts.push_back(payload.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    if (parts.size() != 5 || parts[0] != kHeader) return std::nullopt;
    for (std::size_t i = 1; i < 5; ++i)
        if (!StoreReceipts::ValidField(parts[i])) return std::nullopt;
    StoreReceipt receipt{std::string(parts[1]), std::string(parts[2]), std::string(parts[3]), 0};
    const std::string_view time = parts[4];
    // from_chars stops quietly at the first odd character: "12x" gives 12 with no error, so the
    // end must be checked too. A number too large for 64 bits sets the error.
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), receipt.purchaseTime);
    if (error != std::errc() || end != time.data() + time.size()) return std::nullopt;
    return receipt;
}

}  // namespace

bool StoreReceipts::ValidField(std::string_view field) {
    // The length 3 is given because a plain literal would end at the NUL and leave it out of the
    // search.
    return !field.empty() && field.size() <= MaxField && field.find_first_of(std::string_view("\n\r\0", 3)) ==
                                                             std::string_view::npos;
}

std::optional<std::string> StoreReceipts::Sign(const StoreReceipt& receipt, const crypto::Ed25519::PrivateKey& key) {
    if (!ValidField(receipt.productId) || !ValidField(receipt.transactionId) || !ValidField(receipt.account))
        return std::nullopt;
    const std::string payload = Payload(receipt);
    const auto signature = crypto::Ed25519::Sign(key, crypto::AsBytes(payload));
    if (!signature) return std::nullopt;
    std::string text = std::string(kPrefix) + crypto::Base64::Encode(crypto::AsBytes(payload)) + "." +
                       crypto::Base64::Encode(*signature);
    // With three 128-byte fields and a 10-digit time the payload is 417 bytes, 556 in Base64; with
    // the 88 of the signature, the prefix and the dot that makes 649. The test matters if the
    // limits grow, since Verify refuses longer text.
    if (text.size() > MaxText) return std::nullopt;
    return text;
}

std::variant<StoreReceipt, StoreReceipts::Refusal> StoreReceipts::Verify(std::string_view text,
                                                                          const crypto::Ed25519::PublicKey& key) {
    if (text.size() > MaxText || !text.starts_with(kPrefix)) return Refusal::Malformed;
    text.remove_prefix(kPrefix.size());
    // The prefix with its own dot is already gone, and Base64 has no dot, so the first one found
    // is the separator.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return Refusal::Malformed;
    const auto payload = crypto::Base64::Decode(text.substr(0, dot));
    const auto signature = crypto::Base64::Decode(text.substr(dot + 1));
    if (!payload || !signature) return Refusal::Malformed;
    if (!crypto::Ed25519::Verify(key, *payload, *signature)) return Refusal::BadSignature;
    auto receipt = ParsePayload({reinterpret_cast<const char*>(payload->data()), payload->size()});
    if (!receipt) return Refusal::Malformed;
    return std::move(*receipt);
}

}  // namespace engine::store
