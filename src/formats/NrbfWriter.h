// Writes MS-NRBF records one by one, in the forms .NET and Mono readers take: the stream
// header, libraries, classes with and without member types, class-with-id reuse, strings,
// references, nulls and null runs, primitive/string/object/general arrays, end record.
#pragma once

#include "formats/NrbfGraph.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

class NrbfWriter final {
public:
    // How runs of nulls in arrays are packed: .NET writes 2-255 as one short run, Mono
    // writes two nulls as two single nulls.
    enum class NullStyle { DotNet, Mono };

    void Header(int32_t rootId, int32_t headerId = -1);
    void Library(int32_t id, std::string_view name);
    void ClassWithMembersAndTypes(int32_t id, std::string_view name,
                                  const std::vector<std::string> &members,
                                  const std::vector<NrbfMemberType> &types, int32_t libraryId);
    void SystemClassWithMembersAndTypes(int32_t id, std::string_view name,
                                        const std::vector<std::string> &members,
                                        const std::vector<NrbfMemberType> &types);
    void ClassWithMembers(int32_t id, std::string_view name,
                          const std::vector<std::string> &members, int32_t libraryId);
    void SystemClassWithMembers(int32_t id, std::string_view name,
                                const std::vector<std::string> &members);
    void ClassWithId(int32_t id, int32_t metadataId);
    void String(int32_t id, std::string_view value);
    void Reference(int32_t id);
    void Null();
    void Nulls(int32_t count, NullStyle style = NullStyle::DotNet);
    void ArraySinglePrimitive(int32_t id, int32_t length, NrbfPrimitive type);
    void ArraySingleObject(int32_t id, int32_t length);
    void ArraySingleString(int32_t id, int32_t length);
    void BinaryArray(int32_t id, uint8_t arrayType, const std::vector<int32_t> &lengths,
                     const NrbfMemberType &elementType);
    // A primitive in an object-typed slot (record 8) ...
    void MemberPrimitiveTyped(NrbfPrimitive type, uint64_t raw);
    // ... and raw values for primitive-typed members and primitive array items.
    void Boolean(bool v) { Byte(v ? 1 : 0); }
    void Byte(uint8_t v) { bytes_.push_back(v); }
    void Int16(int16_t v) { Raw(static_cast<uint16_t>(v), 2); }
    void Int32(int32_t v) { Raw(static_cast<uint32_t>(v), 4); }
    void Int64(int64_t v) { Raw(static_cast<uint64_t>(v), 8); }
    void Single(float v);
    void Double(double v);
    void DecimalText(std::string_view text) { LengthPrefixed(text); }
    void MessageEnd();

    const std::vector<uint8_t> &bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

    // Low level: a 7-bit length prefix and the UTF-8 bytes.
    void LengthPrefixed(std::string_view text);
    void Raw(uint64_t value, std::size_t size);

private:
    void Type(NrbfRecordType t) { bytes_.push_back(static_cast<uint8_t>(t)); }
    void ClassInfo(int32_t id, std::string_view name, const std::vector<std::string> &members);
    void MemberTypes(const std::vector<NrbfMemberType> &types);
    void AdditionalInfo(const NrbfMemberType &type);

    std::vector<uint8_t> bytes_;
};

} // namespace Marrowbeat
