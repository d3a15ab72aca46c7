#pragma once
// The field mirror: carries marked fields of the networked components of its object beyond
// their own 32 synchronised fields. The marked fields are declared per class in an explicit
// table (CorvinFields::Declare), since C++ has no reflection; a class names its base, so
// that GetFieldsWithAttribute lists, for the class and then each base up to the root, the
// fields declared there followed by the non-private fields of that class's bases (a public
// marked field of the direct base is therefore listed twice, once per class).
//
// At creation, for every networked component of the object in component order (this one
// included), the listed fields are filed by type into six lists: text, float, int, unsigned
// int, long, bool; any other type logs "Unsupported [Corvin_] type: " with the type and the
// name and is not mirrored. Server and client must build the same lists: only positions
// travel.
//
// Server: at its start each field's value is appended (in the order text, float, int,
// unsigned, long, bool); every frame a value that differs from its element is set (one list
// change, operation 5). Client: each received list change is applied to the list and copies
// element index into its field, only when index is below both the list's and the field
// list's counts; at its start every element already received is copied. State: the first
// state writes the six lists whole (u16 count, elements); an update writes the mask (always
// 0) and reports nothing. Lists and hashes:
//   0x1 strings 0x98a3b7f3 text   0x2 floats 0x59a62206 float   0x4 ints 0x6154ae93 packed
//   0x8 uints 0xc9e7e20a packed   0x10 longs 0xc96bc728 packed 64-bit   0x20 bools 0xc8dee07a
// Main loop only.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/net/NetworkBehaviour.hpp"

namespace zarvo {

enum class MirrorKind : std::uint8_t { Text, Float, Int, UInt, Long, Bool, Unsupported };

// One marked field: its name, kind (the C++ type's), type name for the log, whether it is
// private to its class, and its address in a component of that class.
struct MarkedField {
    std::string name;
    MirrorKind kind;
    std::string typeName;
    bool isPrivate = false;
    std::function<void*(engine::Component&)> address;

    template <class C, class T>
    static MarkedField Of(std::string name, T C::*member, bool isPrivate = false);
};

class CorvinFields {
public:
    // The marked fields declared in `C` (not those of its bases) and its base class, none
    // for a root.
    template <class C>
    static void Declare(std::vector<MarkedField> fields, std::type_index base = typeid(void)) {
        Table().push_back({typeid(C), base, std::move(fields)});
    }
    // The listing described above, for a class.
    static std::vector<const MarkedField*> GetFieldsWithAttribute(std::type_index type);

private:
    struct Entry {
        std::type_index type;
        std::type_index base;
        std::vector<MarkedField> fields;
    };
    static std::vector<Entry>& Table();
    static const Entry* Find(std::type_index type);
};

class CorvinLimitWorkaround : public engine::net::NetworkBehaviour {
public:
    static constexpr std::uint32_t kHashes[6] = {0x98a3b7f3, 0x59a62206, 0x6154ae93,
                                                 0xc9e7e20a, 0xc96bc728, 0xc8dee07a};
    static constexpr std::uint16_t kListChangeMessage = 9;

    struct FieldInfoAndObject {
        const MarkedField* field;
        engine::Component* obj;
    };
    // Per kind: the fields and their values, each value as its element encoding.
    struct Mirror {
        std::vector<FieldInfoAndObject> fields;
        std::vector<std::vector<std::uint8_t>> values;
    };

    const Mirror& Of(MirrorKind kind) const { return mirrors_[static_cast<int>(kind)]; }

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;

    // Client: applies one received list change; false (nothing changed) when it does not fit.
    bool ApplyListChange(std::uint32_t hash, std::uint8_t op, std::uint32_t index, engine::NetworkReader& element);
    // Whether a hash is one of the mirror's lists.
    static bool IsMirrorList(std::uint32_t hash);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Collect();
    void SendChange(int kind, std::uint8_t op, std::size_t index) const;
    void CopyToField(int kind, std::size_t index);

    Mirror mirrors_[6];
    bool collected_ = false;
};

// The element encoding of a field's current value.
std::vector<std::uint8_t> MirrorValue(MirrorKind kind, void* address);

template <class C, class T>
MarkedField MarkedField::Of(std::string name, T C::*member, bool isPrivate) {
    MirrorKind kind = MirrorKind::Unsupported;
    std::string typeName = "unknown";
    if constexpr (std::is_same_v<T, std::string>)
        kind = MirrorKind::Text, typeName = "string";
    else if constexpr (std::is_same_v<T, float>)
        kind = MirrorKind::Float, typeName = "float";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        kind = MirrorKind::Int, typeName = "int";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        kind = MirrorKind::UInt, typeName = "uint";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        kind = MirrorKind::Long, typeName = "long";
    else if constexpr (std::is_same_v<T, bool>)
        kind = MirrorKind::Bool, typeName = "bool";
    else if constexpr (std::is_same_v<T, double>)
        typeName = "double";
    return {std::move(name), kind, std::move(typeName), isPrivate,
            [member](engine::Component& c) -> void* { return &(dynamic_cast<C&>(c).*member); }};
}

}  // namespace zarvo
