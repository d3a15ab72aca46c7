#pragma once
// The framework's op codes, each declared once in ZARVO_KEL_OP_CODES. A row holds:
//   name      the op code's name (KelOpCodes::name)
//   code      its 16-bit value
//   request   the body of the request or push (BodyForm)
//   answer    the body of a Success answer (BodyForm); refusals answer a text
//   body      Plain, or Sealed: the request body travels in the AES envelope of the
//             connection's key (key exchange 32001), and a peer without a key is refused
//   needs     Anyone, or Level: a permission level of at least a setting of the module
//             that handles the op code, checked before the body is read
// From the rows follow the KelOpCodes constants, the kKelOpCodeTable array (lookups, the
// protocol page and its test) and the typed handler registration of the master host, which
// decodes the request form before the handler runs (framework/master/host/OpCodeHandler.hpp).
//
// A later table (commands, calls and synchronised fields of the game protocol) takes the
// same shape: one row per entry, one X-macro, the constants, the runtime table and the
// typed sender and reader all generated from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarvo {

enum class BodyForm : std::uint8_t {
    Nothing,     // no body (a body that comes anyway is ignored)
    Bytes,       // raw bytes
    Text,        // UTF-8 text, no length prefix
    Int,         // a big-endian signed 32-bit integer, exactly 4 bytes
    TextMap,     // a text-to-text dictionary in its own byte form
    TextList,    // a list of texts in its own byte form
    Packet,      // a framework packet; its type is the one the handler takes
    PacketList,  // an int32 count, then that many packets
};

enum class BodySeal : std::uint8_t { Plain, Sealed };
enum class OpCodeNeeds : std::uint8_t { Anyone, Level };

struct OpCodeInfo {
    std::int16_t code;
    std::string_view name;
    BodyForm request;
    BodyForm answer;
    BodySeal body;
    OpCodeNeeds needs;
};

// clang-format off
//    name                          code   request     answer      body    needs
#define ZARVO_KEL_OP_CODES(OP)                                                              \
    OP(AesKeyRequest,               32001, Text,       Bytes,      Plain,  Anyone)          \
    OP(RequestPermissionLevel,      32002, Text,       Int,        Plain,  Anyone)          \
    OP(PeerGuidRequest,             32003, Nothing,    Bytes,      Plain,  Anyone)          \
    OP(RegisterRoom,                32004, Packet,     Int,        Plain,  Level)           \
    OP(DestroyRoom,                 32005, Int,        Nothing,    Plain,  Anyone)          \
    OP(SaveRoomOptions,             32006, Packet,     Nothing,    Plain,  Anyone)          \
    OP(GetRoomAccess,               32007, Packet,     Packet,     Plain,  Anyone)          \
    OP(ProvideRoomAccessCheck,      32008, Packet,     Packet,     Plain,  Anyone)          \
    OP(ValidateRoomAccess,          32009, Packet,     Packet,     Plain,  Anyone)          \
    OP(PlayerLeftRoom,              32010, Packet,     Nothing,    Plain,  Anyone)          \
    OP(RegisterSpawner,             32011, Packet,     Int,        Plain,  Level)           \
    OP(SpawnRequest,                32012, Packet,     Nothing,    Plain,  Anyone)          \
    OP(ClientsSpawnRequest,         32013, Packet,     Int,        Plain,  Anyone)          \
    OP(SpawnRequestStatusChange,    32014, Packet,     Nothing,    Plain,  Anyone)          \
    OP(RegisterSpawnedProcess,      32015, Packet,     TextMap,    Plain,  Anyone)          \
    OP(CompleteSpawnProcess,        32016, Packet,     Nothing,    Plain,  Anyone)          \
    OP(KillSpawnedProcess,          32017, Packet,     Nothing,    Plain,  Anyone)          \
    OP(ProcessStarted,              32018, Packet,     Nothing,    Plain,  Anyone)          \
    OP(ProcessKilled,               32019, Int,        Nothing,    Plain,  Anyone)          \
    OP(AbortSpawnRequest,           32020, Bytes,      Nothing,    Plain,  Anyone)          \
    OP(GetSpawnFinalizationData,    32021, Int,        TextMap,    Plain,  Anyone)          \
    OP(UpdateSpawnerProcessesCount, 32022, Packet,     Nothing,    Plain,  Anyone)          \
    OP(FindGames,                   32023, TextMap,    PacketList, Plain,  Anyone)          \
    OP(LogIn,                       32024, TextMap,    Packet,     Sealed, Anyone)          \
    OP(RegisterAccount,             32025, TextMap,    Nothing,    Sealed, Anyone)          \
    OP(PasswordResetCodeRequest,    32026, Text,       Nothing,    Plain,  Anyone)          \
    OP(RequestEmailConfirmCode,     32027, Nothing,    Nothing,    Plain,  Anyone)          \
    OP(ConfirmEmail,                32028, Text,       Nothing,    Plain,  Anyone)          \
    OP(GetLoggedInCount,            32029, Nothing,    Int,        Plain,  Anyone)          \
    OP(PasswordChange,              32030, TextMap,    Nothing,    Sealed, Anyone)          \
    OP(GetPeerAccountInfo,          32031, Int,        Packet,     Plain,  Level)           \
    OP(PickUsername,                32032, Text,       Nothing,    Plain,  Anyone)          \
    OP(JoinChannel,                 32033, Text,       Nothing,    Plain,  Anyone)          \
    OP(LeaveChannel,                32034, Text,       Nothing,    Plain,  Anyone)          \
    OP(GetCurrentChannels,          32035, Nothing,    TextList,   Plain,  Anyone)          \
    OP(ChatMessage,                 32036, Packet,     Nothing,    Plain,  Anyone)          \
    OP(GetUsersInChannel,           32037, Text,       TextList,   Plain,  Anyone)          \
    OP(UserJoinedChannel,           32038, TextList,   Nothing,    Plain,  Anyone)          \
    OP(UserLeftChannel,             32039, TextList,   Nothing,    Plain,  Anyone)          \
    OP(SetDefaultChannel,           32040, Text,       Nothing,    Plain,  Anyone)          \
    OP(JoinLobby,                   32041, Int,        Packet,     Plain,  Anyone)          \
    OP(LeaveLobby,                  32042, Int,        Nothing,    Plain,  Anyone)          \
    OP(CreateLobby,                 32043, TextMap,    Int,        Plain,  Level)           \
    OP(SetLobbyProperties,          32045, Packet,     Nothing,    Plain,  Anyone)          \
    OP(SetMyLobbyProperties,        32046, TextMap,    Nothing,    Plain,  Anyone)          \
    OP(LobbySetReady,               32047, Int,        Nothing,    Plain,  Anyone)          \
    OP(LobbyStartGame,              32048, Nothing,    Nothing,    Plain,  Anyone)          \
    OP(LobbyChatMessage,            32049, Packet,     Nothing,    Plain,  Anyone)          \
    OP(LobbySendChatMessage,        32050, Text,       Nothing,    Plain,  Anyone)          \
    OP(JoinLobbyTeam,               32051, Packet,     Nothing,    Plain,  Anyone)          \
    OP(LobbyMasterChange,           32054, Text,       Nothing,    Plain,  Anyone)          \
    OP(LobbyStateChange,            32055, Int,        Nothing,    Plain,  Anyone)          \
    OP(LobbyStatusTextChange,       32056, Text,       Nothing,    Plain,  Anyone)          \
    OP(LeftLobby,                   32058, Int,        Nothing,    Plain,  Anyone)          \
    OP(LobbyPropertyChanged,        32059, Packet,     Nothing,    Plain,  Anyone)          \
    OP(LobbyMemberJoined,           32060, Packet,     Nothing,    Plain,  Anyone)          \
    OP(LobbyMemberLeft,             32061, Text,       Nothing,    Plain,  Anyone)          \
    OP(LobbyMemberChangedTeam,      32062, Packet,     Nothing,    Plain,  Anyone)          \
    OP(LobbyMemberReadyStatusChange,32063, Packet,     Nothing,    Plain,  Anyone)          \
    OP(LobbyMemberPropertyChanged,  32064, Packet,     Nothing,    Plain,  Anyone)          \
    OP(GetLobbyRoomAccess,          32065, TextMap,    Packet,     Plain,  Anyone)          \
    OP(GetLobbyMemberData,          32066, Packet,     Packet,     Plain,  Anyone)          \
    OP(GetLobbyInfo,                32067, Int,        Packet,     Plain,  Anyone)          \
    OP(ClientProfileRequest,        32068, Int,        Bytes,      Plain,  Anyone)          \
    OP(ServerProfileRequest,        32069, Text,       Bytes,      Plain,  Level)           \
    OP(UpdateServerProfile,         32070, Bytes,      Nothing,    Plain,  Level)           \
    OP(UpdateClientProfile,         32071, Bytes,      Nothing,    Plain,  Anyone)
// clang-format on

#define ZARVO_OP_CODE_ROW(name, code, request, answer, body, needs) \
    OpCodeInfo{code, #name, BodyForm::request, BodyForm::answer, BodySeal::body, OpCodeNeeds::needs},
inline constexpr std::array kKelOpCodeTable{ZARVO_KEL_OP_CODES(ZARVO_OP_CODE_ROW)};
#undef ZARVO_OP_CODE_ROW

// Rows in ascending order of their codes, so that no code is declared twice.
constexpr bool CodesAscend() {
    for (std::size_t i = 1; i < kKelOpCodeTable.size(); ++i)
        if (kKelOpCodeTable[i - 1].code >= kKelOpCodeTable[i].code) return false;
    return true;
}
static_assert(CodesAscend(), "op codes must be unique and in ascending order");

// The position of an op code in the table; the table's size for a code that is not in it.
constexpr std::size_t OpCodeIndex(std::int16_t code) {
    for (std::size_t i = 0; i < kKelOpCodeTable.size(); ++i)
        if (kKelOpCodeTable[i].code == code) return i;
    return kKelOpCodeTable.size();
}

// The row of an op code; null for a code that is not in the table.
inline const OpCodeInfo* FindOpCode(std::int16_t code) {
    const std::size_t index = OpCodeIndex(code);
    return index < kKelOpCodeTable.size() ? &kKelOpCodeTable[index] : nullptr;
}

// The row of an op code known at compile time; a code outside the table does not compile.
template <std::int16_t Code>
constexpr const OpCodeInfo& OpCodeRow() {
    constexpr std::size_t index = OpCodeIndex(Code);
    static_assert(index < kKelOpCodeTable.size(), "the op code has no row in ZARVO_KEL_OP_CODES");
    return kKelOpCodeTable[index];
}

// The names of the forms, seals and needs as the protocol page writes them.
constexpr std::string_view FormName(BodyForm form) {
    switch (form) {
        case BodyForm::Nothing:
            return "nothing";
        case BodyForm::Bytes:
            return "bytes";
        case BodyForm::Text:
            return "text";
        case BodyForm::Int:
            return "int";
        case BodyForm::TextMap:
            return "text map";
        case BodyForm::TextList:
            return "text list";
        case BodyForm::Packet:
            return "packet";
        case BodyForm::PacketList:
            return "packet list";
    }
    return "?";
}

}  // namespace zarvo
