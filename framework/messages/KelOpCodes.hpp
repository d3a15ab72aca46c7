#pragma once
// The framework's op codes: the requests and pushes between the master and its
// clients, spawners and game servers.
#include <cstdint>

namespace zarvo {

struct KelOpCodes {
    static constexpr std::int16_t Error = -1;

    // Security and the peer's identity (answered by the master host itself).
    static constexpr std::int16_t AesKeyRequest = 32001;
    static constexpr std::int16_t RequestPermissionLevel = 32002;
    static constexpr std::int16_t PeerGuidRequest = 32003;

    // Rooms.
    static constexpr std::int16_t RegisterRoom = 32004;
    static constexpr std::int16_t DestroyRoom = 32005;
    static constexpr std::int16_t SaveRoomOptions = 32006;
    static constexpr std::int16_t GetRoomAccess = 32007;
    static constexpr std::int16_t ProvideRoomAccessCheck = 32008;
    static constexpr std::int16_t ValidateRoomAccess = 32009;
    static constexpr std::int16_t PlayerLeftRoom = 32010;

    // Spawners and spawned processes.
    static constexpr std::int16_t RegisterSpawner = 32011;
    static constexpr std::int16_t SpawnRequest = 32012;
    static constexpr std::int16_t ClientsSpawnRequest = 32013;
    static constexpr std::int16_t SpawnRequestStatusChange = 32014;
    static constexpr std::int16_t RegisterSpawnedProcess = 32015;
    static constexpr std::int16_t CompleteSpawnProcess = 32016;
    static constexpr std::int16_t KillSpawnedProcess = 32017;
    static constexpr std::int16_t ProcessStarted = 32018;
    static constexpr std::int16_t ProcessKilled = 32019;
    static constexpr std::int16_t AbortSpawnRequest = 32020;
    static constexpr std::int16_t GetSpawnFinalizationData = 32021;
    static constexpr std::int16_t UpdateSpawnerProcessesCount = 32022;

    // Matchmaking.
    static constexpr std::int16_t FindGames = 32023;

    // Accounts.
    static constexpr std::int16_t LogIn = 32024;
    static constexpr std::int16_t RegisterAccount = 32025;
    static constexpr std::int16_t PasswordResetCodeRequest = 32026;
    static constexpr std::int16_t RequestEmailConfirmCode = 32027;
    static constexpr std::int16_t ConfirmEmail = 32028;
    static constexpr std::int16_t GetLoggedInCount = 32029;
    static constexpr std::int16_t PasswordChange = 32030;
    static constexpr std::int16_t GetPeerAccountInfo = 32031;

    // Chat.
    static constexpr std::int16_t PickUsername = 32032;
    static constexpr std::int16_t JoinChannel = 32033;
    static constexpr std::int16_t LeaveChannel = 32034;
    static constexpr std::int16_t GetCurrentChannels = 32035;
    static constexpr std::int16_t ChatMessage = 32036;
    static constexpr std::int16_t GetUsersInChannel = 32037;
    static constexpr std::int16_t UserJoinedChannel = 32038;
    static constexpr std::int16_t UserLeftChannel = 32039;
    static constexpr std::int16_t SetDefaultChannel = 32040;

    // Lobbies.
    static constexpr std::int16_t JoinLobby = 32041;
    static constexpr std::int16_t LeaveLobby = 32042;
    static constexpr std::int16_t CreateLobby = 32043;
    static constexpr std::int16_t SetLobbyProperties = 32045;
    static constexpr std::int16_t SetMyLobbyProperties = 32046;
    static constexpr std::int16_t LobbySetReady = 32047;
    static constexpr std::int16_t LobbyStartGame = 32048;
    static constexpr std::int16_t LobbyChatMessage = 32049;
    static constexpr std::int16_t LobbySendChatMessage = 32050;
    static constexpr std::int16_t JoinLobbyTeam = 32051;
    static constexpr std::int16_t LobbyMasterChange = 32054;
    static constexpr std::int16_t LobbyStateChange = 32055;
    static constexpr std::int16_t LobbyStatusTextChange = 32056;
    static constexpr std::int16_t LeftLobby = 32058;
    static constexpr std::int16_t LobbyPropertyChanged = 32059;
    static constexpr std::int16_t LobbyMemberJoined = 32060;
    static constexpr std::int16_t LobbyMemberLeft = 32061;
    static constexpr std::int16_t LobbyMemberChangedTeam = 32062;
    static constexpr std::int16_t LobbyMemberReadyStatusChange = 32063;
    static constexpr std::int16_t LobbyMemberPropertyChanged = 32064;
    static constexpr std::int16_t GetLobbyRoomAccess = 32065;
    static constexpr std::int16_t GetLobbyMemberData = 32066;
    static constexpr std::int16_t GetLobbyInfo = 32067;

    // Profiles.
    static constexpr std::int16_t ClientProfileRequest = 32068;
    static constexpr std::int16_t ServerProfileRequest = 32069;
    static constexpr std::int16_t UpdateServerProfile = 32070;
    static constexpr std::int16_t UpdateClientProfile = 32071;

    KelOpCodes() = delete;
};

}  // namespace zarvo
