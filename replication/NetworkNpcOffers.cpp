/*
 * Sends an Npc's offers once, within the first state, and sets them on the client's Npc. Fields
 * carry no tags, so both methods must list them in the same order, and each list has its count in
 * front. An update, or an object without an Npc, is left alone on both sides.
 */
#include "replication/NetworkNpcOffers.hpp"

#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"
#include "world/creatures/Npc.hpp"

namespace zarvo {
namespace {

// An empty list is written as the count 0 alone, which ReadTexts turns back into an empty list.
void WriteTexts(engine::NetworkWriter& writer, const std::vector<std::string>& texts) {
    writer.WritePackedUInt32(static_cast<std::uint32_t>(texts.size()));
    for (const std::string& text : texts) writer.WriteText(text);
}

// Counts are read item by item, never reserved: a count larger than the bytes behind it
// ends at the reader's end of data.
std::vector<std::string> ReadTexts(engine::NetworkReader& reader) {
    std::vector<std::string> texts;
    for (std::uint32_t n = reader.ReadPackedUInt32(); n > 0; --n) texts.push_back(reader.ReadText());
    return texts;
}

}  // namespace

bool NetworkNpcOffers::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    const Npc* npc = GetComponent<Npc>();
    // Comes before the first write, so a false result goes with no bytes written.
    if (!initialState || !npc) return false;
    writer.WriteText(npc->welcome);
    WriteTexts(writer, npc->saleItems);
    WriteTexts(writer, npc->quests);
    writer.WriteText(npc->teleport_scene);
    writer.WritePackedUInt32(static_cast<std::uint32_t>(npc->teleport_position.size()));
    // Three floats for each point, so two points take 24 bytes after their count.
    for (const engine::Vector3& p : npc->teleport_position) {
        writer.WriteFloat(p.x);
        writer.WriteFloat(p.y);
        writer.WriteFloat(p.z);
    }
    writer.WriteBool(npc->offersGuildManagement);
    writer.WriteBool(npc->offersPetRevive);
    return true;
}

void NetworkNpcOffers::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    Npc* npc = GetComponent<Npc>();
    if (!initialState || !npc) return;
    npc->welcome = reader.ReadText();
    npc->saleItems = ReadTexts(reader);
    npc->quests = ReadTexts(reader);
    npc->teleport_scene = reader.ReadText();
    // Points gather in a local list that then replaces the Npc's whole list, so points set
    // earlier, by the template for example, do not remain among them.
    std::vector<engine::Vector3> points;
    for (std::uint32_t n = reader.ReadPackedUInt32(); n > 0; --n) {
        engine::Vector3 p;
        p.x = reader.ReadFloat();
        p.y = reader.ReadFloat();
        p.z = reader.ReadFloat();
        points.push_back(p);
    }
    npc->teleport_position = std::move(points);
    npc->offersGuildManagement = reader.ReadBool();
    npc->offersPetRevive = reader.ReadBool();
}

}  // namespace zarvo
