/*
 * Checks NRBF reading and writing on sample files, on streams built by hand and on damaged input.
 * Streams go from NrbfWriter to bytes, through NrbfReader::Read into an NrbfGraph, where Member
 * finds a value by name and Target follows it to its object. The writer appends records in call
 * order, so the values of a class must follow its record in the order its members were declared.
 * HostileCases supplies the damaged streams, and each has to end in a FormatError that names the
 * source and a byte offset.
 */
#include "formats/NrbfReader.h"
#include "formats/FormatError.h"
#include "formats/NrbfWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Marrowbeat;

namespace {

// A file that cannot be opened gives an empty vector and no error here. Read refuses empty input,
// so in the sample tests the problem shows up there.
std::vector<uint8_t> LoadSample(const std::string &name) {
    std::ifstream in(std::string(MB_TEST_DATA_DIR) + "/formats/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A .NET List keeps its elements in a backing array, _items, that may be longer than the list.
// Only the first _size slots are live, so the loop is bounded by _size and not by the array
// length. The list passed in must have both members, since the results of Member are used
// unchecked.
std::vector<std::string> LiveStrings(const NrbfGraph &g, const NrbfObject &list) {
    const NrbfObject *items = g.Target(*NrbfGraph::Member(list, "_items"));
    EXPECT_NE(items, nullptr);
    std::vector<std::string> out;
    int64_t size = NrbfGraph::Member(list, "_size")->AsInt64();
    for (int64_t i = 0; i < size; ++i) {
        const NrbfObject *s = g.Target(items->values[static_cast<std::size_t>(i)]);
        out.push_back(s ? s->text : "<null>");
    }
    return out;
}

// Both lists have a backing array of 4 slots. Three strings leave one spare slot and one string
// leaves three, so the unused tail is stored once as a single null and once as a run of nulls.
// Either way the reader must expand it to one value per slot.
TEST(NrbfReaderTest, ReadsListsWithSpareCapacityAsSingleNullOrNullRun) {
    struct Case {
        const char *file;
        std::vector<std::string> strings;
    };
    const Case cases[] = {{"list_of_three_strings.nrbf", {"hello", "benign", "world"}},
                          {"list_of_one_string.nrbf", {"C942EF9B-A455-49BE-B7FB-5507FCD2F1C0"}}};
    for (const Case &c : cases) {
        NrbfGraph g = NrbfReader::Read(LoadSample(c.file), c.file);
        const NrbfObject &root = g.Root();
        ASSERT_EQ(root.kind, NrbfObject::Kind::Class);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. What follows the prefix in the class name is left open.
        EXPECT_EQ(root.classInfo->name.rfind("System.Collections.Generic.List`1", 0), 0u);
        EXPECT_EQ(LiveStrings(g, root), c.strings) << c.file;
        const NrbfObject *items = g.Target(*NrbfGraph::Member(root, "_items"));
        ASSERT_EQ(items->values.size(), 4u); // capacity, not count
        EXPECT_EQ(items->values[3].kind, NrbfValue::Kind::Null);
    }
}

TEST(NrbfReaderTest, ReadsADotNetDictionaryWithNegativeIdsAndClassWithId) {
    NrbfGraph g = NrbfReader::Read(LoadSample("dictionary_string_int.nrbf"));
    const NrbfObject &dict = g.Root();
    EXPECT_EQ(NrbfGraph::Member(dict, "HashSize")->AsInt64(), 3);
    const NrbfObject *pairs = g.Target(*NrbfGraph::Member(dict, "KeyValuePairs"));
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(pairs->values.size(), 3u);
    const char *keys[] = {"alpha", "beta", "gamma"};
    for (std::size_t i = 0; i < 3; ++i) {
        const NrbfObject *pair = g.Target(pairs->values[i]);
        ASSERT_NE(pair, nullptr);
        // Negative ids are valid in NRBF, and the reader must resolve them like positive ones.
        EXPECT_LT(pair->id, 0);
        EXPECT_EQ(g.Target(*NrbfGraph::Member(*pair, "key"))->text, keys[i]);
        EXPECT_EQ(NrbfGraph::Member(*pair, "value")->AsInt64(), static_cast<int64_t>(i + 1));
    }
    // The second and third pairs reuse the first one's metadata.
    EXPECT_EQ(g.Target(pairs->values[1])->record, NrbfRecordType::ClassWithId);
    // Compares the handles and not the contents: a ClassWithId record must share the class
    // information of the object it names, not hold a copy.
    EXPECT_EQ(g.Target(pairs->values[1])->classInfo, g.Target(pairs->values[0])->classInfo);
    const NrbfObject *comparer = g.Target(*NrbfGraph::Member(dict, "Comparer"));
    ASSERT_NE(comparer, nullptr);
    // An object whose class has no members still exists in the graph, with an empty value list.
    EXPECT_TRUE(comparer->values.empty());
}

// Comparing with a stored sample pins the writer to the format itself. A round trip alone would
// miss a mistake made in the same way by both writer and reader.
TEST(NrbfWriterTest, WritesAFlatClassByteForByte) {
    NrbfWriter w;
    w.Header(1);
    w.Library(2, "TestLib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g"};
    w.ClassWithMembersAndTypes(
        1, "Seven", names, std::vector<NrbfMemberType>(7, NrbfMemberType::Of(NrbfPrimitive::Int32)),
        2);
    // Members typed as Int32 are written as bare values with no record of their own, so exactly
    // seven must follow, in the order of names.
    for (int i = 1; i <= 7; ++i) {
        w.Int32(i);
    }
    w.MessageEnd();
    EXPECT_EQ(w.bytes(), LoadSample("seven_int32_class.nrbf"));
    NrbfGraph g = NrbfReader::Read(w.bytes());
    EXPECT_EQ(g.LibraryOf(g.Root()),
              "TestLib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(NrbfGraph::Member(g.Root(), names[static_cast<std::size_t>(i)])->AsInt64(),
                  i + 1);
    }
}

// A stream in every form the writer has, read back: forward references, a cycle,
// both null-run styles, untyped classes with typed primitives, all primitive kinds.
TEST(NrbfWriterTest, EveryFormRoundTripsThroughTheReader) {
    // The two styles may encode null runs differently, but every expectation below must hold for
    // both.
    for (auto style : {NrbfWriter::NullStyle::DotNet, NrbfWriter::NullStyle::Mono}) {
        NrbfWriter w;
        w.Header(1);
        w.Library(3, "Lib");
        w.ClassWithMembersAndTypes(
            1, "Node", {"next", "label", "tags", "numbers", "boxed", "grid"},
            {NrbfMemberType::UserClass("Node", 3), NrbfMemberType::Of(NrbfBinaryType::String),
             NrbfMemberType::Of(NrbfBinaryType::StringArray),
             NrbfMemberType{NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Double, {}, 0},
             NrbfMemberType::Of(NrbfBinaryType::ObjectArray),
             NrbfMemberType::Of(NrbfBinaryType::Object)},
            3);
        // This call and the next five fill next, label, tags, numbers, boxed and grid, in that
        // order. Objects 2 and 5 to 8 come later in the stream, so their references can only be
        // resolved once those records have been read.
        w.Reference(2); // forward
        w.String(4, "first");
        w.Reference(5);
        w.Reference(6);
        w.Reference(7);
        w.Reference(8);
        // Object 2 borrows the member list of object 1, so it too must be followed by six values:
        // two references and four nulls.
        w.ClassWithId(2, 1);
        w.Reference(1); // cycle back to the root
        w.Reference(4); // shared string
        w.Null();
        w.Null();
        w.Null();
        w.Null();
        // The 300 slots are filled by 1 string and runs of 2 and 297 nulls. The second run is
        // above 255, so its count does not fit in one byte and needs the wider record form.
        w.ArraySingleString(5, 300);
        w.String(9, "t");
        w.Nulls(2, style);
        w.Nulls(297, style);
        w.ArraySinglePrimitive(6, 3, NrbfPrimitive::Double);
        w.Double(1.5);
        w.Double(-2);
        w.Double(1e300);
        // The four elements are the boxed -5, object 10, object 11 and the final null. Each of the
        // two objects has one member, whose value is written before the next element starts.
        w.ArraySingleObject(7, 4);
        // The value is passed as a 64-bit pattern, so -5 is cast to unsigned here and must read
        // back as -5 through AsInt64.
        w.MemberPrimitiveTyped(NrbfPrimitive::Int64, static_cast<uint64_t>(-5));
        // This record form stores member names without types. A primitive member therefore has to
        // carry its own type, which is why v is written as a typed primitive.
        w.SystemClassWithMembers(10, "System.Untyped", {"v"});
        w.MemberPrimitiveTyped(NrbfPrimitive::Boolean, 1);
        w.ClassWithMembers(11, "UntypedUser", {"w"}, 3);
        w.Reference(4);
        w.Null();
        // Rank 2 with lengths 2 and 2 makes four elements, stored in one flat list with the last
        // index moving fastest. The value -4 at position 3 is therefore element [1][1].
        w.BinaryArray(8, 2, {2, 2}, NrbfMemberType::Of(NrbfPrimitive::Int16));
        for (int16_t v : {1, 2, 3, -4}) {
            w.Int16(v);
        }
        w.MessageEnd();

        NrbfGraph g = NrbfReader::Read(w.bytes());
        const NrbfObject &root = g.Root();
        const NrbfObject *second = g.Target(*NrbfGraph::Member(root, "next"));
        ASSERT_NE(second, nullptr);
        // Compares addresses: the cycle must lead back to the root object itself and not to a
        // second copy of it.
        EXPECT_EQ(g.Target(*NrbfGraph::Member(*second, "next")), &root);
        EXPECT_EQ(g.Target(*NrbfGraph::Member(*second, "label"))->text, "first");
        const NrbfObject *tags = g.Target(*NrbfGraph::Member(root, "tags"));
        ASSERT_EQ(tags->values.size(), 300u);
        EXPECT_EQ(g.Target(tags->values[0])->text, "t");
        EXPECT_EQ(tags->values[299].kind, NrbfValue::Kind::Null);
        const NrbfObject *numbers = g.Target(*NrbfGraph::Member(root, "numbers"));
        EXPECT_EQ(numbers->values[2].AsDouble(), 1e300);
        const NrbfObject *boxed = g.Target(*NrbfGraph::Member(root, "boxed"));
        ASSERT_EQ(boxed->values.size(), 4u);
        EXPECT_EQ(boxed->values[0].AsInt64(), -5);
        const NrbfObject *untyped = g.Target(boxed->values[1]);
        EXPECT_TRUE(NrbfGraph::Member(*untyped, "v")->AsBool());
        EXPECT_EQ(g.Target(*NrbfGraph::Member(*g.Target(boxed->values[2]), "w"))->text, "first");
        const NrbfObject *grid = g.Target(*NrbfGraph::Member(root, "grid"));
        EXPECT_EQ(grid->lengths, (std::vector<int32_t>{2, 2}));
        EXPECT_EQ(grid->values[3].AsInt64(), -4);
    }
}

// A reader that called itself for each nested object would use stack in proportion to the input.
// The depth limit must therefore be the only thing that stops a deep stream.
TEST(NrbfReaderTest, DeepNestingIsReadWithoutRecursion) {
    // 20 000 inline structs, each the only member of the one around it.
    NrbfWriter w;
    w.Header(1);
    const int depth = 20000;
    w.SystemClassWithMembersAndTypes(1, "Box", {"inner"}, {NrbfMemberType::System("Box")});
    for (int i = 1; i < depth; ++i) {
        // Each new Box is the value of the previous one's only member. The ids run from -2 to
        // -20000, which together with object 1 makes 20000 objects.
        w.ClassWithId(-i - 1, 1);
    }
    // One null fills the member of the innermost Box, and that completes all the enclosing ones at
    // once.
    w.Null();
    w.MessageEnd();
    NrbfReader::Limits limits;
    limits.maxDepth = 100000;
    NrbfGraph g = NrbfReader::Read(w.bytes(), "<deep>", limits);
    EXPECT_EQ(g.objects.size(), static_cast<std::size_t>(depth));
    // The same bytes are now refused, so the limit and not the content decides.
    limits.maxDepth = 1000;
    EXPECT_THROW(NrbfReader::Read(w.bytes(), "<deep>", limits), FormatError);
}

// The 17-byte stream header alone. The root id is only announced here, so a case can name a root
// that no later record defines.
std::vector<uint8_t> Header(int32_t root = 1) {
    NrbfWriter w;
    w.Header(root);
    return w.Take();
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name becomes part of the generated test name, so it must be unique and made of letters and
// digits. messagePart is a piece of the expected error text, which shows that the stream was
// refused for the intended reason and not for some earlier one.
struct Hostile {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *messagePart;
};

std::vector<Hostile> HostileCases() {
    std::vector<Hostile> cases;
    auto stringArray = [](int32_t length) {
        NrbfWriter w;
        w.ArraySingleString(1, length);
        return w.Take();
    };
    // Record type 11 ends the message and has no content.
    auto end = std::vector<uint8_t>{11};
    cases.push_back({"Empty", {}, "stream ends"});
    cases.push_back({"NotAHeader", {5, 1, 2}, "stream header"});
    {
        NrbfWriter w;
        w.Header(1);
        auto b = w.Take();
        // The major version starts at byte 9, after the record type (1 byte), the root id (4) and
        // the header id (4).
        b[9] = 2; // major version 2
        cases.push_back({"Version", Concat(b, end), "version"});
    }
    // The string declares 10 bytes and only one is present.
    cases.push_back({"Truncated", Concat(Header(), {6, 1, 0, 0, 0, 10, 'a'}), "longer than"});
    // String lengths are stored with 7 bits per byte, so a 32-bit length takes at most five bytes.
    // Here the fifth byte still announces another one.
    cases.push_back({"LongVarint",
                     Concat(Header(), {6, 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
                     "string length"});
    // C0 80 is an overlong form of the zero character, which UTF-8 forbids.
    cases.push_back({"BadUtf8", Concat(Header(), {6, 1, 0, 0, 0, 2, 0xC0, 0x80, 11}), "UTF-8"});
    cases.push_back({"NegativeLength", Concat(Concat(Header(), stringArray(-1)), end), "negative"});
    cases.push_back({"HugeLengthNoData", Concat(Header(), stringArray(0x7FFFFFF0)), "slots"});
    {
        NrbfWriter w;
        // Claims 2147483647 bytes of data in a stream that ends right after the array record, so
        // the count has to be checked against what is left.
        w.ArraySinglePrimitive(1, 0x7FFFFFFF, NrbfPrimitive::Byte);
        cases.push_back({"HugePrimitiveArray", Concat(Header(), w.Take()), "rest of the stream"});
    }
    {
        NrbfWriter w;
        w.ArraySingleString(1, 3);
        // Four nulls are offered to an array with three slots.
        w.Nulls(4);
        w.MessageEnd();
        cases.push_back({"NullRunTooLong", Concat(Header(), w.Take()), "does not fit"});
    }
    {
        NrbfWriter w;
        w.ArraySingleString(1, 3);
        // Record type 13 is a null run with a one-byte count, here 0. It would fill no slot.
        w.Raw(13, 1);
        w.Raw(0, 1);
        cases.push_back({"NullRunZero", Concat(Header(), w.Take()), "nulls"});
    }
    {
        NrbfWriter w;
        w.ArraySingleString(1, 1);
        w.Reference(7);
        w.MessageEnd();
        cases.push_back({"MissingReference", Concat(Header(), w.Take()), "never defines"});
    }
    {
        NrbfWriter w;
        w.String(1, "a");
        w.String(1, "b");
        w.MessageEnd();
        cases.push_back({"DuplicateId", Concat(Header(), w.Take()), "used twice"});
    }
    {
        NrbfWriter w;
        w.ClassWithId(1, 5);
        cases.push_back({"ClassWithIdUnknown", Concat(Header(), w.Take()), "not an earlier class"});
    }
    {
        NrbfWriter w;
        w.ClassWithMembersAndTypes(1, "X", {}, {}, 9);
        cases.push_back({"UndeclaredLibrary", Concat(Header(), w.Take()), "not declared"});
    }
    {
        NrbfWriter w;
        w.Library(2, "L");
        w.Library(2, "L");
        cases.push_back({"DuplicateLibrary", Concat(Header(), w.Take()), "declared twice"});
    }
    {
        NrbfWriter w;
        // The header announces object 1 but only object 2 is defined. The mismatch is certain only
        // once the end record has been reached.
        w.String(2, "a");
        w.MessageEnd();
        cases.push_back({"RootMissing", Concat(Header(1), w.Take()), "root object"});
    }
    {
        NrbfWriter w;
        w.String(1, "a");
        w.MessageEnd();
        auto b = Concat(Header(), w.Take());
        b.push_back(0);
        cases.push_back({"TrailingBytes", b, "follow the end record"});
    }
    {
        NrbfWriter w;
        w.String(1, "a");
        cases.push_back({"NoEnd", Concat(Header(), w.Take()), "stream ends"});
    }
    cases.push_back({"MethodCall", Concat(Header(), {21, 0, 0, 0, 0}), "not allowed"});
    {
        NrbfWriter w;
        w.SystemClassWithMembers(1, "X", {"a", "a"});
        cases.push_back({"DuplicateMember", Concat(Header(), w.Take()), "twice"});
    }
    {
        NrbfWriter w;
        w.SystemClassWithMembersAndTypes(1, "X", {"a"}, {NrbfMemberType::Of(NrbfPrimitive::None)});
        cases.push_back({"BadPrimitiveType", Concat(Header(), w.Take()), "primitive type"});
    }
    {
        NrbfWriter w;
        w.SystemClassWithMembersAndTypes(1, "X", {"a"}, {NrbfMemberType::System("Y")});
        // A null run may fill array slots but not class members, even where a single null would be
        // accepted.
        w.Nulls(3);
        cases.push_back({"NullRunInClass", Concat(Header(), w.Take()), "inside a class"});
    }
    {
        NrbfWriter w;
        w.BinaryArray(1, 0, {2}, NrbfMemberType::Of(NrbfBinaryType::Object));
        auto b = Concat(Header(), w.Take());
        // The record ends with the rank (4 bytes), one length (4) and the element type (1), so the
        // low byte of the rank is 9 bytes from the end. The patch is made on the bytes because the
        // writer is called here with a matching rank and length list.
        b[b.size() - 9] = 0; // rank 0
        cases.push_back({"RankZero", b, "rank"});
    }
    {
        NrbfWriter w;
        w.SystemClassWithMembersAndTypes(1, "X", {"a"},
                                         {NrbfMemberType::Of(NrbfPrimitive::Decimal)});
        w.DecimalText("1,5");
        w.MessageEnd();
        cases.push_back({"BadDecimal", Concat(Header(), w.Take()), "not a number"});
    }
    return cases;
}

class NrbfHostileTest : public ::testing::TestWithParam<Hostile> {};

// The message must start with the source name and a byte position. The offset may equal the stream
// size, because a stream that ends too soon fails just past its last byte.
TEST_P(NrbfHostileTest, IsRefusedWithAnOffset) {
    const Hostile &c = GetParam();
    try {
        NrbfReader::Read(c.bytes, "test.dat");
        ADD_FAILURE() << c.name << " was accepted";
    } catch (const FormatError &e) {
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos)
            << c.name << ": " << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("test.dat: at byte ", 0), 0u) << e.what();
        EXPECT_LE(e.offset(), c.bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NrbfHostileTest, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<Hostile> &p) {
                             return std::string(p.param.name);
                         });

// Cuts the sample after every possible number of bytes, from 0 to one less than the full size. The
// longest cut lacks only the final byte, so even a graph whose objects are all present is refused
// without its end record.
TEST(NrbfReaderTest, EveryTruncationOfAValidStreamFailsCleanly) {
    std::vector<uint8_t> bytes = LoadSample("dictionary_string_int.nrbf");
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(NrbfReader::Read(cut), FormatError) << n;
    }
}

} // namespace
