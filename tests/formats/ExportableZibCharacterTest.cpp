/*
 * Checks that a character, with its named animations and pivot lists, survives being written to
 * and read from the .NET binary serialization format. One test goes straight through ToNrbf and
 * FromNrbf; another opens the written bytes as a graph and follows references from record to
 * record to check their form. MonoStyle builds a stream by hand with a different record layout,
 * which FromNrbf must also accept. The refusal test then changes the parsed graph of that same
 * stream, so the ids and member order used there are relied on later.
 */
#include "formats/ExportableZibCharacter.h"
#include "formats/FormatError.h"
#include "formats/NrbfReader.h"
#include "formats/NrbfWriter.h"

#include <gtest/gtest.h>

using namespace Marrowbeat;

namespace {

// Holds the awkward shapes on purpose: an animation without frames, a frame name used twice, an
// empty pivot list, and fewer pivot keys than animations.
ExportableZibCharacter Sample() {
    ExportableZibCharacter c;
    c.characterName = "Zib";
    c.xmlPath = "character.xml";
    c.animations = {{"idle", {"Idle0000", "Idle0001"}},
                    {"Sing Left", {"Left0000"}},
                    {"Sing Down", {}},
                    {"Sing Up", {"Up0000", "Up0000"}},
                    {"Sing Right", {"Right0000"}}};
    c.piviots = {
        {"idle", {{1.5f, -2.0f}, {0.0f, 0.25f}}}, {"Sing Left", {}}, {"Sing Up", {{3, 4}}}};
    return c;
}

// The entries are compared in sequence, so a round trip that reorders them fails.
bool Same(const ExportableZibCharacter &a, const ExportableZibCharacter &b) {
    return a.characterName == b.characterName && a.xmlPath == b.xmlPath &&
           a.animations == b.animations && a.piviots == b.piviots;
}

// The library name passed to ToNrbf affects the type records, not the content, so both forms must
// read back the same.
TEST(ExportableZibCharacterTest, RoundTripsThroughTheReader) {
    ExportableZibCharacter c = Sample();
    EXPECT_TRUE(Same(ExportableZibCharacter::FromNrbf(c.ToNrbf()), c));
    EXPECT_TRUE(Same(ExportableZibCharacter::FromNrbf(c.ToNrbf("Assembly-CSharp")), c));
    ExportableZibCharacter empty;
    EXPECT_TRUE(Same(ExportableZibCharacter::FromNrbf(empty.ToNrbf()), empty));
}

TEST(ExportableZibCharacterTest, WritesTheDotNetCollectionForms) {
    NrbfGraph g = NrbfReader::Read(Sample().ToNrbf("Lib"));
    const NrbfObject &root = g.Root();
    EXPECT_EQ(root.record, NrbfRecordType::ClassWithMembersAndTypes);
    EXPECT_EQ(g.LibraryOf(root), "Lib");
    // Member finds the field by name and Target follows its reference to the object it stands for.
    // The steps below repeat this pair to walk down the graph.
    const NrbfObject *dict = g.Target(*NrbfGraph::Member(root, "animations"));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->classInfo->memberNames,
              (std::vector<std::string>{"Version", "Comparer", "HashSize", "KeyValuePairs"}));
    // Type-name lengths as the .NET class library writes them.
    EXPECT_EQ(dict->classInfo->name.size(), 340u);
    const NrbfObject *pairs = g.Target(*NrbfGraph::Member(*dict, "KeyValuePairs"));
    EXPECT_EQ(pairs->record, NrbfRecordType::BinaryArray);
    // Two more than the dictionary's 340, because KeyValuePair is two letters longer than
    // Dictionary and the type arguments are the same.
    EXPECT_EQ(pairs->elementType.className.size(), 342u);
    // The sample has five animations, and the table size may not be smaller than the number of
    // entries.
    EXPECT_GE(NrbfGraph::Member(*dict, "HashSize")->AsInt64(), 5);
    const NrbfObject *pair0 = g.Target(pairs->values[0]);
    const NrbfObject *pair1 = g.Target(pairs->values[1]);
    // Pairs are values stored inline, and this writer gives them negative ids. The second pair
    // refers back to the first one's class description instead of repeating it.
    EXPECT_LT(pair0->id, 0);
    EXPECT_EQ(pair1->record, NrbfRecordType::ClassWithId);
    const NrbfObject *list = g.Target(*NrbfGraph::Member(*pair0, "value"));
    // 50 characters up to the assembly name, 75 for the name itself and 2 closing brackets make
    // 127.
    EXPECT_EQ(list->classInfo->name.size(), 127u);
    const NrbfObject *items = g.Target(*NrbfGraph::Member(*list, "_items"));
    EXPECT_EQ(items->record, NrbfRecordType::ArraySingleString);
    // Both dictionaries share one comparer.
    const NrbfObject *dict2 = g.Target(*NrbfGraph::Member(root, "piviots"));
    EXPECT_EQ(NrbfGraph::Member(*dict, "Comparer")->refId,
              NrbfGraph::Member(*dict2, "Comparer")->refId);
    // Goes from the second dictionary to its pair array, to the first pair ("idle"), to that
    // pair's list of vectors.
    const NrbfObject *vectorList = g.Target(*NrbfGraph::Member(
        *g.Target(g.Target(*NrbfGraph::Member(*dict2, "KeyValuePairs"))->values[0]), "value"));
    EXPECT_EQ(vectorList->classInfo->name,
              "System.Collections.Generic.List`1[[SerializableVector2, Lib]]");
    EXPECT_EQ(vectorList->classInfo->memberTypes[0].className, "SerializableVector2[]");
    // SerializableVector2 comes from the program's own library, so its array is marked Class, not
    // as a system class.
    EXPECT_EQ(vectorList->classInfo->memberTypes[0].binaryType, NrbfBinaryType::Class);
}

const std::string kCorlib =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// A stream laid out as Mono's serializer does it: positive ids for the inline pairs, its own
// string comparer, lists with spare capacity padded by single nulls, the library declared
// late, and a list written before the dictionary that points at it.
std::vector<uint8_t> MonoStyle() {
    const std::string listName =
        "System.Collections.Generic.List`1[[System.String, " + kCorlib + "]]";
    const std::string pairName = "System.Collections.Generic.KeyValuePair`2[[System.String, " +
                                 kCorlib + "],[" + listName + ", " + kCorlib + "]]";
    const std::string dictName = "System.Collections.Generic.Dictionary`2[[System.String, " +
                                 kCorlib + "],[" + listName + ", " + kCorlib + "]]";
    NrbfWriter w;
    w.Header(1);
    w.Library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // Values carry no names in the stream: the four writes that follow must keep the order of
    // these members. piviots is declared as a plain object and left null.
    w.ClassWithMembersAndTypes(
        1, "ExportableZibCharacter", {"characterName", "xmlPath", "animations", "piviots"},
        {NrbfMemberType::Of(NrbfBinaryType::String), NrbfMemberType::Of(NrbfBinaryType::String),
         NrbfMemberType::System(dictName), NrbfMemberType::Of(NrbfBinaryType::Object)},
        2);
    w.String(3, "Mono");
    w.Null();
    // Points forward, as object 4 is written further down. A reader can resolve it only once the
    // later records are known.
    w.Reference(4);
    w.Null();
    w.SystemClassWithMembersAndTypes(10, listName, {"_items", "_size", "_version"},
                                     {NrbfMemberType::Of(NrbfBinaryType::StringArray),
                                      NrbfMemberType::Of(NrbfPrimitive::Int32),
                                      NrbfMemberType::Of(NrbfPrimitive::Int32)});
    w.Reference(11);
    // The size in use is 2, although array 11 has four slots; the 9 after it is the list's version
    // counter.
    w.Int32(2);
    w.Int32(9);
    w.SystemClassWithMembersAndTypes(
        4, dictName, {"Version", "Comparer", "HashSize", "KeyValuePairs"},
        {NrbfMemberType::Of(NrbfPrimitive::Int32),
         NrbfMemberType::System("System.Collections.Generic.InternalStringComparer"),
         NrbfMemberType::Of(NrbfPrimitive::Int32), NrbfMemberType::System(pairName + "[]")});
    w.Int32(1);
    w.Reference(5);
    // A table size of 10 with a single pair: the number of entries has to come from the pair
    // array, not from here.
    w.Int32(10);
    w.Reference(6);
    w.SystemClassWithMembersAndTypes(5, "System.Collections.Generic.InternalStringComparer", {},
                                     {});
    // One dimension of length 1, so exactly one pair record must follow directly, before the frame
    // array.
    w.BinaryArray(6, 0, {1}, NrbfMemberType::System(pairName));
    w.SystemClassWithMembersAndTypes(
        7, pairName, {"key", "value"},
        {NrbfMemberType::Of(NrbfBinaryType::String), NrbfMemberType::System(listName)});
    w.String(8, "idle");
    w.Reference(10);
    // Four slots: one new string, one reference and two nulls. The count has to add up to 4, or
    // the reader would take the following records as elements.
    w.ArraySingleString(11, 4);
    w.String(12, "Idle0000");
    w.Reference(3); // a frame name shared with another string
    w.Nulls(2, NrbfWriter::NullStyle::Mono);
    w.MessageEnd();
    return w.Take();
}

// A null string reads as empty text and a null dictionary as no entries. The spare null slots do
// not turn into frames, because the list's size is 2.
TEST(ExportableZibCharacterTest, ReadsAMonoStyleStream) {
    ExportableZibCharacter c = ExportableZibCharacter::FromNrbf(MonoStyle());
    EXPECT_EQ(c.characterName, "Mono");
    EXPECT_EQ(c.xmlPath, "");
    ASSERT_EQ(c.animations.size(), 1u);
    EXPECT_EQ(c.animations[0].first, "idle");
    EXPECT_EQ(c.animations[0].second, (std::vector<std::string>{"Idle0000", "Mono"}));
    EXPECT_TRUE(c.piviots.empty());
    ASSERT_NE(c.FindAnimation("idle"), nullptr);
    EXPECT_EQ(c.FindAnimation("Sing Up"), nullptr);
}

// The first stream is well formed, but its root is a string and not a character.
TEST(ExportableZibCharacterTest, WrongShapesAreRefused) {
    std::vector<uint8_t> notACharacter = [] {
        NrbfWriter w;
        w.Header(1);
        w.String(1, "hello");
        w.MessageEnd();
        return w.Take();
    }();
    EXPECT_THROW(ExportableZibCharacter::FromNrbf(notACharacter), FormatError);

    // A list that claims more items than its array holds.
    std::vector<uint8_t> bytes = MonoStyle();
    NrbfGraph g = NrbfReader::Read(bytes);
    std::size_t listOffset = 0;
    for (const NrbfObject &o : g.objects) {
        if (o.id == 10) {
            listOffset = o.offset;
        }
    }
    // Makes sure the stream still has a list with id 10; without it the loop below would change
    // nothing and the last check would mean little.
    ASSERT_GT(listOffset, 0u);
    // _size sits after the record: type(1) id(4) name, count, names, types, infos, ref(5).
    NrbfGraph changed = g;
    for (NrbfObject &o : changed.objects) {
        if (o.id == 10) {
            // Index 1 is _size, after _items. Five claimed items against four slots must be
            // refused before the reader runs past the array.
            o.values[1].raw = 5;
        }
    }
    EXPECT_THROW(ExportableZibCharacter::FromNrbf(changed), FormatError);
}

} // namespace
