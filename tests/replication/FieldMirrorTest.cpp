// The field mirror: which marked fields it collects (the duplicate of an inherited public
// field included), its state parts, and a changed value travelling as one list change that
// the client copies back into its field.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "engine/core/GameObject.hpp"
#include "framework/logging/LogAppenders.hpp"
#include "framework/logging/LogManager.hpp"
#include "replication/CorvinLimitWorkaround.hpp"
#include "tests/replication/ReplicationTestSupport.hpp"

namespace zarvo::test {
namespace {

// The base half of the inheritance case: its one marked field must also be found through the
// derived class.
class Stats : public engine::net::NetworkBehaviour {
public:
    std::int32_t hp = 5;
};

// Adds a text, a double and a bool to the inherited integer, so a single object covers three
// mirrored kinds and one type that is turned away.
class Hero : public Stats {
public:
    std::string title = "knight";
    double ratio = 0.5;  // not a mirrored type
    bool secret = true;  // private to Hero
};

// The declarations outlast a single test, while every SetUp calls this; the static local makes
// them run once per process.
void DeclareFields() {
    static const bool declared = [] {
        CorvinFields::Declare<Stats>({MarkedField::Of("hp", &Stats::hp)});
        // The true flag marks the field as private, and the trailing type names the base class,
        // through which a lookup on Hero also reaches hp.
        CorvinFields::Declare<Hero>({MarkedField::Of("title", &Hero::title), MarkedField::Of("ratio", &Hero::ratio),
                                     MarkedField::Of("secret", &Hero::secret, true)},
                                    typeid(Stats));
        return true;
    }();
    (void)declared;
}

class FieldMirrorTest : public MapServerTest {
protected:
    void SetUp() override {
        MapServerTest::SetUp();
        // Logging is set up before any mirror exists, so that the message about an unsupported
        // field can be found by the test that looks for it.
        LogManager::Initialize({&LogAppenders::GraelConsoleAppenderWithNames}, LogLevel::All);
        DeclareFields();
    }
    // The marked component goes on before the mirror, because a test reads the mirror's lists
    // right after this returns, with no frame in between. Without it the mirror has nothing to
    // collect.
    engine::GameObject& Make(bool marked) {
        engine::GameObject& o = engine::GameObject::Create("Hero");
        o.AddComponent<engine::net::NetworkIdentity>().assetId = "Hero";
        if (marked) o.AddComponent<Hero>();
        o.AddComponent<CorvinLimitWorkaround>();
        return o;
    }
};

TEST_F(FieldMirrorTest, AnInheritedPublicFieldIsListedOncePerClassAndOtherTypesAreLogged) {
    std::vector<std::string> names;
    for (const MarkedField* f : CorvinFields::GetFieldsWithAttribute(typeid(Hero))) names.push_back(f->name);
    // The class's own fields come first in declared order, then hp twice.
    EXPECT_EQ(names, (std::vector<std::string>{"title", "ratio", "secret", "hp", "hp"}));

    auto& mirror = *Make(true).GetComponent<CorvinLimitWorkaround>();
    // Both entries of hp land in the integer list, so one field has the two positions 0 and 1. The
    // double is in no list, not even the float one.
    EXPECT_EQ(mirror.Of(MirrorKind::Int).fields.size(), 2u);
    EXPECT_EQ(mirror.Of(MirrorKind::Text).fields.size(), 1u);
    EXPECT_EQ(mirror.Of(MirrorKind::Bool).fields.size(), 1u);
    EXPECT_EQ(mirror.Of(MirrorKind::Float).fields.size(), 0u);
    EXPECT_TRUE(Logged("Unsupported [Corvin_] type: double ratio"));
}

TEST_F(FieldMirrorTest, WithoutMarkedFieldsTheStateIsSixEmptyListsAndAnEmptyMask) {
    auto& mirror = *Make(false).GetComponent<CorvinLimitWorkaround>();
    engine::NetworkWriter first, update;
    EXPECT_TRUE(mirror.OnSerialize(first, true));
    EXPECT_FALSE(mirror.OnSerialize(update, false));
    // Each of the six empty lists takes two zero bytes, 12 in all. The update still writes its
    // one-byte mask, although the false result says there is nothing to send.
    EXPECT_EQ(first.Bytes(), Bytes(12, 0));
    EXPECT_EQ(update.Bytes(), Bytes{0});
}

// Follows one value from a server field to the wire, then feeds a client copy by hand to check the
// way back.
TEST_F(FieldMirrorTest, AChangedValueTravelsAsOneSetThatTheClientCopiesIntoItsField) {
    Remote& remote = AddRemote();
    std::vector<Bytes> changes;
    remote.client.Handlers().Register(CorvinLimitWorkaround::kListChangeMessage,
                                      [&](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                                          changes.emplace_back(p.begin(), p.end());
                                      });
    engine::GameObject& server = Make(true);
    objects.Spawn(*server.GetComponent<engine::net::NetworkIdentity>());
    Frame();  // the server's start appends the four values
    // Four because title, secret and the two positions of hp are mirrored, and ratio is not.
    ASSERT_TRUE(Until([&] { return changes.size() == 4; }));
    // Dropping the initial values lets the next wait count only what the new hp causes.
    changes.clear();
    server.GetComponent<Hero>()->hp = 6;
    Frame();
    ASSERT_TRUE(Until([&] { return changes.size() == 2; })) << "both positions of hp";
    const std::uint32_t id = server.GetComponent<engine::net::NetworkIdentity>()->NetId();
    // A change holds the object's id, the hash of its list, an operation byte, the position and
    // the value; here the first position of hp is set to 6.
    engine::NetworkReader r(changes[0]);
    EXPECT_EQ(r.ReadPackedUInt32(), id);
    EXPECT_EQ(r.ReadPackedUInt32(), 0x6154ae93u);
    EXPECT_EQ(r.ReadByte(), 5) << "set";
    EXPECT_EQ(r.ReadPackedUInt32(), 0u);
    EXPECT_EQ(r.ReadPackedUInt32(), 6u);

    // A client copy: the first state, then the change, reach its field; an index past the
    // lists changes nothing.
    engine::GameObject& client = Make(true);
    auto& copy = *client.GetComponent<CorvinLimitWorkaround>();
    engine::NetworkWriter first;
    server.GetComponent<CorvinLimitWorkaround>()->OnSerialize(first, true);
    engine::NetworkReader firstReader(first.Bytes());
    // The copy takes the full state first, so its lists have entries for a set to replace.
    copy.OnDeserialize(firstReader, true);
    engine::NetworkWriter seven;
    seven.WritePackedUInt32(7);
    engine::NetworkReader element(seven.Bytes());
    // Position 1 is the duplicate of hp, yet it writes the same field. The value 7 differs from
    // the default 5 and from the 6 in the first state, so only this change can have produced it.
    ASSERT_TRUE(copy.ApplyListChange(0x6154ae93, 5, 1, element));
    EXPECT_EQ(client.GetComponent<Hero>()->hp, 7);
    // A new reader is needed because the first has already consumed its bytes. The integer list
    // has two entries, so position 9 is refused.
    engine::NetworkReader again(seven.Bytes());
    EXPECT_FALSE(copy.ApplyListChange(0x6154ae93, 5, 9, again));
}

}  // namespace
}  // namespace zarvo::test
