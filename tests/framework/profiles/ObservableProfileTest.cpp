// Observable properties and profiles: the byte and text forms of each kind, the update
// log of the dictionaries, which reads mark dirty, and the profile's whole and update
// forms with unknown, doubled and malformed entries.
#include "framework/profiles/ObservableProfile.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "framework/profiles/ObservableDictionaryOf.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableServerProfile.hpp"
#include "framework/profiles/ObservableString.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts OnDirty of a property from now on.
struct DirtyCounter {
    // The subscription captures this, so a counter must stay where it is, neither copied nor
    // moved, and must outlive any further change of the property.
    explicit DirtyCounter(IObservableProperty& property) {
        property.OnDirty().Subscribe([this](IObservableProperty&) { ++count; });
    }
    int count = 0;
};

// A profile blob of {key, bytes} entries in the whole or updates form.
Bytes Blob(const std::vector<std::pair<std::int16_t, Bytes>>& entries, std::optional<std::int32_t> count = {}) {
    EndianBinaryWriter writer;
    // An explicit count overrides the real number of entries, which is how the malformed blobs
    // below are made. After the count, each entry is a two-byte key, a four-byte length and the
    // bytes: Blob({{2, Bytes{'c'}}}) gives 00 00 00 01, 00 02, 00 00 00 01, 63.
    writer.Write(count.value_or(static_cast<std::int32_t>(entries.size())));
    for (const auto& [key, bytes] : entries) {
        writer.Write(key);
        writer.Write(static_cast<std::int32_t>(bytes.size()));
        writer.Write(std::span<const std::uint8_t>(bytes));
    }
    return writer.TakeBytes();
}

// The key 0 is only a placeholder, since a property's own bytes hold just the value; the key is
// written by Blob.
Bytes Int(std::int32_t value) { return ObservableInt(0, value).ToBytes(); }

TEST(ObservablePropertyTest, ScalarFormsAndDirtyMarks) {
    ObservableInt coins(1, 10);
    DirtyCounter coinsDirty(coins);
    // Taking more than there is fails without changing the value or marking it dirty; taking
    // exactly all of it succeeds and leaves 0.
    EXPECT_FALSE(coins.TryTake(11));
    EXPECT_TRUE(coins.TryTake(10));
    EXPECT_EQ(coins.Value(), 0);
    EXPECT_EQ(coinsDirty.count, 1);
    coins.FromBytes(Bytes{0, 0, 1, 0});  // read back: not a change
    EXPECT_EQ(coins.Value(), 256);
    EXPECT_EQ(coinsDirty.count, 1);
    // The same four-byte form counts as a change when it arrives as an update, while FromBytes
    // above left the counter at 1.
    coins.ApplyUpdates(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(coins.Value(), -1);
    EXPECT_EQ(coinsDirty.count, 2);
    EXPECT_EQ(coins.SerializeToString(), "-1");
    // Two bytes are too few for an int, and "12x" has text after the number. Both are refused
    // before the value is touched, so it is still -1.
    EXPECT_THROW(coins.FromBytes(Bytes{0, 1}), SerializationError);
    EXPECT_THROW(coins.DeserializeFromString("12x"), std::invalid_argument);
    EXPECT_EQ(coins.Value(), -1);

    ObservableFloat speed(2, 3);
    DirtyCounter speedDirty(speed);
    speed.Add(2);
    EXPECT_EQ(speed.ToBytes(), (Bytes{0x40, 0xA0, 0, 0}));  // 5.0f
    speed.FromBytes(Bytes{0x3F, 0xC0, 0, 0});
    EXPECT_EQ(speed.SerializeToString(), "1.5");
    speed.ApplyUpdates(Bytes{0x40, 0, 0, 0});
    // FromBytes marks a float dirty where it does not mark an int, and ApplyUpdates marks it
    // twice. Code that counts these events cannot treat the kinds alike.
    EXPECT_EQ(speedDirty.count, 4);  // Add, FromBytes, ApplyUpdates twice

    ObservableString title(3, "기사");
    DirtyCounter titleDirty(title);
    EXPECT_EQ(title.ToBytes(), (Bytes{0xEA, 0xB8, 0xB0, 0xEC, 0x82, 0xAC}));
    title.DeserializeFromString("왕");
    EXPECT_EQ(titleDirty.count, 0);
    // A string's bytes carry no length prefix, so an empty body is a valid empty string. Reading
    // bytes marks the string dirty, reading text does not.
    title.FromBytes(Bytes{});
    EXPECT_EQ(title.Value(), "");
    EXPECT_EQ(titleDirty.count, 1);
}

TEST(ObservablePropertyTest, DictionaryUpdateLogReplaysInOrder) {
    ObservableDictionary tags(4);
    DirtyCounter dirty(tags);
    // The log keeps every step and does not merge them by key: four calls give four entries
    // although only two keys occur.
    tags.SetValue("a", std::string("x"));
    tags.SetValue("a", std::string("y"));
    tags.Remove("a");
    tags.Remove("never");  // logged and dirty all the same
    EXPECT_EQ(dirty.count, 4);
    const Bytes updates = tags.GetUpdates();
    EXPECT_EQ(EndianBinaryReader(updates).ReadInt32(), 4);

    ObservableDictionary copy(4, {{"a", "old"}, {"b", "kept"}});
    DirtyCounter copyDirty(copy);
    copy.ApplyUpdates(updates);
    EXPECT_EQ(copy.Values(), (OrderedDictionary<std::string, std::string>{{"b", "kept"}}));
    // Four replayed entries raise the event once for the whole batch. The replay sets "a" twice
    // and then removes it, so only "b" is left.
    EXPECT_EQ(copyDirty.count, 1);
    tags.ClearUpdates();
    EXPECT_EQ(tags.GetUpdates(), (Bytes{0, 0, 0, 0}));

    // A truncated log changes nothing.
    Bytes truncated = ObservableDictionary(4).GetUpdates();
    {
        ObservableDictionary source(4);
        source.SetValue("k", std::string("v"));
        truncated = source.GetUpdates();
        // Dropping the last byte cuts off the value "v" while the count and the key stay readable,
        // so the fault shows only at the end of the entry.
        truncated.pop_back();
    }
    EXPECT_THROW(copy.ApplyUpdates(truncated), SerializationError);
    EXPECT_EQ(copy.Values().size(), 1u);
}

TEST(ObservablePropertyTest, DictionaryTextAndWholeForms) {
    ObservableDictionaryInt scores(5);
    scores.SetValue(1001, 7);
    scores.SetValue(-2, 3);
    // Integer keys become quoted JSON names, in insertion order, not sorted.
    EXPECT_EQ(scores.SerializeToString(), R"({"1001":7,"-2":3})");
    ObservableDictionaryInt restored(5, {{9, 9}});
    restored.DeserializeFromString(scores.SerializeToString());
    EXPECT_EQ(restored.GetValue(1001), 7);
    EXPECT_EQ(restored.GetValue(9), 9);  // reading adds and replaces, never removes
    // The key must parse as a number and the text must be a JSON object; each failure is
    // std::invalid_argument, not the SerializationError of the byte forms.
    EXPECT_THROW(restored.DeserializeFromString(R"({"x":1})"), std::invalid_argument);
    EXPECT_THROW(restored.DeserializeFromString("[1]"), std::invalid_argument);

    ObservableDictStringFloat rates(6);
    rates.SetValue("exp", 1.5f);
    ObservableDictStringFloat read(6);
    DirtyCounter dirty(read);
    read.FromBytes(rates.ToBytes());
    EXPECT_EQ(read.GetValue("exp"), 1.5f);
    // Reading the whole form leaves a dictionary clean, as with ObservableInt and unlike
    // ObservableFloat and ObservableString.
    EXPECT_EQ(dirty.count, 0);
}

class ProfileTest : public ::testing::Test {
protected:
    ProfileTest() {
        profile.AddProperty<ObservableInt>(1, 5);
        profile.AddProperty<ObservableString>(2, "a");
    }
    // GetProperty gives null for a property of another type, so the keys and types in these two
    // helpers must match the constructor.
    ObservableInt& One() { return *profile.GetProperty<ObservableInt>(1); }
    ObservableString& Two() { return *profile.GetProperty<ObservableString>(2); }

    ObservableServerProfile profile{"Bob"};
};

TEST_F(ProfileTest, UpdatesCarryOnlyChangedPropertiesUntilCleared) {
    int modified = 0;
    profile.ModifiedInServer.Subscribe([&](ObservableServerProfile&) { ++modified; });
    EXPECT_THROW(profile.AddProperty<ObservableInt>(1), std::invalid_argument);
    EXPECT_EQ(profile.GetProperty<ObservableString>(1), nullptr);
    Two().Set("b");
    Two().Set("c");
    EXPECT_EQ(modified, 2);
    // Both changes raised ModifiedInServer, but the update holds one entry with the latest value.
    // Key 1 was never changed and is left out.
    EXPECT_EQ(profile.GetUpdates(), Blob({{2, Bytes{'c'}}}));
    profile.ClearUpdates();
    EXPECT_FALSE(profile.HasDirtyProperties());
    EXPECT_EQ(profile.GetUpdates(), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(profile.UnsavedProperties, (std::set<std::int16_t>{2}));  // the storer's to clear
}

TEST_F(ProfileTest, WholeFormStopsAtAnUnknownKey) {
    // The unknown key 9 ends the reading without an exception: key 1 before it is applied, key 2
    // after it keeps "a".
    profile.FromBytes(Blob({{1, Int(42)}, {9, Int(1)}, {2, Bytes{'z'}}}));
    EXPECT_EQ(One().Value(), 42);
    EXPECT_EQ(Two().Value(), "a");
    Two().Set("");
    ObservableServerProfile copy("Bob");
    copy.AddProperty<ObservableInt>(1);
    // The copy starts with "x" so that the zero-length entry has to replace something; skipping it
    // would leave "x".
    copy.AddProperty<ObservableString>(2, "x");
    copy.FromBytes(profile.ToBytes());
    EXPECT_EQ(copy.GetProperty<ObservableInt>(1)->Value(), 42);
    EXPECT_EQ(copy.GetProperty<ObservableString>(2)->Value(), "");
    EXPECT_EQ(profile.ToBytes(), Blob({{1, Int(42)}, {2, Bytes{}}}));
}

TEST_F(ProfileTest, UpdatesApplyTheFirstEntryOfAKeyAndSkipUnknownOnes) {
    // Updates step over the unknown key 8 by its length and go on to key 2, where the whole form
    // would stop. The second entry for key 1 is ignored, so 7 stays and not 9.
    profile.ApplyUpdates(Blob({{1, Int(7)}, {8, Bytes{1, 2, 3}}, {1, Int(9)}, {2, Bytes{'q'}}}));
    EXPECT_EQ(One().Value(), 7);
    EXPECT_EQ(Two().Value(), "q");

    const struct {
        const char* fault;
        Bytes blob;
    } malformed[] = {
        {"length beyond the data",
         [] {
             Bytes b = Blob({{1, Int(3)}});
             // Bytes 0-3 are the count, 4-5 the key and 6-9 the length. Changing the last of them
             // turns the length 4 into 64, with only four bytes following.
             b[9] = 0x40;  // the entry's length grows past the end
             return b;
         }()},
        {"negative count", Blob({}, -5)},
        {"count beyond the entries", Blob({{1, Int(3)}}, 2)},
    };
    for (const auto& c : malformed) {
        EXPECT_THROW(profile.ApplyUpdates(c.blob), SerializationError) << c.fault;
        // Two of the blobs offer the value 3 for key 1, and the last has that entry intact. The
        // value staying 7 shows that an update is applied whole or not at all.
        EXPECT_EQ(One().Value(), 7) << c.fault;
    }
}

TEST_F(ProfileTest, TextFormsAndDispose) {
    One().Set(12);
    const auto texts = profile.ToStringsDictionary();
    EXPECT_EQ(texts, (std::map<std::int16_t, std::string>{{1, "12"}, {2, "a"}}));
    ObservableServerProfile copy("Bob");
    copy.AddProperty<ObservableInt>(1);
    // Key 77 has no property in the copy and is passed over without an exception.
    copy.FromStrings({{1, "12"}, {77, "skipped"}});
    EXPECT_EQ(copy.GetProperty<ObservableInt>(1)->Value(), 12);

    int disposed = 0;
    profile.Disposed.Subscribe([&](ObservableServerProfile&) { ++disposed; });
    profile.Dispose();
    // The second call must not raise Disposed again. Disposing also drops the dirty and unsaved
    // marks that Set(12) left behind.
    profile.Dispose();
    EXPECT_EQ(disposed, 1);
    EXPECT_TRUE(profile.UnsavedProperties.empty());
    EXPECT_FALSE(profile.HasDirtyProperties());
}

}  // namespace
}  // namespace zarvo
