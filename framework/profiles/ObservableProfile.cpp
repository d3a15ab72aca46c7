/*
 * Keeps properties by key and turns them into bytes or text and back, either whole or just what
 * changed. Add subscribes the profile to each property's dirty event, so a change inside a
 * property reaches OnDirty, which queues the key for broadcast, marks it unsaved and raises the
 * profile's events. GetUpdates writes the queued properties but leaves the queue as it is; without
 * a ClearUpdates after sending, the same changes go out again. Nothing here removes a property, so
 * the lookups by an ordered or queued key find one.
 */
#include "framework/profiles/ObservableProfile.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {
namespace {

// One {key, bytes} entry of the whole or the updates form: 2 bytes of key, 4 of length.
constexpr std::size_t kEntryHeader = 6;

// The bytes are a view and not a copy, so the buffer being read must outlive the entry.
struct Entry {
    std::int16_t key;
    std::span<const std::uint8_t> bytes;
};

Entry ReadEntry(EndianBinaryReader& reader) {
    const std::int16_t key = reader.ReadInt16();
    const std::int32_t length = reader.ReadInt32();
    // A length of -1 raises, and so does 10 with 4 bytes left; 0 is a valid, empty entry.
    if (length < 0 || static_cast<std::size_t>(length) > reader.Remaining())
        throw SerializationError("a property entry of " + std::to_string(length) + " bytes with " +
                                 std::to_string(reader.Remaining()) + " left");
    return {key, reader.ReadSpan(static_cast<std::size_t>(length))};
}

// Key 5 with the bytes 41 6C becomes 00 05 00 00 00 02 41 6C.
void WriteEntry(EndianBinaryWriter& writer, std::int16_t key, const std::vector<std::uint8_t>& bytes) {
    writer.Write(key);
    writer.Write(static_cast<std::int32_t>(bytes.size()));
    writer.Write(std::span<const std::uint8_t>(bytes));
}

}  // namespace

IObservableProperty& ObservableProfile::Add(std::unique_ptr<IObservableProperty> property) {
    const std::int16_t key = property->Key();
    // Checked before subscribing, so a refused property leaves the profile unchanged.
    if (properties_.contains(key))
        throw std::invalid_argument("the profile has a property with the key " + std::to_string(key) + " already");
    property->OnDirty().Subscribe([this](IObservableProperty& changed) { OnDirty(changed); });
    order_.push_back(key);
    return *(properties_[key] = std::move(property));
}

IObservableProperty* ObservableProfile::GetProperty(std::int16_t key) const {
    const auto it = properties_.find(key);
    return it == properties_.end() ? nullptr : it->second.get();
}

std::vector<IObservableProperty*> ObservableProfile::Properties() const {
    std::vector<IObservableProperty*> list;
    for (const std::int16_t key : order_) list.push_back(properties_.at(key).get());
    return list;
}

void ObservableProfile::OnDirty(IObservableProperty& property) {
    const std::int16_t key = property.Key();
    // A key is queued at its first change only: changes to 4, 9 and 4 again leave 4, 9. Both
    // records hold the key before the events fire, so handlers see it as dirty and unsaved.
    if (std::find(notBroadcast_.begin(), notBroadcast_.end(), key) == notBroadcast_.end()) notBroadcast_.push_back(key);
    UnsavedProperties.insert(key);
    Modified.Invoke(*this);
    PropertyUpdated.Invoke(key, property);
    OnPropertyChanged();
}

std::vector<std::uint8_t> ObservableProfile::ToBytes() const {
    EndianBinaryWriter writer;
    writer.Write(PropertyCount());
    for (const std::int16_t key : order_) WriteEntry(writer, key, properties_.at(key)->ToBytes());
    return writer.TakeBytes();
}

void ObservableProfile::FromBytes(std::span<const std::uint8_t> bytes) {
    EndianBinaryReader reader(bytes);
    const std::int32_t count = reader.ReadCount(kEntryHeader);
    for (std::int32_t i = 0; i < count; ++i) {
        const Entry entry = ReadEntry(reader);
        IObservableProperty* property = GetProperty(entry.key);
        if (property == nullptr) return;  // an unknown key ends the reading
        // Applied as soon as it is read, so a framing error further on leaves the earlier
        // properties changed, unlike in ApplyUpdates.
        property->FromBytes(entry.bytes);
    }
}

std::vector<std::uint8_t> ObservableProfile::GetUpdates() const {
    EndianBinaryWriter writer;
    GetUpdates(writer);
    return writer.TakeBytes();
}

void ObservableProfile::GetUpdates(EndianBinaryWriter& writer) const {
    writer.Write(static_cast<std::int32_t>(notBroadcast_.size()));
    for (const std::int16_t key : notBroadcast_) WriteEntry(writer, key, properties_.at(key)->GetUpdates());
}

void ObservableProfile::ApplyUpdates(std::span<const std::uint8_t> bytes) {
    EndianBinaryReader reader(bytes);
    ApplyUpdates(reader);
}

void ObservableProfile::ApplyUpdates(EndianBinaryReader& reader) {
    const std::int32_t count = reader.ReadCount(kEntryHeader);
    std::vector<Entry> first;  // the first entry of each key, in the order read
    for (std::int32_t i = 0; i < count; ++i) {
        const Entry entry = ReadEntry(reader);
        const bool seen =
            std::any_of(first.begin(), first.end(), [&](const Entry& kept) { return kept.key == entry.key; });
        if (!seen) first.push_back(entry);
    }
    // Starts only when all entries have been read. With the keys 3, 7, 3 the properties 3 and 7
    // are updated once each, and the second entry for 3 is dropped.
    for (const Entry& entry : first)
        if (IObservableProperty* property = GetProperty(entry.key)) property->ApplyUpdates(entry.bytes);
}

void ObservableProfile::ClearUpdates() {
    // Must run before the queue is emptied, as the queue tells which properties to clear.
    // UnsavedProperties stays as it is, because sending and saving are tracked separately.
    for (const std::int16_t key : notBroadcast_) properties_.at(key)->ClearUpdates();
    notBroadcast_.clear();
}

std::map<std::int16_t, std::string> ObservableProfile::ToStringsDictionary() const {
    std::map<std::int16_t, std::string> texts;
    for (const auto& [key, property] : properties_) texts[key] = property->SerializeToString();
    return texts;
}

void ObservableProfile::FromStrings(const std::map<std::int16_t, std::string>& texts) {
    // A property whose key is absent from the texts keeps its value. An ObservableString is not
    // marked dirty by this, so its restored text is not queued.
    for (const auto& [key, text] : texts)
        if (IObservableProperty* property = GetProperty(key)) property->DeserializeFromString(text);
}

}  // namespace zarvo
