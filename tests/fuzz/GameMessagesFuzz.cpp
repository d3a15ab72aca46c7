// Fuzz target for the game's bodies on the master's frame: every request and answer form of
// the game's op-code table read from the same bytes. Whatever the input, decoding must end
// in a value or a refusal (a std::runtime_error), never in a crash, a hang or a huge
// allocation; a value that was read writes bytes that read back to the same bytes. Built
// with libFuzzer under clang; otherwise ReplayMain.cpp replays files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

#include "zones/GameOpCodes.hpp"

namespace {

using namespace zarvo;

template <class T>
void ReadAs(std::span<const std::uint8_t> body) {
    T value;
    try {
        value = DecodeGameBody<T>(body);
    } catch (const std::runtime_error&) {
        return;
    }
    std::vector<std::uint8_t> written;
    try {
        written = EncodeGameBody(value);
    } catch (const std::runtime_error&) {
        return;  // a repaired text may be too long to write
    }
    if (EncodeGameBody(DecodeGameBody<T>(written)) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> body(data, size);
#define ZARVO_GAME_FUZZ_ROW(name, code, request, answer) \
    ReadAs<request>(body);                               \
    ReadAs<answer>(body);
    ZARVO_GAME_OP_CODES(ZARVO_GAME_FUZZ_ROW)
#undef ZARVO_GAME_FUZZ_ROW
    ReadAs<CharacterSelectMsg>(body);
    return 0;
}
