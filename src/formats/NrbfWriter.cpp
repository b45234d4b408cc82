/*
 * Builds an MS-NRBF stream by appending records to a single byte buffer. A record method writes
 * its type byte first and then its fields, using shared helpers for little-endian numbers,
 * prefixed strings and class descriptions. Class and array records only announce their contents,
 * so the caller must follow them with exactly the promised values, in order. The caller also
 * chooses the object ids, puts the header first and ends with the end record before taking the
 * bytes.
 */
#include "formats/NrbfWriter.h"

#include <cstring>

namespace Marrowbeat {

// Appends the low size bytes of value, lowest first, whatever the host's byte order: 0x0102 with
// size 2 becomes 02 01. Size must not exceed 8, since a shift by 64 bits is undefined.
void NrbfWriter::Raw(uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void NrbfWriter::LengthPrefixed(std::string_view text) {
    uint32_t length = static_cast<uint32_t>(text.size());
    // Seven bits go out per byte, lowest group first, with the high bit set while more follow. A
    // length of 300 becomes AC 02. The test comes at the end so that an empty string still gets
    // its single zero byte.
    do {
        uint8_t b = length & 0x7F;
        length >>= 7;
        if (length != 0) {
            b |= 0x80;
        }
        bytes_.push_back(b);
    } while (length != 0);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void NrbfWriter::Single(float v) {
    uint32_t bits = 0;
    // Copies the bit pattern rather than converting the number, so NaN payloads and negative zero
    // survive.
    std::memcpy(&bits, &v, sizeof bits);
    Raw(bits, 4);
}

void NrbfWriter::Double(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Raw(bits, 8);
}

void NrbfWriter::Header(int32_t rootId, int32_t headerId) {
    Type(NrbfRecordType::SerializedStreamHeader);
    Int32(rootId);
    Int32(headerId);
    // Format version 1.0, major number before minor.
    Int32(1);
    Int32(0);
}

void NrbfWriter::Library(int32_t id, std::string_view name) {
    Type(NrbfRecordType::BinaryLibrary);
    Int32(id);
    LengthPrefixed(name);
}

// The count comes from members alone, so a types list written after it must have the same size and
// order.
void NrbfWriter::ClassInfo(int32_t id, std::string_view name,
                           const std::vector<std::string> &members) {
    Int32(id);
    LengthPrefixed(name);
    Int32(static_cast<int32_t>(members.size()));
    for (const std::string &m : members) {
        LengthPrefixed(m);
    }
}

// Only these four kinds carry extra data; for the others, such as strings and plain objects, the
// binary type byte says everything.
void NrbfWriter::AdditionalInfo(const NrbfMemberType &type) {
    switch (type.binaryType) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray:
        Byte(static_cast<uint8_t>(type.primitive));
        break;
    case NrbfBinaryType::SystemClass:
        LengthPrefixed(type.className);
        break;
    case NrbfBinaryType::Class:
        LengthPrefixed(type.className);
        Int32(type.libraryId);
        break;
    default:
        break;
    }
}

void NrbfWriter::MemberTypes(const std::vector<NrbfMemberType> &types) {
    // All binary types first, then the extra information of those that have one.
    for (const NrbfMemberType &t : types) {
        Byte(static_cast<uint8_t>(t.binaryType));
    }
    for (const NrbfMemberType &t : types) {
        AdditionalInfo(t);
    }
}

void NrbfWriter::ClassWithMembersAndTypes(int32_t id, std::string_view name,
                                          const std::vector<std::string> &members,
                                          const std::vector<NrbfMemberType> &types,
                                          int32_t libraryId) {
    Type(NrbfRecordType::ClassWithMembersAndTypes);
    ClassInfo(id, name, members);
    MemberTypes(types);
    Int32(libraryId);
}

void NrbfWriter::SystemClassWithMembersAndTypes(int32_t id, std::string_view name,
                                                const std::vector<std::string> &members,
                                                const std::vector<NrbfMemberType> &types) {
    Type(NrbfRecordType::SystemClassWithMembersAndTypes);
    ClassInfo(id, name, members);
    MemberTypes(types);
}

void NrbfWriter::ClassWithMembers(int32_t id, std::string_view name,
                                  const std::vector<std::string> &members, int32_t libraryId) {
    Type(NrbfRecordType::ClassWithMembers);
    ClassInfo(id, name, members);
    Int32(libraryId);
}

void NrbfWriter::SystemClassWithMembers(int32_t id, std::string_view name,
                                        const std::vector<std::string> &members) {
    Type(NrbfRecordType::SystemClassWithMembers);
    ClassInfo(id, name, members);
}

// Reuses the class layout given by the earlier object metadataId, so no names or types are
// repeated and the member values follow directly.
void NrbfWriter::ClassWithId(int32_t id, int32_t metadataId) {
    Type(NrbfRecordType::ClassWithId);
    Int32(id);
    Int32(metadataId);
}

void NrbfWriter::String(int32_t id, std::string_view value) {
    Type(NrbfRecordType::BinaryObjectString);
    Int32(id);
    LengthPrefixed(value);
}

void NrbfWriter::Reference(int32_t id) {
    Type(NrbfRecordType::MemberReference);
    Int32(id);
}

void NrbfWriter::Null() {
    Type(NrbfRecordType::ObjectNull);
}

void NrbfWriter::Nulls(int32_t count, NullStyle style) {
    if (count <= 0) {
        return;
    }
    // In .NET style two nulls become one run record of two bytes; in Mono style they become two
    // single-byte records. From three nulls on, both styles write the same.
    if (count == 1 || (style == NullStyle::Mono && count == 2)) {
        for (int32_t i = 0; i < count; ++i) {
            Null();
        }
    } else if (count < 256) {
        Type(NrbfRecordType::ObjectNullMultiple256);
        // Count is 2 to 255 here, so the cast loses nothing; 256 is the first count that needs the
        // four-byte form.
        Byte(static_cast<uint8_t>(count));
    } else {
        Type(NrbfRecordType::ObjectNullMultiple);
        Int32(count);
    }
}

void NrbfWriter::ArraySinglePrimitive(int32_t id, int32_t length, NrbfPrimitive type) {
    Type(NrbfRecordType::ArraySinglePrimitive);
    Int32(id);
    Int32(length);
    Byte(static_cast<uint8_t>(type));
}

void NrbfWriter::ArraySingleObject(int32_t id, int32_t length) {
    Type(NrbfRecordType::ArraySingleObject);
    Int32(id);
    Int32(length);
}

void NrbfWriter::ArraySingleString(int32_t id, int32_t length) {
    Type(NrbfRecordType::ArraySingleString);
    Int32(id);
    Int32(length);
}

void NrbfWriter::BinaryArray(int32_t id, uint8_t arrayType, const std::vector<int32_t> &lengths,
                             const NrbfMemberType &elementType) {
    Type(NrbfRecordType::BinaryArray);
    Int32(id);
    Byte(arrayType);
    Int32(static_cast<int32_t>(lengths.size()));
    for (int32_t l : lengths) {
        Int32(l);
    }
    // Array types from 3 up are the variants with lower bounds, which need one bound per dimension
    // between the lengths and the element type. They are written as zero.
    if (arrayType >= 3) {
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            Int32(0);
        }
    }
    Byte(static_cast<uint8_t>(elementType.binaryType));
    AdditionalInfo(elementType);
}

// The type byte precedes the value because an object-typed slot doesn't declare one. For
// floating-point types, raw must hold the bit pattern, not a converted number.
void NrbfWriter::MemberPrimitiveTyped(NrbfPrimitive type, uint64_t raw) {
    Type(NrbfRecordType::MemberPrimitiveTyped);
    Byte(static_cast<uint8_t>(type));
    std::size_t size = 0;
    switch (type) {
    case NrbfPrimitive::Boolean:
    case NrbfPrimitive::Byte:
    case NrbfPrimitive::SByte:
        size = 1;
        break;
    case NrbfPrimitive::Int16:
    case NrbfPrimitive::UInt16:
        size = 2;
        break;
    case NrbfPrimitive::Int32:
    case NrbfPrimitive::UInt32:
    case NrbfPrimitive::Single:
        size = 4;
        break;
    default:
        size = 8;
        break;
    }
    Raw(raw, size);
}

void NrbfWriter::MessageEnd() {
    Type(NrbfRecordType::MessageEnd);
}

} // namespace Marrowbeat
