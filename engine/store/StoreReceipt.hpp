#pragma once
// A store's receipt of one purchase, signed by the store (Ed25519, StoreKeys):
//
//     "zr1." + Base64(payload) + "." + Base64(signature over the payload bytes)
//     payload = "zarvo-store-receipt\n" product id "\n" transaction id "\n" account "\n"
//               purchase time (decimal Unix seconds)
//
// Each field is 1 to MaxField bytes of text without a line break or a NUL; a receipt
// text is at most MaxText bytes. Verify checks the form and the signature and gives the
// signed fields back; whether they fit the purchase at hand (the product, the transaction,
// the account of the player) is the caller's check. Any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/crypto/Ed25519.hpp"

namespace engine::store {

struct StoreReceipt {
    std::string productId;
    std::string transactionId;
    std::string account;
    std::int64_t purchaseTime = 0;  // Unix seconds

    bool operator==(const StoreReceipt&) const = default;
};

struct StoreReceipts {
    static constexpr std::size_t MaxField = 128;
    static constexpr std::size_t MaxText = 1024;

    enum class Refusal { Malformed, BadSignature };

    // The signed text; none for a field outside the rules above or a failed signature.
    static std::optional<std::string> Sign(const StoreReceipt& receipt, const crypto::Ed25519::PrivateKey& key);
    // The signed fields, or why the text is refused.
    static std::variant<StoreReceipt, Refusal> Verify(std::string_view text, const crypto::Ed25519::PublicKey& key);
    // Whether a field keeps the rules (the senders check their values with it).
    static bool ValidField(std::string_view field);
};

}  // namespace engine::store
