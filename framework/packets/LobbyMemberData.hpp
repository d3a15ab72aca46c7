#pragma once
// A lobby member as the lobby's members see it. The dictionary comes first on the wire.
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyMemberData : public SerializedPacket<LobbyMemberData> {
public:
    std::optional<StringDictionary> Properties;
    bool IsReady = false;
    std::string Username;
    std::string Team;  // team name, or empty

    template <class Stream>
    void Serialize(Stream& s) {
        s.Dictionary(Properties);
        s.Bool(IsReady);
        s.Text(Username);
        s.Text(Team);
    }

    bool operator==(const LobbyMemberData&) const = default;
};

}  // namespace zarvo
