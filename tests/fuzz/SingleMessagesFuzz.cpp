// Fuzz target for the single-server path's messages on its game port: every message of
// the path's table read from the same bytes. Whatever the input, reading must end in a
// message or a refusal, never in a crash, a hang or a huge allocation; a message that was
// read writes bytes that read back to the same bytes. Built with libFuzzer under clang;
// otherwise ReplayMain.cpp replays files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <tuple>
#include <vector>

#include "zones/single/SingleMessages.hpp"

namespace {

template <class M>
void ReadAs(std::span<const std::uint8_t> payload) {
    const auto message = zarvo::single::ReadMessage<M>(payload);
    if (!message) return;
    const std::vector<std::uint8_t> written = engine::NetWrite(*message);
    const auto again = zarvo::single::ReadMessage<M>(written);
    if (!again || engine::NetWrite(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> payload(data, size);
    std::apply([&](auto... sample) { (ReadAs<decltype(sample)>(payload), ...); }, zarvo::single::SingleMessages{});
    return 0;
}
