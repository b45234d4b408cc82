// Index: Cursor (bounded byte reads, length-prefixed strings, UTF-8 checks) · Parser
// (records, member type infos, the explicit stack of open records) · Read (header, top
// level, end record, reference and root checks).
#include "formats/NrbfReader.h"

#include "formats/Decimal.h"
#include "formats/FormatError.h"

#include <cstring>
#include <unordered_set>

namespace Marrowbeat {

namespace {

// ===== Cursor =============================================================================

class Cursor final {
public:
    // Keeps a view of the bytes and a reference to the source name, so both must outlive the
    // cursor. pos_ starts at 0 and cannot pass the end, because each read checks the remaining
    // length before moving on.
    Cursor(std::span<const uint8_t> bytes, const std::string &source)
        : bytes_(bytes), source_(source) {}

    // The offset is the caller's choice: record checks often pass the start of the record, while
    // the overload without an offset reports the current position.
    [[noreturn]] void Fail(std::size_t at, const std::string &what) const {
        throw FormatError(source_, at, what);
    }
    [[noreturn]] void Fail(const std::string &what) const { Fail(pos_, what); }

    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

    // Compares n with the bytes left instead of adding it to pos_, so a large n cannot wrap
    // around. On failure pos_ is still where it was at the call.
    void Need(std::size_t n, const char *what) const {
        if (remaining() < n) {
            Fail(std::string("stream ends inside ") + what);
        }
    }

    uint8_t U8(const char *what) {
        Need(1, what);
        return bytes_[pos_++];
    }

    // Reads n bytes, at most 8, with the lowest byte first, and leaves the upper bits zero. The
    // bytes 2C 01 00 00 give 0x2C + (0x01 << 8) = 300. Signed types are not sign-extended here;
    // NrbfValue::AsInt64 does that from the type.
    uint64_t Raw(std::size_t n, const char *what) {
        Need(n, what);
        uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
        }
        pos_ += n;
        return v;
    }

    int32_t I32(const char *what) {
        return static_cast<int32_t>(static_cast<uint32_t>(Raw(4, what)));
    }

    // The length comes first, seven bits per byte from the lowest group up, with the top bit set
    // while more bytes follow. AC 02 gives 44 + (2 << 7) = 300. The length counts bytes, not
    // characters, and zero gives an empty string.
    std::string String(const char *what) {
        std::size_t start = pos_;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            if (i == 5) {
                Fail(start, std::string("string length of ") + what + " uses more than 5 bytes");
            }
            uint8_t b = U8(what);
            // The fifth byte is shifted by 28, so its low three bits alone fit below 2^31. The
            // mask rejects the higher ones together with the continuation bit.
            if (i == 4 && (b & 0xF8) != 0) {
                Fail(start, std::string("string length of ") + what + " exceeds 2^31-1");
            }
            length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                break;
            }
        }
        // Checked before the string is built, so a false length cannot cause a large allocation.
        if (length > remaining()) {
            Fail(start, std::string("string ") + what + " of " + std::to_string(length) +
                            " bytes is longer than the rest of the stream");
        }
        std::string s(reinterpret_cast<const char *>(bytes_.data() + pos_), length);
        // Checked before pos_ moves, so the error names the first byte of the text rather than its
        // length prefix.
        if (!ValidUtf8(s)) {
            Fail(pos_, std::string("string ") + what + " is not valid UTF-8");
        }
        pos_ += length;
        return s;
    }

    // One character written as UTF-8; returns its code point.
    uint32_t Char(std::string &text) {
        std::size_t start = pos_;
        uint8_t lead = U8("a Char value");
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start a
        // character.
        std::size_t n = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 0;
        if (n == 0) {
            Fail(start, "Char value is not valid UTF-8");
        }
        // The lead byte is already consumed, so n - 1 bytes are still needed.
        Need(n - 1, "a Char value");
        text.assign(reinterpret_cast<const char *>(bytes_.data() + start), n);
        pos_ = start + n;
        // The lead byte settles the length alone; this also rejects bad continuation bytes,
        // overlong forms and surrogates.
        if (!ValidUtf8(text)) {
            Fail(start, "Char value is not valid UTF-8");
        }
        if (n == 1) {
            return lead;
        }
        // The mask keeps the lead byte's payload bits, then each following byte adds six. For E2
        // 82 AC, n is 3 and the mask 0x0F: 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364,
        // which is U+20AC.
        uint32_t cp = lead & (0xFF >> (n + 1));
        for (std::size_t i = 1; i < n; ++i) {
            cp = (cp << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
        }
        return cp;
    }

    // Walks the string one sequence at a time and stops at the first bad one; an empty string is
    // valid.
    static bool ValidUtf8(const std::string &s) {
        std::size_t i = 0;
        while (i < s.size()) {
            uint8_t c = static_cast<uint8_t>(s[i]);
            if (c < 0x80) {
                ++i;
                continue;
            }
            std::size_t n = 0;
            uint32_t cp = 0;
            if ((c >> 5) == 6) {
                n = 2;
                cp = c & 0x1F;
            } else if ((c >> 4) == 14) {
                n = 3;
                cp = c & 0x0F;
            } else if ((c >> 3) == 30) {
                n = 4;
                cp = c & 0x07;
            } else {
                return false;
            }
            if (i + n > s.size()) {
                return false;
            }
            for (std::size_t k = 1; k < n; ++k) {
                uint8_t cc = static_cast<uint8_t>(s[i + k]);
                if ((cc >> 6) != 2) {
                    return false;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
            // Smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0, which is
            // below 0x80, so this overlong form is refused. The same test excludes surrogates and
            // values above 0x10FFFF.
            static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                return false;
            }
            i += n;
        }
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    const std::string &source_;
    std::size_t pos_ = 0;
};

// ===== Parser =============================================================================

std::size_t PrimitiveSize(NrbfPrimitive p) {
    // Width of a value in the stream. Callers that estimate an array's size raise the 0 to 1,
    // since a Char or a Decimal takes at least one byte.
    switch (p) {
    case NrbfPrimitive::Boolean:
    case NrbfPrimitive::Byte:
    case NrbfPrimitive::SByte:
        return 1;
    case NrbfPrimitive::Int16:
    case NrbfPrimitive::UInt16:
        return 2;
    case NrbfPrimitive::Int32:
    case NrbfPrimitive::UInt32:
    case NrbfPrimitive::Single:
        return 4;
    case NrbfPrimitive::Int64:
    case NrbfPrimitive::UInt64:
    case NrbfPrimitive::Double:
    case NrbfPrimitive::TimeSpan:
    case NrbfPrimitive::DateTime:
        return 8;
    default:
        return 0; // Char and Decimal have variable length
    }
}

// The accepted codes are those NrbfPrimitive names, apart from None; 4 has no enumerator.
bool ValidPrimitive(uint8_t p) {
    return p >= 1 && p <= 16 && p != 4;
}

// The records that make an object (classes, strings, arrays): they stand at the top level of
// the stream and for a value.
bool IsObjectRecord(uint8_t type) {
    return (type >= 1 && type <= 7) || (type >= 15 && type <= 17);
}

class Parser final {
public:
    // limits is kept by reference and must outlive the parser.
    Parser(std::span<const uint8_t> bytes, const std::string &source,
           const NrbfReader::Limits &limits)
        : in_(bytes, source), limits_(limits) {}

    // While a record is open, the next bytes belong to its slots, so Step runs before any
    // top-level record is considered. Nesting lives on stack_ and not in recursive calls, so deep
    // input does not use up the call stack. The end record is therefore accepted only when every
    // slot has been filled.
    NrbfGraph Run() {
        ReadHeader();
        while (true) {
            if (!stack_.empty()) {
                Step();
                continue;
            }
            std::size_t at = in_.pos();
            uint8_t type = in_.U8("a record");
            if (IsObjectRecord(type)) {
                ReadObjectRecord(type, at);
                continue;
            }
            switch (type) {
            case 12:
                ReadLibrary(at);
                break;
            case 11:
                Finish(at);
                // Moves the graph out, so a parser serves for one run.
                return std::move(graph_);
            default:
                in_.Fail(at, "record type " + std::to_string(type) +
                                 " is not allowed at the top level of the stream");
            }
        }
    }

private:
    // An open record whose slots are still being read: next is the slot to fill and count the
    // total. The owner is held by index because objects may reallocate as nested records are
    // added.
    struct Frame {
        uint32_t object;
        uint32_t next = 0;
        uint32_t count = 0;
        bool isArray = false;
        bool primitiveSlots = false; // array elements written as raw primitive values
    };

    void ReadHeader() {
        uint8_t type = in_.U8("the stream header");
        if (type != 0) {
            in_.Fail(0, "expected the stream header record (0), found record type " +
                            std::to_string(type));
        }
        graph_.rootId = in_.I32("the stream header");
        in_.I32("the stream header"); // header id: -1 from BinaryFormatter, not checked
        int32_t major = in_.I32("the stream header");
        int32_t minor = in_.I32("the stream header");
        if (major != 1 || minor != 0) {
            // Offset 9 is where the major version starts: one type byte, then the root id and the
            // header id at four bytes each.
            in_.Fail(9, "unsupported stream version " + std::to_string(major) + "." +
                            std::to_string(minor) + " (expected 1.0)");
        }
    }

    // Runs at the top level and also between slots, because a library may be declared just before
    // the nested class that needs it.
    void ReadLibrary(std::size_t at) {
        int32_t id = in_.I32("a library record");
        std::string name = in_.String("library name");
        if (id <= 0) {
            in_.Fail(at, "library id " + std::to_string(id) + " is not positive");
        }
        if (!graph_.libraries.emplace(id, std::move(name)).second) {
            in_.Fail(at, "library id " + std::to_string(id) + " is declared twice");
        }
    }

    // Reached with no record open. References are checked here and not where they are read,
    // because one may point to an object that comes later in the stream.
    void Finish(std::size_t at) {
        if (!in_.AtEnd()) {
            in_.Fail(in_.pos(), std::to_string(in_.remaining()) +
                                    " bytes follow the end record of the stream");
        }
        for (const auto &[id, offset] : references_) {
            if (graph_.byId.find(id) == graph_.byId.end()) {
                // Reports the offset of the reference record itself, so the message leads to the
                // broken link and not to the end of the stream.
                in_.Fail(offset, "reference to object " + std::to_string(id) +
                                     ", which the stream never defines");
            }
        }
        // byId holds positive ids only, so a root id of zero or below fails here too.
        if (graph_.byId.find(graph_.rootId) == graph_.byId.end()) {
            in_.Fail(at, "the root object " + std::to_string(graph_.rootId) +
                             " named by the header is not in the stream");
        }
    }

    // Appends the object and returns its position, which frames and parent values use as a link
    // that survives reallocation. Objects are added before their nested ones are read, so the
    // order follows the stream.
    uint32_t NewObject(NrbfObject object, std::size_t at) {
        if (graph_.objects.size() >= limits_.maxObjects) {
            in_.Fail(at, "more than " + std::to_string(limits_.maxObjects) + " objects");
        }
        uint32_t index = static_cast<uint32_t>(graph_.objects.size());
        // Only positive ids can be referenced; inline structs use negative ones freely.
        if (object.id > 0 && !graph_.byId.emplace(object.id, index).second) {
            in_.Fail(at, "object id " + std::to_string(object.id) + " is used twice");
        }
        object.offset = at;
        graph_.objects.push_back(std::move(object));
        return index;
    }

    // slots_ stays at or below maxSlots, so the subtraction cannot wrap, whereas slots_ + n could.
    // Slots are counted from the claimed size, before they are read.
    void AddSlots(std::size_t n, std::size_t at) {
        if (n > limits_.maxSlots - slots_) {
            in_.Fail(at, "more than " + std::to_string(limits_.maxSlots) +
                             " member values and array slots");
        }
        slots_ += n;
    }

    // Opens a frame so that the following Step calls fill the object's slots. An object without
    // slots needs none and does not count toward the depth limit.
    void Push(uint32_t object, uint32_t count, bool isArray, bool primitiveSlots, std::size_t at) {
        if (count == 0) {
            return;
        }
        if (stack_.size() >= limits_.maxDepth) {
            in_.Fail(at, "records nested deeper than " + std::to_string(limits_.maxDepth));
        }
        stack_.push_back({object, 0, count, isArray, primitiveSlots});
    }

    NrbfPrimitive ReadPrimitiveType(const char *what) {
        std::size_t at = in_.pos();
        uint8_t p = in_.U8(what);
        if (!ValidPrimitive(p)) {
            in_.Fail(at,
                     std::string("invalid primitive type ") + std::to_string(p) + " in " + what);
        }
        return static_cast<NrbfPrimitive>(p);
    }

    // Reads a value with no record byte in front, its type being known already. Numbers go into
    // raw as bits. A Char stores its code point in raw and its text in texts, and a Decimal stores
    // its text alone, leaving raw at 0; index says where the text is.
    NrbfValue ReadPrimitive(NrbfPrimitive p) {
        NrbfValue v;
        v.kind = NrbfValue::Kind::Primitive;
        v.type = p;
        if (p == NrbfPrimitive::Char) {
            std::string text;
            v.raw = in_.Char(text);
            v.index = static_cast<uint32_t>(graph_.texts.size());
            graph_.texts.push_back(std::move(text));
        } else if (p == NrbfPrimitive::Decimal) {
            std::size_t at = in_.pos();
            std::string text = in_.String("a Decimal value");
            // Parsed only to check it; the original text is kept, so no digits are lost.
            if (!Decimal::TryParse(text)) {
                in_.Fail(at, "Decimal value \"" + text + "\" is not a number");
            }
            v.index = static_cast<uint32_t>(graph_.texts.size());
            graph_.texts.push_back(std::move(text));
        } else {
            v.raw = in_.Raw(PrimitiveSize(p), "a primitive value");
        }
        return v;
    }

    // Reads the part shared by the class records that carry their own metadata. It returns the
    // member names in stream order, which is also the order of the values.
    std::vector<std::string> ReadClassInfo(int32_t &id, std::string &name, std::size_t at) {
        id = in_.I32("a class record");
        name = in_.String("class name");
        int32_t count = in_.I32("a class record");
        // Each name takes at least its one length byte, so a count above the bytes left cannot be
        // true. This stops a false count before the loop starts.
        if (count < 0 || static_cast<std::size_t>(count) > in_.remaining()) {
            in_.Fail(at, "class " + name + " claims " + std::to_string(count) + " members");
        }
        std::vector<std::string> names;
        std::unordered_set<std::string> seen;
        for (int32_t i = 0; i < count; ++i) {
            std::string member = in_.String("member name");
            // Names must be unique because NrbfGraph::Member looks a value up by name and returns
            // the first match.
            if (!seen.insert(member).second) {
                in_.Fail(at, "class " + name + " names member " + member + " twice");
            }
            names.push_back(std::move(member));
        }
        return names;
    }

    // Reads what follows a binary type code: a primitive code, a class name, or a class name with
    // a library id. The other kinds have nothing more, and reading a byte for them would shift
    // everything after it.
    NrbfMemberType ReadAdditionalInfo(NrbfBinaryType type) {
        NrbfMemberType t = NrbfMemberType::Of(type);
        switch (type) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            t.primitive = ReadPrimitiveType("member type info");
            break;
        case NrbfBinaryType::SystemClass:
            t.className = in_.String("member class name");
            break;
        case NrbfBinaryType::Class:
            t.className = in_.String("member class name");
            t.libraryId = in_.I32("member class info");
            break;
        default:
            break;
        }
        return t;
    }

    NrbfBinaryType ReadBinaryType(const char *what) {
        std::size_t at = in_.pos();
        uint8_t b = in_.U8(what);
        if (b > 7) {
            in_.Fail(at, std::string("invalid binary type ") + std::to_string(b) + " in " + what);
        }
        return static_cast<NrbfBinaryType>(b);
    }

    // Takes two passes because the stream lists all the type codes first and then the extra
    // details in the same order. For an Int32 and a String member that is codes 0 and 1, then the
    // single primitive code 8.
    std::vector<NrbfMemberType> ReadMemberTypes(std::size_t count) {
        std::vector<NrbfBinaryType> kinds;
        kinds.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            kinds.push_back(ReadBinaryType("member types"));
        }
        std::vector<NrbfMemberType> types;
        types.reserve(count);
        for (NrbfBinaryType k : kinds) {
            types.push_back(ReadAdditionalInfo(k));
        }
        return types;
    }

    // The library has to come earlier in the stream, so the check can run at once instead of
    // waiting for Finish.
    void CheckLibrary(int32_t id, std::size_t at, const std::string &className) {
        if (graph_.libraries.find(id) == graph_.libraries.end()) {
            in_.Fail(at, "class " + className + " names library " + std::to_string(id) +
                             ", which is not declared before it");
        }
    }

    // Reads an object record whose type byte is already consumed; returns its index.
    uint32_t ReadObjectRecord(uint8_t type, std::size_t at) {
        // Strings and primitive single arrays are finished on return. Other arrays and classes are
        // returned with their slots still empty, and the frame pushed for them makes later Step
        // calls read the values.
        NrbfObject object;
        object.record = static_cast<NrbfRecordType>(type);
        switch (type) {
        case 1: { // ClassWithId
            object.kind = NrbfObject::Kind::Class;
            object.id = in_.I32("a ClassWithId record");
            int32_t metadataId = in_.I32("a ClassWithId record");
            auto it = metadata_.find(metadataId);
            if (it == metadata_.end()) {
                in_.Fail(at, "ClassWithId reuses the metadata of object " +
                                 std::to_string(metadataId) + ", which is not an earlier class");
            }
            object.classInfo = it->second;
            // The new object's id also leads to the shared metadata, so later records may name
            // either this object or the first one.
            metadata_[object.id] = object.classInfo;
            break;
        }
        case 2:
        case 3:
        case 4:
        case 5: {
            auto info = std::make_shared<NrbfClassInfo>();
            info->memberNames = ReadClassInfo(object.id, info->name, at);
            info->isSystem = type == 2 || type == 4;
            info->hasMemberTypes = type == 4 || type == 5;
            if (info->hasMemberTypes) {
                info->memberTypes = ReadMemberTypes(info->memberNames.size());
            }
            // The library id follows the member types in the stream, so it is read after them.
            if (type == 3 || type == 5) {
                info->libraryId = in_.I32("a class record");
                CheckLibrary(info->libraryId, at, info->name);
            }
            object.kind = NrbfObject::Kind::Class;
            object.classInfo = info;
            metadata_[object.id] = info;
            break;
        }
        case 6: {
            object.kind = NrbfObject::Kind::String;
            object.id = in_.I32("a string record");
            object.text = in_.String("string value");
            return NewObject(std::move(object), at);
        }
        case 7: {
            object.kind = NrbfObject::Kind::Array;
            object.id = in_.I32("an array record");
            std::size_t typeAt = in_.pos();
            object.arrayType = in_.U8("an array record");
            if (object.arrayType > 5) {
                in_.Fail(typeAt, "invalid array kind " + std::to_string(object.arrayType));
            }
            int32_t rank = in_.I32("an array record");
            // These kinds have exactly one dimension; the others may have up to 32.
            bool single = object.arrayType == 0 || object.arrayType == 1 || object.arrayType == 3 ||
                          object.arrayType == 4;
            if (rank <= 0 || rank > 32 || (single && rank != 1)) {
                in_.Fail(at, "array rank " + std::to_string(rank) + " is not valid");
            }
            std::size_t total = 1;
            for (int32_t i = 0; i < rank; ++i) {
                int32_t length = in_.I32("array lengths");
                if (length < 0) {
                    in_.Fail(at, "array length " + std::to_string(length) + " is negative");
                }
                object.lengths.push_back(length);
                // Dividing avoids overflow in the product. With a limit of 100 and lengths 20 and
                // 6, total is 20 after the first; 100 / 6 is 16, and 20 is more, so the array is
                // refused before 120 is computed. A zero length skips the division and makes the
                // total 0.
                if (length != 0 && total > limits_.maxSlots / static_cast<std::size_t>(length)) {
                    in_.Fail(at,
                             "array of more than " + std::to_string(limits_.maxSlots) + " slots");
                }
                total *= static_cast<std::size_t>(length);
            }
            // Kinds 3 to 5 carry one lower bound per dimension, which must be consumed to reach
            // the element type.
            if (object.arrayType >= 3) {
                for (int32_t i = 0; i < rank; ++i) {
                    in_.I32("array lower bounds"); // kept out: the game has no such arrays
                }
            }
            object.elementType = ReadAdditionalInfo(ReadBinaryType("array element type"));
            AddSlots(total, at);
            bool primitive = object.elementType.binaryType == NrbfBinaryType::Primitive;
            if (primitive && object.arrayType == 1) {
                in_.Fail(at, "a jagged array cannot hold primitive values");
            }
            // Compares the smallest possible size with the bytes left, before any slot is filled.
            // Ten Int32 values need 40 bytes; ten Char values are counted as at least 10.
            if (primitive &&
                total * std::max<std::size_t>(1, PrimitiveSize(object.elementType.primitive)) >
                    in_.remaining()) {
                in_.Fail(at, "array of " + std::to_string(total) +
                                 " primitive values is longer than the rest of the stream");
            }
            // The object must be stored first, since the frame refers to it by index. total fell
            // within maxSlots above.
            uint32_t index = NewObject(std::move(object), at);
            Push(index, static_cast<uint32_t>(total), true, primitive, at);
            return index;
        }
        case 15:
        case 16:
        case 17: {
            object.kind = NrbfObject::Kind::Array;
            object.id = in_.I32("an array record");
            int32_t length = in_.I32("an array record");
            if (length < 0) {
                in_.Fail(at, "array length " + std::to_string(length) + " is negative");
            }
            object.lengths.push_back(length);
            if (type == 15) {
                // The primitive overload of Of also sets the binary type to Primitive.
                object.elementType = NrbfMemberType::Of(ReadPrimitiveType("a primitive array"));
                std::size_t size =
                    std::max<std::size_t>(1, PrimitiveSize(object.elementType.primitive));
                // Dividing the bytes left by the element size avoids a product: with 10 bytes left
                // and Int32 elements, 10 / 4 allows at most 2.
                if (static_cast<std::size_t>(length) > in_.remaining() / size) {
                    in_.Fail(at, "array of " + std::to_string(length) +
                                     " primitive values is longer than the rest of the stream");
                }
                AddSlots(static_cast<std::size_t>(length), at);
                // These values cannot contain records, so they are read at once and no frame is
                // needed.
                for (int32_t i = 0; i < length; ++i) {
                    object.values.push_back(ReadPrimitive(object.elementType.primitive));
                }
                return NewObject(std::move(object), at);
            }
            object.elementType =
                NrbfMemberType::Of(type == 16 ? NrbfBinaryType::Object : NrbfBinaryType::String);
            AddSlots(static_cast<std::size_t>(length), at);
            uint32_t index = NewObject(std::move(object), at);
            Push(index, static_cast<uint32_t>(length), true, false, at);
            return index;
        }
        default:
            in_.Fail(at, "record type " + std::to_string(type) + " is not an object record");
        }
        // Class records: their member values follow.
        std::size_t count = object.classInfo->memberNames.size();
        // The count is taken before object is moved away below. Class members use the same slot
        // budget as array elements.
        AddSlots(count, at);
        uint32_t index = NewObject(std::move(object), at);
        Push(index, static_cast<uint32_t>(count), false, false, at);
        return index;
    }

    // Fills the next slot of the innermost open record.
    void Step() {
        // Valid until something is pushed onto stack_, so the branch that reads a nested record
        // goes through stack_.back() before that and does not use frame afterwards.
        Frame &frame = stack_.back();
        // A full frame is closed on the next call, not when its last slot is filled. A record
        // nested in that last slot is thus completed above it, and then both are popped in turn.
        if (frame.next == frame.count) {
            stack_.pop_back();
            return;
        }
        uint32_t objectIndex = frame.object;
        const NrbfObject &owner = graph_.objects[objectIndex];
        // Decides whether the slot holds bare bytes or starts with a record byte. Classes without
        // member types leave raw false, so their primitives must arrive as typed records (8).
        bool raw = false;
        NrbfPrimitive primitive = NrbfPrimitive::None;
        if (frame.isArray) {
            raw = frame.primitiveSlots;
            primitive = owner.elementType.primitive;
        } else if (owner.classInfo->hasMemberTypes) {
            const NrbfMemberType &t = owner.classInfo->memberTypes[frame.next];
            raw = t.binaryType == NrbfBinaryType::Primitive;
            primitive = t.primitive;
        }
        if (raw) {
            NrbfValue v = ReadPrimitive(primitive);
            graph_.objects[objectIndex].values.push_back(v);
            ++stack_.back().next;
            return;
        }

        std::size_t at = in_.pos();
        uint8_t type = in_.U8("a member value");
        if (IsObjectRecord(type)) {
            // The slot is taken before the nested record opens its own frame.
            ++stack_.back().next;
            // Remembers the slot by position because ReadObjectRecord may grow objects and move
            // the owner; the owner is looked up again afterwards.
            std::size_t slot = graph_.objects[objectIndex].values.size();
            graph_.objects[objectIndex].values.emplace_back();
            uint32_t child = ReadObjectRecord(type, at);
            NrbfValue &placed = graph_.objects[objectIndex].values[slot];
            placed.kind = NrbfValue::Kind::Object;
            placed.index = child;
            return;
        }
        NrbfValue v;
        switch (type) {
        case 12:
            ReadLibrary(at);
            return; // not a value: the slot is still open
        case 10:
            // v is still a default value, whose kind is Null, and is appended below.
            break;
        case 13:
        case 14: {
            if (!frame.isArray) {
                in_.Fail(at, "a run of nulls inside a class record");
            }
            // Record 13 holds the count in one byte, up to 255, and record 14 in four.
            uint32_t n =
                type == 13 ? in_.U8("a null run") : static_cast<uint32_t>(in_.I32("a null run"));
            uint32_t left = frame.count - frame.next;
            // With 5 slots and 2 filled, left is 3: a run of 3 completes the array and a run of 4
            // is refused. Zero is refused as well, as it would fill nothing.
            if (n == 0 || static_cast<int32_t>(n) < 0 || n > left) {
                in_.Fail(at, "a run of " + std::to_string(static_cast<int32_t>(n)) +
                                 " nulls does not fit the " + std::to_string(left) +
                                 " slots left in the array");
            }
            auto &values = graph_.objects[objectIndex].values;
            values.insert(values.end(), n, NrbfValue{});
            stack_.back().next += n;
            return;
        }
        case 9: {
            v.kind = NrbfValue::Kind::Reference;
            v.refId = in_.I32("a reference");
            // Objects with ids of zero or below are not entered in byId, so such a reference could
            // not be resolved.
            if (v.refId <= 0) {
                in_.Fail(at, "reference to object id " + std::to_string(v.refId) +
                                 ", which cannot be referenced");
            }
            // Noted with its offset for the check in Finish.
            references_.emplace_back(v.refId, at);
            break;
        }
        case 8: {
            NrbfPrimitive p = ReadPrimitiveType("a typed primitive");
            v = ReadPrimitive(p);
            break;
        }
        default:
            in_.Fail(at, "record type " + std::to_string(type) + " cannot stand for a value");
        }
        // Shared end for the single null, the reference and the typed primitive, each of which
        // fills one slot. Values and next advance together, which keeps them aligned with member
        // names.
        graph_.objects[objectIndex].values.push_back(v);
        ++stack_.back().next;
    }

    Cursor in_;
    const NrbfReader::Limits &limits_;
    NrbfGraph graph_;
    // Innermost open record last; empty at the top level.
    std::vector<Frame> stack_;
    // Class metadata by the id of each class object read so far, negative ids included, for
    // ClassWithId to reuse.
    std::unordered_map<int32_t, std::shared_ptr<const NrbfClassInfo>> metadata_;
    // Referenced id and the offset of its record, in stream order, so Finish reports the first
    // broken one.
    std::vector<std::pair<int32_t, std::size_t>> references_;
    // Total claimed by all classes and arrays so far, not per object.
    std::size_t slots_ = 0;
};

} // namespace

NrbfGraph NrbfReader::Read(std::span<const uint8_t> bytes, const std::string &sourceName,
                           const Limits &limits) {
    // The parser borrows the bytes, name and limits, which last for the whole call. Errors leave
    // as exceptions, so no partial graph is returned.
    Parser parser(bytes, sourceName, limits);
    return parser.Run();
}

} // namespace Marrowbeat
