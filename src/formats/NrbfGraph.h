// The object graph of an MS-NRBF stream (.NET / Mono binary serialization): records as
// read, kept flat by stream order and linked by object id, so cycles and forward
// references cost nothing to hold.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Marrowbeat {

enum class NrbfRecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class NrbfBinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class NrbfPrimitive : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// The declared type of a class member or of array elements.
struct NrbfMemberType {
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    NrbfPrimitive primitive = NrbfPrimitive::None; // Primitive and PrimitiveArray
    std::string className;                         // SystemClass and Class
    int32_t libraryId = 0;                         // Class

    static NrbfMemberType Of(NrbfPrimitive p) { return {NrbfBinaryType::Primitive, p, {}, 0}; }
    static NrbfMemberType Of(NrbfBinaryType b) { return {b, NrbfPrimitive::None, {}, 0}; }
    static NrbfMemberType System(std::string name) {
        return {NrbfBinaryType::SystemClass, NrbfPrimitive::None, std::move(name), 0};
    }
    static NrbfMemberType UserClass(std::string name, int32_t library) {
        return {NrbfBinaryType::Class, NrbfPrimitive::None, std::move(name), library};
    }
};

// Class metadata, shared by every object that reuses it through ClassWithId.
struct NrbfClassInfo {
    std::string name;
    std::vector<std::string> memberNames;
    std::vector<NrbfMemberType> memberTypes; // empty when the record carries no types
    bool hasMemberTypes = false;
    bool isSystem = false;
    int32_t libraryId = 0; // 0 for system classes
};

// One member value or array slot.
struct NrbfValue {
    enum class Kind : uint8_t {
        Null,
        Primitive, // raw holds the value's bits; Char and Decimal text sit in NrbfGraph::texts
        Reference, // refId names an object anywhere in the stream
        Object,    // index of an object record written in this slot (nested class, string, array)
    };
    Kind kind = Kind::Null;
    NrbfPrimitive type = NrbfPrimitive::None;
    int32_t refId = 0;
    uint32_t index = 0;
    uint64_t raw = 0;

    int64_t AsInt64() const; // integer types, Boolean, Char (code point), TimeSpan, DateTime
    uint64_t AsUInt64() const;
    double AsDouble() const; // Single, Double and every integer type
    float AsSingle() const;
    bool AsBool() const { return raw != 0; }
};

struct NrbfObject {
    enum class Kind : uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    NrbfRecordType record = NrbfRecordType::ClassWithMembersAndTypes;
    int32_t id = 0;
    std::size_t offset = 0; // byte position of the record in the stream

    std::shared_ptr<const NrbfClassInfo> classInfo; // Class
    std::string text;                               // String
    // Array: the BinaryArray type (0 single .. 5 rectangular offset), its lengths and the
    // element type; single-form arrays are rank 1.
    uint8_t arrayType = 0;
    std::vector<int32_t> lengths;
    NrbfMemberType elementType;

    std::vector<NrbfValue> values; // class members in member order, or array slots
};

struct NrbfGraph {
    int32_t rootId = 0;
    std::vector<NrbfObject> objects;            // in stream order
    std::unordered_map<int32_t, uint32_t> byId; // positive ids only
    std::map<int32_t, std::string> libraries;   // library id -> name
    std::vector<std::string> texts;             // Char and Decimal primitive values

    const NrbfObject *Find(int32_t id) const;
    const NrbfObject &Root() const;
    // The object a value stands for: a nested record or a referenced one; nullptr for
    // nulls and primitives.
    const NrbfObject *Target(const NrbfValue &value) const;
    // A class member by name; nullptr when the object has no such member.
    static const NrbfValue *Member(const NrbfObject &object, const std::string &name);
    // The library name of a user class; empty for system classes.
    std::string LibraryOf(const NrbfObject &object) const;
    // The text of a Char or Decimal primitive.
    const std::string &TextOf(const NrbfValue &value) const;
};

} // namespace Marrowbeat
