#pragma once
// Every framework packet and record, listed once. The round-trip and truncation tests,
// the byte fixtures and the fuzz target take their cases from this list, so a new packet
// is one more entry here.
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/packets/ChatMessagePacket.hpp"
#include "framework/packets/ClientsSpawnRequestPacket.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/KillSpawnedProcessPacket.hpp"
#include "framework/packets/LobbyChatPacket.hpp"
#include "framework/packets/LobbyDataPacket.hpp"
#include "framework/packets/LobbyJoinTeamPacket.hpp"
#include "framework/packets/LobbyMemberData.hpp"
#include "framework/packets/LobbyMemberPropChangePacket.hpp"
#include "framework/packets/LobbyPropertiesSetPacket.hpp"
#include "framework/packets/LobbyPropertyData.hpp"
#include "framework/packets/LobbyTeamData.hpp"
#include "framework/packets/PeerAccountInfoPacket.hpp"
#include "framework/packets/PlayerLeftRoomPacket.hpp"
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/RoomOptions.hpp"
#include "framework/packets/SaveRoomOptionsPacket.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "framework/packets/SpawnStatusUpdatePacket.hpp"
#include "framework/packets/SpawnedProcessStartedPacket.hpp"
#include "framework/packets/SpawnerOptions.hpp"
#include "framework/packets/StringPairPacket.hpp"
#include "framework/packets/UsernameAndPeerIdPacket.hpp"
#include "framework/wire/TypeList.hpp"

namespace zarvo {

using FrameworkPackets =
    TypeList<AccountInfoPacket, ChatMessagePacket, ClientsSpawnRequestPacket, GameInfoPacket, IntPairPacket,
             KillSpawnedProcessPacket, PeerAccountInfoPacket, PlayerLeftRoomPacket, RegisterSpawnedProcessPacket,
             RoomAccessPacket, RoomAccessProvideCheckPacket, RoomAccessRequestPacket, RoomAccessValidatePacket,
             RoomOptions, SaveRoomOptionsPacket, SpawnFinalizationPacket, SpawnRequestPacket, SpawnStatusUpdatePacket,
             SpawnedProcessStartedPacket, SpawnerOptions, StringPairPacket, UsernameAndPeerIdPacket, LobbyChatPacket,
             LobbyJoinTeamPacket, LobbyMemberData, LobbyMemberPropChangePacket, LobbyPropertiesSetPacket,
             LobbyPropertyData, LobbyTeamData, LobbyDataPacket>;

}  // namespace zarvo
