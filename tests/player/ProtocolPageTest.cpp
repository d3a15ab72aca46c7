// The protocol page's tables that follow from declarations: the player's commands and
// calls (its wire table), the networked components of every object template in the
// order their parts travel, and the map scenes' portals. Each section between its
// markers of docs/protocol.md must be what the declarations render.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "samples/coingame/RegisterCoinGame.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "zones/RegisterZonesComponents.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Binary mode hands the bytes over as stored, so the page compares exactly with the rendered
// tables. A path that can't be opened gives an empty string instead of an error: for the page this
// ends as "(no markers)", and for a template or scene the JSON parse throws and the test fails.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text between the page's markers of `name`, or "(no markers)".
std::string Section(const std::string& name) {
    const std::string page = ReadFile(ZARVO_SOURCE_DIR "/docs/protocol.md");
    const std::string begin = "<!-- " + name + ": begin -->\n", end = "<!-- " + name + ": end -->";
    // The begin marker includes its line break, so the marker must end its line. The returned text
    // keeps the break before the end marker, which is why the tables below end with a newline.
    // With the portals markers found at 100 and 300, the begin marker is 24 characters long and
    // the result is the 176 characters from 124.
    const auto from = page.find(begin), to = page.find(end);
    // An end marker in front of the begin marker is refused as well, because the unsigned length
    // computed below would wrap around.
    if (from == std::string::npos || to == std::string::npos || to < from) return "(no markers)";
    return page.substr(from + begin.size(), to - from - begin.size());
}

// %g keeps six significant digits and drops trailing zeros, so 3.0 becomes "3" and 2.50 becomes
// "2.5". The page has to write its coordinates in the same form.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Rows follow the order of Table(), so reordering the wire table changes the expected page even
// when no entry changes.
std::string PlayerTable() {
    std::string text = "| name | kind | hash | channel | sent on | arguments |\n|---|---|---|---|---|---|\n";
    for (const WireEntry& e : Table()) {
        // A kind that is neither Command nor ClientCall falls through to "targeted call", so a
        // further kind would need its own branch here.
        const char* kind = e.kind == engine::net::RemoteKind::Command      ? "command"
                           : e.kind == engine::net::RemoteKind::ClientCall ? "client call"
                                                                          : "targeted call";
        char hash[16];
        // Zero padding gives eight lower-case digits for small hashes too: 0xab12 is printed as
        // 0x0000ab12. With the prefix and the terminator that is 11 of the 16 bytes.
        std::snprintf(hash, sizeof hash, "0x%08x", e.hash);
        // The entry's own channel and the result of SendChannel() get separate columns, so the
        // page shows where the two differ.
        text += "| `" + std::string(e.name) + "` | " + kind + " | " + hash + " | " + std::to_string(e.channel) + " | " +
                std::to_string(e.SendChannel()) + " | " + (e.arguments.empty() ? "none" : std::string(e.arguments)) +
                " |\n";
    }
    return text;
}

class ProtocolPageTest : public MapServerWithPlayers {
protected:
    // SetUp runs before each test, but the registrations sit in the initialiser of a
    // function-local static and so run once per process, after the first base SetUp. They must be
    // done before a test instantiates a template.
    void SetUp() override {
        MapServerWithPlayers::SetUp();
        // Every type a template names, as a map server has them, and the coin game sample's.
        static const bool registered = [] {
            engine::RegisterComponentTypes();
            RegisterWorldComponents();
            RegisterZonesComponents();
            RegisterCoinGameComponents();
            return true;
        }();
        (void)registered;
    }
};

// The comparison is exact, down to spaces and row order. On failure the message prints the
// rendered table, ready to paste into the page.
TEST_F(ProtocolPageTest, ThePlayersCommandsAndCallsAreTheWireTable) {
    EXPECT_EQ(Section("player remotes table"), PlayerTable())
        << "Put this between the markers of docs/protocol.md:\n"
        << PlayerTable();
}

TEST_F(ProtocolPageTest, TheNetworkedTemplatesListTheirComponentsInOrder) {
    std::vector<std::string> names;
    // The iterator doesn't descend into subdirectories. The stem, without directory and extension,
    // is both the name in the table and the one passed to Instantiate.
    for (const auto& file : std::filesystem::directory_iterator(ZARVO_SOURCE_DIR "/content/templates/objects"))
        if (file.path().extension() == ".json") names.push_back(file.path().stem().string());
    // Directory iteration has no specified order, so without the sort the table could differ
    // between machines.
    std::sort(names.begin(), names.end());
    std::string text = "| template | networked components, in the order of their parts |\n|---|---|\n";
    for (const std::string& name : names) {
        // The raw JSON is read first to decide whether the template belongs in the table, so one
        // without a NetworkIdentity is skipped before anything is instantiated.
        const auto json = nlohmann::json::parse(ReadFile(std::string(ZARVO_SOURCE_DIR "/content/templates/objects/") +
                                                         name + ".json"));
        // The flag looks at the components of the template's root object; an identity on a child
        // doesn't count.
        bool networked = false;
        for (const auto& component : json.value("components", nlohmann::json::array()))
            networked |= component.value("type", "") == "NetworkIdentity";
        if (!networked) continue;
        std::string error;
        // The component list is taken from a live instance, not from the JSON, so the order is the
        // one the identity itself reports.
        engine::GameObject* object = engine::SceneReader::Instantiate(name, {}, error);
        ASSERT_NE(object, nullptr) << name << ": " << error;
        const auto* identity = object->GetComponent<engine::net::NetworkIdentity>();
        ASSERT_NE(identity, nullptr) << name;
        std::string parts;
        // The position in Behaviours() is the position in the row. The first name gets no comma,
        // and an identity without behaviours leaves parts empty, which the row shows as "none".
        for (const engine::net::NetworkBehaviour* behaviour : identity->Behaviours())
            parts += (parts.empty() ? "`" : ", `") + behaviour->TypeName() + "`";
        text += "| `" + name + "` | " + (parts.empty() ? "none" : parts) + " |\n";
        // The instance serves one row and is given up before the next template is read.
        engine::Destroy(*object);
    }
    EXPECT_EQ(Section("networked templates"), text) << "Put this between the markers of docs/protocol.md:\n" << text;
}

TEST_F(ProtocolPageTest, ThePortalsAreTheMapScenesOwn) {
    std::vector<std::filesystem::path> scenes;
    for (const auto& file : std::filesystem::directory_iterator(ZARVO_SOURCE_DIR "/content/scenes"))
        if (file.path().extension() == ".json") scenes.push_back(file.path());
    std::sort(scenes.begin(), scenes.end());
    std::string text = "| map | portal centre (x, y) | trigger size | leads to | arrival (x, y) |\n|---|---|---|---|---|\n";
    // A std::function is used because the lambda calls itself by name for children. The map name
    // is handed down unchanged, so a nested portal is listed under its scene's file stem.
    std::function<void(const std::string&, const nlohmann::json&)> walk = [&](const std::string& map,
                                                                            const nlohmann::json& objects) {
        for (const auto& object : objects) {
            const auto components = object.value("components", nlohmann::json::array());
            // Each portal component gives a row of its own, so an object with two of them appears
            // twice with the same position and trigger size.
            for (const auto& portal : components) {
                if (portal.value("type", "") != "TeleportPortal") continue;
                std::string size = "none";
                // The trigger size comes from a sibling component of the portal. The last box
                // collider that has a size field decides it, and without one the column stays
                // "none"; a size of [2, 1.5] is printed as "2 x 1.5".
                for (const auto& box : components)
                    if (box.value("type", "") == "BoxCollider2D" && box.contains("fields") &&
                        box["fields"].contains("size"))
                        size = Number(box["fields"]["size"][0]) + " x " + Number(box["fields"]["size"][1]);
                // These lookups have no default, unlike value() above, so an object with a portal
                // must have a position, and the portal's fields must hold map and position. The
                // position is printed as the object's own entry has it, with nothing added from a
                // parent.
                const auto& at = object["position"];
                const auto& fields = portal["fields"];
                text += "| " + map + " | " + Number(at[0]) + ", " + Number(at[1]) + " | " + size + " | " +
                        fields["map"].get<std::string>() + " | " + Number(fields["position"][0]) + ", " +
                        Number(fields["position"][1]) + " |\n";
            }
            // Recursion comes after the object's own rows, so a parent's portal is listed before
            // those of its children.
            if (object.contains("children")) walk(map, object["children"]);
        }
    };
    for (const auto& scene : scenes) {
        const auto json = nlohmann::json::parse(ReadFile(scene));
        walk(scene.stem().string(), json.value("objects", nlohmann::json::array()));
    }
    EXPECT_EQ(Section("portals"), text) << "Put this between the markers of docs/protocol.md:\n" << text;
}

// A record's fields as its Serialize lists them, one `s.Kind(field);` line each.
std::string RecordFields(const std::string& header) {
    const std::string source = ReadFile(std::string(ZARVO_SOURCE_DIR "/") + header);
    // This reads the header as text, so the signature must match to the character. If it doesn't,
    // the message lands in the table cell and the comparison with the page fails visibly.
    const auto body = source.find("void Serialize(Stream& s) {");
    if (body == std::string::npos) return "(no Serialize in " + header + ")";
    // The body ends at the first closing brace indented by exactly four spaces, so braces of
    // deeper blocks don't cut it short.
    const std::string text = source.substr(body, source.find("\n    }", body) - body);
    static const std::map<std::string, std::string> kinds = {{"Int", "int"},       {"Long", "long"},
                                                             {"Float", "float"},   {"Bool", "bool"},
                                                             {"Text", "text"},     {"Ref", "object"},
                                                             {"Enum", "4 bytes"}, {"Record", "record"},
                                                             {"Array", "array"}};
    // The first group is the stream method and the second the field. A trailing .netId is matched
    // but left out of the name: s.Ref(target.netId); gives target as "object". A call of another
    // shape, such as one with two arguments, isn't matched and adds nothing to the row.
    static const std::regex field(R"(s\.(\w+)\(([\w]+)(?:\.netId)?\);)");
    // A nested record or an array is named by the field's declared type.
    const auto declared = [&](const std::string& name) {
        std::smatch found;
        // The whole header is searched, not just the Serialize body, for an indented line with a
        // type without spaces, the name, and then a semicolon, equals sign or brace. The first
        // match wins, and no match gives "?".
        const std::regex declaration(R"(\n +([\w:<>]+) +)" + name + R"( *[;={])");
        if (!std::regex_search(source, found, declaration)) return std::string("?");
        std::string type = found[1].str();
        // Strips the type down to its innermost name. For std::vector<std::int32_t> the closing
        // bracket goes first, then all up to the last "<" leaves std::int32_t, and all up to the
        // last ":" leaves int32_t, which becomes "int".
        std::erase(type, '>');
        type = type.substr(type.rfind('<') == std::string::npos ? 0 : type.rfind('<') + 1);
        type = type.substr(type.rfind(':') == std::string::npos ? 0 : type.rfind(':') + 1);
        if (type == "int32_t") return std::string("int");
        return type == "string" ? std::string("text") : type;
    };
    std::string fields;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it) {
        const std::string how = (*it)[1].str(), name = (*it)[2].str();
        const auto kind = kinds.find(how);
        // A stream method missing from the table is shown under its own name. Record and Array are
        // then overridden by the declared type, so s.Array(slots) on a vector of ItemSlot reads
        // "ItemSlot[]".
        std::string encoding = kind == kinds.end() ? how : kind->second;
        if (how == "Record") encoding = declared(name);
        if (how == "Array") encoding = declared(name) + "[]";
        fields += (fields.empty() ? "`" : ", `") + name + "` " + encoding;
    }
    return fields;
}

TEST(ProtocolPageRecordsTest, TheRecordsAreTheirSerializeFieldsInOrder) {
    // The page lists the records in this order, and a record is checked once it has an entry here.
    // Paths are relative to the source root.
    const std::pair<const char*, const char*> records[] = {
        {"Item", "world/items/Item.hpp"},        {"ItemSlot", "world/items/ItemSlot.hpp"},
        {"Skill", "world/skills/Skill.hpp"},     {"Buff", "world/skills/Buff.hpp"},
        {"Quest", "world/quests/Quest.hpp"},     {"Guild", "world/social/Guild.hpp"},
        {"GuildMember", "world/social/GuildMember.hpp"}, {"Party", "world/social/Party.hpp"},
        {"EquipmentView", "player/items/EquipmentView.hpp"},
    };
    std::string text = "| record | fields in wire order |\n|---|---|\n";
    for (const auto& [name, header] : records) text += "| `" + std::string(name) + "` | " + RecordFields(header) + " |\n";
    EXPECT_EQ(Section("record layouts"), text) << "Put this between the markers of docs/protocol.md:\n" << text;
}

}  // namespace
}  // namespace zarvo::test
