// Fuzz target for the store receipts that a client hands to a map server: whatever the
// text, Verify ends in the signed fields or a refusal, never in a crash, a hang or a huge
// allocation, and fields it gives back keep the receipt's rules. The key is fixed (the
// seed below), so the corpus holds receipts that verify. Built with libFuzzer under clang;
// otherwise ReplayMain.cpp replays files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "engine/store/StoreReceipt.hpp"

namespace {

using engine::store::StoreReceipt;
using engine::store::StoreReceipts;

const engine::crypto::Ed25519::PublicKey& Key() {
    static const auto key = [] {
        engine::crypto::Ed25519::PrivateKey seed{};
        for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i * 7 + 1);
        return *engine::crypto::Ed25519::PublicOf(seed);
    }();
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = StoreReceipts::Verify(text, Key());
    if (const auto* receipt = std::get_if<StoreReceipt>(&result)) {
        if (!StoreReceipts::ValidField(receipt->productId) || !StoreReceipts::ValidField(receipt->transactionId) ||
            !StoreReceipts::ValidField(receipt->account))
            std::abort();
    }
    return 0;
}
