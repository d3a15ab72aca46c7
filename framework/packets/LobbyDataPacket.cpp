#include "framework/packets/LobbyDataPacket.hpp"

#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "framework/wire/SerializationError.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

void WriteCount(EndianBinaryWriter& writer, std::size_t count, std::string_view what) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw SerializationError("Too many " + std::string(what) + " in a lobby");
    }
    writer.Write(static_cast<std::int32_t>(count));
}

template <typename Entries>
void WriteEntries(EndianBinaryWriter& writer, const Entries& entries, std::string_view what) {
    WriteCount(writer, entries.size(), what);
    for (const auto& [key, record] : entries) {
        if (!record) throw SerializationError("Lobby " + std::string(what) + " entry '" + key + "' has no record");
        writer.Write(key);
        record->ToBinaryWriter(writer);
    }
}

// Each entry is a key text (2 bytes at least) and a record.
template <typename Entries, typename Create>
Entries ReadEntries(EndianBinaryReader& reader, Create create) {
    const std::int32_t count = reader.ReadCount(2);
    Entries entries;
    std::unordered_map<std::string, std::size_t> indexOf;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadString();
        auto record = create();
        if (!record) throw std::logic_error("A lobby record factory returned no record");
        record->FromBinaryReader(reader);
        auto [it, added] = indexOf.try_emplace(key, entries.size());
        if (added) {
            entries.emplace_back(std::move(key), std::move(record));
        } else {
            entries[it->second].second = std::move(record);
        }
    }
    return entries;
}

}  // namespace

std::shared_ptr<LobbyMemberData> LobbyDataPacket::CreateLobbyMemberData() const {
    return std::make_shared<LobbyMemberData>();
}

std::shared_ptr<LobbyTeamData> LobbyDataPacket::CreateTeamData() const { return std::make_shared<LobbyTeamData>(); }

void LobbyDataPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(static_cast<std::int32_t>(LobbyState));
    writer.Write(LobbyType);
    writer.Write(StatusText);
    writer.Write(GameMaster);
    writer.Write(CurrentUserUsername);
    writer.Write(LobbyId);
    writer.Write(LobbyName);
    SerializationExtensions::WriteDictionary(writer, LobbyProperties);
    writer.Write(MaxPlayers);
    WriteCount(writer, AdditionalData.size(), "additional bytes");
    writer.Write(std::span<const std::uint8_t>(AdditionalData));
    WriteEntries(writer, Players, "players");
    WriteEntries(writer, Teams, "teams");
    WriteCount(writer, Controls.size(), "controls");
    for (const auto& control : Controls) control.ToBinaryWriter(writer);
    writer.Write(EnableManualStart);
    writer.Write(EnableReadySystem);
    writer.Write(EnableTeamSwitching);
}

void LobbyDataPacket::FromBinaryReader(EndianBinaryReader& reader) {
    LobbyState = static_cast<zarvo::LobbyState>(reader.ReadInt32());
    LobbyType = reader.ReadString();
    StatusText = reader.ReadString();
    GameMaster = reader.ReadString();
    CurrentUserUsername = reader.ReadString();
    LobbyId = reader.ReadInt32();
    LobbyName = reader.ReadString();
    LobbyProperties = SerializationExtensions::ReadDictionary(reader);
    MaxPlayers = reader.ReadInt32();

    const std::int32_t additionalLength = reader.ReadInt32();
    AdditionalData.clear();
    if (additionalLength > 0) {
        const auto bytes = reader.ReadSpan(static_cast<std::size_t>(additionalLength));
        AdditionalData.assign(bytes.begin(), bytes.end());
    }

    Players = ReadEntries<MemberEntries>(reader, [this] { return CreateLobbyMemberData(); });
    Teams = ReadEntries<TeamEntries>(reader, [this] { return CreateTeamData(); });

    const std::int32_t controlCount = reader.ReadCount(1);
    std::vector<LobbyPropertyData> controls;
    for (std::int32_t i = 0; i < controlCount; ++i) controls.emplace_back().FromBinaryReader(reader);
    Controls = std::move(controls);

    EnableManualStart = reader.ReadBoolean();
    EnableReadySystem = reader.ReadBoolean();
    EnableTeamSwitching = reader.ReadBoolean();
}

}  // namespace zarvo
