// Index: type names · writer (BinaryFormatter's order: root, then queued objects first in,
// first out) · reader (dictionary, list and vector shapes checked as they are walked).
#include "formats/ExportableZibCharacter.h"

#include "formats/FormatError.h"
#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "formats/NrbfReader.h"
#include "formats/NrbfWriter.h"

#include <cmath>
#include <set>

namespace Marrowbeat {

namespace {

// ===== type names =========================================================================

const std::string kCorlib =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// The inner brackets wrap one assembly-qualified type argument. These constants are built from one
// another, so they must stay in this order: within a file, namespace-scope objects are initialized
// top to bottom, and kString moved above kCorlib would read a string not yet constructed.
const std::string kString = "[System.String, " + kCorlib + "]";
const std::string kListOfString = "System.Collections.Generic.List`1[" + kString + "]";

// A function and not a constant, because the library that holds SerializableVector2 is named by
// the caller. With lib "Game" the result is
// System.Collections.Generic.List`1[[SerializableVector2, Game]].
std::string ListOfVector(const std::string &lib) {
    return "System.Collections.Generic.List`1[[SerializableVector2, " + lib + "]]";
}
// The value type is a List, which lives in the core library, so kCorlib follows it here even when
// the list's own argument names another library. WriteDictionary appends "[]" to this name to get
// the type of the pairs array.
std::string Pair(const std::string &valueType) {
    return "System.Collections.Generic.KeyValuePair`2[" + kString + ",[" + valueType + ", " +
           kCorlib + "]]";
}
// Has the same argument list as Pair, so a dictionary and its pairs agree on key and value types
// as long as both calls are given the same valueType.
std::string Dictionary(const std::string &valueType) {
    return "System.Collections.Generic.Dictionary`2[" + kString + ",[" + valueType + ", " +
           kCorlib + "]]";
}
const std::string kComparer =
    "System.Collections.Generic.GenericEqualityComparer`1[" + kString + "]";

// The bucket count .NET picks for a dictionary of this size: a prime no smaller than it.
int32_t HashSize(std::size_t count) {
    // Must stay in ascending order, since the loop below returns the first prime that is large
    // enough. Counts above the last entry fall through to the search.
    static constexpr int32_t kPrimes[] = {3,    7,    11,   17,   23,   29,   37,   47,   59,
                                          71,   89,   107,  131,  163,  197,  239,  293,  353,
                                          431,  521,  631,  761,  919,  1103, 1327, 1597, 1931,
                                          2333, 2801, 3371, 4049, 4861, 5839, 7013};
    for (int32_t p : kPrimes) {
        // A count of 0 gives 3, 3 gives 3, 4 gives 7 and 60 gives 71. The cast keeps the
        // comparison between unsigned values of one width.
        if (static_cast<std::size_t>(p) >= count) {
            return p;
        }
    }
    // Setting the low bit makes the start odd, and steps of 2 keep it odd, so even candidates are
    // skipped. For a count of 7014 the search starts at 7015 (divisible by 5), passes 7017
    // (divisible by 3) and returns 7019.
    int32_t n = static_cast<int32_t>(count) | 1;
    while (true) {
        bool prime = true;
        // Odd divisors up to the square root are enough: n is odd here, and a composite number has
        // a factor no larger than its root.
        for (int32_t d = 3; d * d <= n; d += 2) {
            if (n % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) {
            return n;
        }
        n += 2;
    }
}

// ===== writer =============================================================================

class CharacterWriter final {
public:
    // Keeps a reference to lib, not a copy, so the caller's string must outlive the writer, as
    // libraryName does in ToNrbf.
    explicit CharacterWriter(const std::string &lib) : lib_(lib) {}

    // Ids are handed out from next_ as records are written or about to be referred to. With one
    // animation of two frames and one piviots entry of one point, the root is 1, the library 2,
    // the strings 3 and 4, the dictionaries 5 and 6, the comparer 7, the pair arrays 8 and 9, the
    // pairs -10 and -13, the lists 12 and 15, the item arrays 16 and 17, the frame names 18 and
    // 19, and the point 20.
    std::vector<uint8_t> Write(const ExportableZibCharacter &c) {
        const int32_t library = 2;
        // The root id given here must match the id of the class record written below, because that
        // is how a reader finds the root object.
        w_.Header(1);
        w_.Library(library, lib_);
        // Ids 1 and 2 are taken by the root and the library, so counting starts after them; an id
        // used twice would make references ambiguous.
        next_ = 3;
        const std::string dictA = Dictionary(kListOfString);
        const std::string dictB = Dictionary(ListOfVector(lib_));
        // The record declares names and types first; the four values must then follow in the same
        // order. The strings are written in place, while the dictionaries appear as references to
        // records further on.
        w_.ClassWithMembersAndTypes(
            1, "ExportableZibCharacter", {"characterName", "xmlPath", "animations", "piviots"},
            {NrbfMemberType::Of(NrbfBinaryType::String), NrbfMemberType::Of(NrbfBinaryType::String),
             NrbfMemberType::System(dictA), NrbfMemberType::System(dictB)},
            library);
        w_.String(next_++, c.characterName);
        w_.String(next_++, c.xmlPath);
        // Both ids are reserved before either dictionary is written, since the root refers to them
        // first. The same pattern of reserving, referring and writing later is used for the lists,
        // item arrays and points.
        int32_t dictAId = next_++;
        int32_t dictBId = next_++;
        w_.Reference(dictAId);
        w_.Reference(dictBId);

        // Reserved together because both dictionary records are written before the comparer and
        // the pair arrays they refer to.
        int32_t comparerId = next_++;
        int32_t pairsAId = next_++;
        int32_t pairsBId = next_++;
        WriteDictionary(dictAId, dictA, Pair(kListOfString), c.animations.size(), comparerId,
                        pairsAId, true);
        WriteDictionary(dictBId, dictB, Pair(ListOfVector(lib_)), c.piviots.size(), comparerId,
                        pairsBId, false);
        // One comparer object serves both dictionaries, as both have string keys. It has no
        // members, so no values follow the record.
        w_.SystemClassWithMembersAndTypes(comparerId, kComparer, {}, {});

        // The returned ids are the ones the pairs already refer to, in entry order. The lists
        // written below must use them index by index, or a name would end up with another name's
        // list.
        std::vector<int32_t> listA =
            WritePairs(pairsAId, Pair(kListOfString), kListOfString, c.animations);
        std::vector<int32_t> listB =
            WritePairs(pairsBId, Pair(ListOfVector(lib_)), ListOfVector(lib_), c.piviots);

        // The lists, then their item arrays, then the vectors the arrays point at.
        std::vector<int32_t> itemsA;
        // Zero means that no list of this type has been written yet; ListHeader replaces it with
        // the id of the first one.
        int32_t firstList = 0;
        for (std::size_t i = 0; i < c.animations.size(); ++i) {
            int32_t items = next_++;
            itemsA.push_back(items);
            // ListHeader writes the record's head alone; the three values after it must be the
            // items reference, the size and the version, in the order ListHeader declares them.
            ListHeader(listA[i], kListOfString, NrbfMemberType::Of(NrbfBinaryType::StringArray),
                       firstList);
            w_.Reference(items);
            // The first number is _size and the second _version. The item array below is written
            // with exactly this length, so there are no spare slots.
            w_.Int32(static_cast<int32_t>(c.animations[i].second.size()));
            w_.Int32(static_cast<int32_t>(c.animations[i].second.size()));
        }
        std::vector<int32_t> itemsB;
        // Reset because the lists of points are another type than the lists of strings: the first
        // of them has to declare its own layout and cannot borrow that of the animations.
        firstList = 0;
        for (std::size_t i = 0; i < c.piviots.size(); ++i) {
            int32_t items = next_++;
            itemsB.push_back(items);
            ListHeader(listB[i], ListOfVector(lib_),
                       NrbfMemberType::UserClass("SerializableVector2[]", library), firstList);
            w_.Reference(items);
            w_.Int32(static_cast<int32_t>(c.piviots[i].second.size()));
            w_.Int32(static_cast<int32_t>(c.piviots[i].second.size()));
        }
        // The arrays come after every list of both dictionaries, in the order their ids were
        // reserved. Frame names are written in place with ids of their own, so a name used twice
        // is stored twice.
        for (std::size_t i = 0; i < c.animations.size(); ++i) {
            const auto &names = c.animations[i].second;
            w_.ArraySingleString(itemsA[i], static_cast<int32_t>(names.size()));
            for (const std::string &n : names) {
                w_.String(next_++, n);
            }
        }
        // The two vectors run in parallel: the point at index i is written under the id at index
        // i. The pointers lead into c.piviots, which is const here and does not move while Write
        // runs.
        std::vector<const SerializableVector2 *> vectors;
        std::vector<int32_t> vectorIds;
        for (std::size_t i = 0; i < c.piviots.size(); ++i) {
            const auto &points = c.piviots[i].second;
            // The array holds references and no coordinates, so the points of every entry are
            // gathered first and written after the last array.
            w_.BinaryArray(itemsB[i], 0, {static_cast<int32_t>(points.size())},
                           NrbfMemberType::UserClass("SerializableVector2", library));
            for (const SerializableVector2 &p : points) {
                int32_t id = next_++;
                w_.Reference(id);
                vectors.push_back(&p);
                vectorIds.push_back(id);
            }
        }
        for (std::size_t i = 0; i < vectors.size(); ++i) {
            // The first point declares the class with its member names and types; later ones name
            // that record's id and repeat just the values. With no points at all, the class is not
            // declared.
            if (i == 0) {
                w_.ClassWithMembersAndTypes(vectorIds[i], "SerializableVector2", {"x", "y"},
                                            {NrbfMemberType::Of(NrbfPrimitive::Single),
                                             NrbfMemberType::Of(NrbfPrimitive::Single)},
                                            library);
            } else {
                w_.ClassWithId(vectorIds[i], vectorIds[0]);
            }
            w_.Single(vectors[i]->x);
            w_.Single(vectors[i]->y);
        }
        // The end record closes the stream, so nothing may be written between it and taking the
        // bytes.
        w_.MessageEnd();
        return w_.Take();
    }

private:
    // Writes the dictionary's own record, with references to its comparer and pairs. The caller
    // must write those two objects later under the ids passed in.
    void WriteDictionary(int32_t id, const std::string &name, const std::string &pairName,
                         std::size_t count, int32_t comparerId, int32_t pairsId, bool first) {
        (void)first;
        // The four values below must keep the order of these names, since a reader matches them by
        // position.
        w_.SystemClassWithMembersAndTypes(
            id, name, {"Version", "Comparer", "HashSize", "KeyValuePairs"},
            {NrbfMemberType::Of(NrbfPrimitive::Int32), NrbfMemberType::System(kComparer),
             NrbfMemberType::Of(NrbfPrimitive::Int32), NrbfMemberType::System(pairName + "[]")});
        w_.Int32(static_cast<int32_t>(count)); // one change per entry added
        w_.Reference(comparerId);
        // For 5 entries this writes 7.
        w_.Int32(HashSize(count));
        w_.Reference(pairsId);
    }

    // Works for both dictionaries because it touches just the key of an entry. The lists are left
    // to the caller, which gets their reserved ids in entry order.
    template <class Entries>
    std::vector<int32_t> WritePairs(int32_t id, const std::string &pairName,
                                    const std::string &listName, const Entries &entries) {
        w_.BinaryArray(id, 0, {static_cast<int32_t>(entries.size())},
                       NrbfMemberType::System(pairName));
        std::vector<int32_t> lists;
        int32_t firstPair = 0;
        for (const auto &entry : entries) {
            // Key/value pairs are structs: written in place under negative ids.
            int32_t pairId = -(next_++);
            // Pair ids are negative and so differ from 0, which makes 0 usable as "none yet". The
            // variable is local, so each pairs array declares its own pair type in full once.
            if (firstPair == 0) {
                firstPair = pairId;
                w_.SystemClassWithMembersAndTypes(
                    pairId, pairName, {"key", "value"},
                    {NrbfMemberType::Of(NrbfBinaryType::String), NrbfMemberType::System(listName)});
            } else {
                w_.ClassWithId(pairId, firstPair);
            }
            // The two values of the pair, key and then value: the key's text stands in place, the
            // list is a reference to a record written after both pair arrays.
            w_.String(next_++, entry.first);
            int32_t listId = next_++;
            w_.Reference(listId);
            lists.push_back(listId);
        }
        return lists;
    }

    // firstList is shared across the calls for one list type: the first call declares the layout
    // and stores its id there, and later calls point back to it. Callers must keep one variable
    // per type and write the three member values after each call.
    void ListHeader(int32_t id, const std::string &name, const NrbfMemberType &itemsType,
                    int32_t &firstList) {
        if (firstList == 0) {
            firstList = id;
            w_.SystemClassWithMembersAndTypes(id, name, {"_items", "_size", "_version"},
                                              {itemsType, NrbfMemberType::Of(NrbfPrimitive::Int32),
                                               NrbfMemberType::Of(NrbfPrimitive::Int32)});
        } else {
            w_.ClassWithId(id, firstList);
        }
    }

    const std::string &lib_;
    NrbfWriter w_;
    // The next free id. Write sets it to 3 before the first use.
    int32_t next_ = 1;
};

// ===== reader =============================================================================

class CharacterReader final {
public:
    // Keeps references to both arguments, so the graph and the source name must outlive the
    // reader.
    CharacterReader(const NrbfGraph &graph, const std::string &source)
        : graph_(graph), source_(source) {}

    // Reports the byte offset of the object passed as `at`, which is why the methods below take an
    // owner: a bad reference has no target, so the object holding it gives the position.
    [[noreturn]] void Fail(const NrbfObject &at, const std::string &what) const {
        throw FormatError(source_, at.offset, what);
    }

    // A prefix is compared because generic type names go on with their arguments, including
    // assembly names and versions, which may differ between files.
    static bool NameStartsWith(const NrbfObject &o, const std::string &prefix) {
        return o.classInfo && o.classInfo->name.compare(0, prefix.size(), prefix) == 0;
    }

    // Accepts the bare name or the name after a namespace: "Game.ExportableZibCharacter" matches,
    // "MyExportableZibCharacter" does not, as the character before the match must be a dot. The
    // size test comes first so that the subtractions cannot wrap below zero.
    static bool NameIs(const std::string &full, const std::string &name) {
        return full == name || (full.size() > name.size() &&
                                full.compare(full.size() - name.size(), name.size(), name) == 0 &&
                                full[full.size() - name.size() - 1] == '.');
    }

    // For members that have to be there. Where absence is allowed, NrbfGraph::Member is called
    // directly and its null result handled.
    const NrbfValue &Member(const NrbfObject &o, const std::string &name) const {
        const NrbfValue *v = NrbfGraph::Member(o, name);
        if (v == nullptr) {
            Fail(o, o.classInfo->name + " has no member " + name);
        }
        return *v;
    }

    // A string member or slot; null reads as empty.
    std::string Text(const NrbfValue &v, const NrbfObject &owner, const std::string &what) const {
        if (v.kind == NrbfValue::Kind::Null) {
            return {};
        }
        const NrbfObject *target = graph_.Target(v);
        if (target == nullptr || target->kind != NrbfObject::Kind::String) {
            Fail(owner, what + " is not a string");
        }
        return target->text;
    }

    // A null value is not handled here; callers that accept null, or want their own message for
    // it, test for it first.
    const NrbfObject &ClassAt(const NrbfValue &v, const NrbfObject &owner,
                              const std::string &what) const {
        const NrbfObject *target = graph_.Target(v);
        if (target == nullptr || target->kind != NrbfObject::Kind::Class) {
            Fail(owner, what + " is not an object");
        }
        return *target;
    }

    // Returns a pointer because a null array is allowed: Dictionary then sees no entries, and
    // ListItems sees a capacity of 0.
    const NrbfObject *ArrayAt(const NrbfValue &v, const NrbfObject &owner,
                              const std::string &what) const {
        if (v.kind == NrbfValue::Kind::Null) {
            return nullptr;
        }
        const NrbfObject *target = graph_.Target(v);
        if (target == nullptr || target->kind != NrbfObject::Kind::Array) {
            Fail(owner, what + " is not an array");
        }
        return target;
    }

    // Walks Dictionary<string, List<T>>; calls onList(key, list object) per entry.
    template <class OnEntry>
    void Dictionary(const NrbfValue &value, const NrbfObject &owner, const std::string &what,
                    OnEntry onEntry) const {
        if (value.kind == NrbfValue::Kind::Null) {
            return; // a null dictionary holds nothing
        }
        const NrbfObject &dict = ClassAt(value, owner, what);
        if (!NameStartsWith(dict, "System.Collections.Generic.Dictionary`2")) {
            Fail(dict, what + " is a " + dict.classInfo->name + ", not a dictionary");
        }
        const NrbfValue *pairs = NrbfGraph::Member(dict, "KeyValuePairs");
        if (pairs == nullptr) {
            return; // written without pairs when it never held any
        }
        const NrbfObject *array = ArrayAt(*pairs, dict, what + " pairs");
        if (array == nullptr) {
            return;
        }
        // Entries reach onEntry in stored order, which is the order the character's vectors keep.
        for (const NrbfValue &slot : array->values) {
            if (slot.kind == NrbfValue::Kind::Null) {
                Fail(*array, what + " holds a null entry");
            }
            const NrbfObject &pair = ClassAt(slot, *array, what + " entry");
            std::string key = Text(Member(pair, "key"), pair, what + " key");
            // The kind is looked at separately because Text has already turned null into an empty
            // string. A key that really is empty text is accepted.
            if (Member(pair, "key").kind == NrbfValue::Kind::Null) {
                Fail(pair, what + " has a null key");
            }
            // The pair is passed on as the owner, so errors inside the entry point at that pair's
            // offset.
            onEntry(key, Member(pair, "value"), pair);
        }
    }

    // The live items of a List<T>: the first _size slots of _items.
    std::vector<const NrbfValue *> ListItems(const NrbfValue &value, const NrbfObject &owner,
                                             const std::string &what) const {
        std::vector<const NrbfValue *> items;
        if (value.kind == NrbfValue::Kind::Null) {
            return items;
        }
        const NrbfObject &list = ClassAt(value, owner, what);
        if (!NameStartsWith(list, "System.Collections.Generic.List`1")) {
            Fail(list, what + " is a " + list.classInfo->name + ", not a list");
        }
        const NrbfValue &sizeValue = Member(list, "_size");
        if (sizeValue.kind != NrbfValue::Kind::Primitive) {
            Fail(list, what + " has no item count");
        }
        // The count may be smaller than the array, as a List keeps spare capacity: with _size 3
        // and four slots, the fourth is left out.
        int64_t size = sizeValue.AsInt64();
        const NrbfObject *array = ArrayAt(Member(list, "_items"), list, what + " items");
        std::size_t capacity = array ? array->values.size() : 0;
        // The sign is tested before the cast, which would turn -1 into a huge number. A null array
        // passes with size 0 and is refused with any other size, so the loop below cannot index a
        // missing array.
        if (size < 0 || static_cast<std::size_t>(size) > capacity) {
            Fail(list, what + " claims " + std::to_string(size) + " items but holds " +
                           std::to_string(capacity));
        }
        for (int64_t i = 0; i < size; ++i) {
            // These point into the graph's own values and stay valid while the graph does.
            items.push_back(&array->values[static_cast<std::size_t>(i)]);
        }
        return items;
    }

    // Reads the name and path, then both dictionaries, and returns by value. The texts and numbers
    // are copied out, so the result does not depend on the graph. A failure throws, so no partly
    // read character is returned.
    ExportableZibCharacter Read() const {
        const NrbfObject &root = graph_.Root();
        // The kind is tested before the name because only a class object is expected to carry
        // class information.
        if (root.kind != NrbfObject::Kind::Class ||
            !NameIs(root.classInfo->name, "ExportableZibCharacter")) {
            Fail(root, "expected an ExportableZibCharacter object at the root");
        }
        ExportableZibCharacter c;
        c.characterName = Text(Member(root, "characterName"), root, "characterName");
        c.xmlPath = Text(Member(root, "xmlPath"), root, "xmlPath");
        Dictionary(Member(root, "animations"), root, "animations",
                   [&](const std::string &key, const NrbfValue &list, const NrbfObject &pair) {
                       std::vector<std::string> names;
                       // A null list gives an entry with no frames, and a null frame name becomes
                       // an empty one; the animation itself is kept in both cases.
                       for (const NrbfValue *item : ListItems(list, pair, "animation " + key)) {
                           names.push_back(Text(*item, pair, "a frame name of " + key));
                       }
                       c.animations.emplace_back(key, std::move(names));
                   });
        Dictionary(Member(root, "piviots"), root, "piviots",
                   [&](const std::string &key, const NrbfValue &list, const NrbfObject &pair) {
                       std::vector<SerializableVector2> points;
                       for (const NrbfValue *item : ListItems(list, pair, "piviots " + key)) {
                           // An empty slot becomes a default point and is not skipped, so later
                           // points keep their index.
                           if (item->kind == NrbfValue::Kind::Null) {
                               points.push_back({});
                               continue;
                           }
                           const NrbfObject &v = ClassAt(*item, pair, "a point of " + key);
                           const NrbfValue &x = Member(v, "x");
                           const NrbfValue &y = Member(v, "y");
                           // Both values must be stored as primitives before AsSingle is asked
                           // for; a string or a reference to another object is refused here.
                           if (x.kind != NrbfValue::Kind::Primitive ||
                               y.kind != NrbfValue::Kind::Primitive) {
                               Fail(v, "a point of " + key + " is not two numbers");
                           }
                           points.push_back({x.AsSingle(), y.AsSingle()});
                       }
                       c.piviots.emplace_back(key, std::move(points));
                   });
        return c;
    }

private:
    const NrbfGraph &graph_;
    const std::string &source_;
};

} // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. The readers do not check names against it: other names are accepted and stored.
const std::vector<std::string> &ExportableZibCharacter::AnimationNames() {
    static const std::vector<std::string> names = {"idle", "Sing Left", "Sing Down", "Sing Up",
                                                   "Sing Right"};
    return names;
}

// Searches in stored order and returns the first match, comparing case too. Null means there is no
// such entry, while a pointer to an empty vector means an entry without frames. The pointer stops
// being valid when animations is changed.
const std::vector<std::string> *
ExportableZibCharacter::FindAnimation(const std::string &name) const {
    for (const auto &[key, frames] : animations) {
        if (key == name) {
            return &frames;
        }
    }
    return nullptr;
}

// Follows the same rules as FindAnimation, over piviots. The two are looked up apart, so a name
// found in one need not be in the other.
const std::vector<SerializableVector2> *
ExportableZibCharacter::FindPiviots(const std::string &name) const {
    for (const auto &[key, points] : piviots) {
        if (key == name) {
            return &points;
        }
    }
    return nullptr;
}

// Makes a new writer per call, so ids and output start afresh. Entries are written in their vector
// order.
std::vector<uint8_t> ExportableZibCharacter::ToNrbf(const std::string &libraryName) const {
    CharacterWriter writer(libraryName);
    return writer.Write(*this);
}

ExportableZibCharacter ExportableZibCharacter::FromNrbf(const NrbfGraph &graph,
                                                        const std::string &sourceName) {
    return CharacterReader(graph, sourceName).Read();
}

// The temporary graph lives until the full return expression ends, which is long enough because
// the other overload copies what it needs.
ExportableZibCharacter ExportableZibCharacter::FromNrbf(std::span<const uint8_t> bytes,
                                                        const std::string &sourceName) {
    return FromNrbf(NrbfReader::Read(bytes, sourceName), sourceName);
}

// Writes the four keys even when their values are empty, with entries in vector order, under the
// names FromJson accepts.
std::string ExportableZibCharacter::ToJson() const {
    JsonWriter w;
    w.StartObject();
    w.Key("characterName").String(characterName);
    w.Key("xmlPath").String(xmlPath);
    w.Key("animations").StartObject();
    for (const auto &[name, frames] : animations) {
        w.Key(name).StartArray();
        for (const std::string &frame : frames) {
            w.String(frame);
        }
        w.EndArray();
    }
    w.EndObject();
    // Negative zero equals 0.0f, so the comparison alone cannot tell them apart; signbit does.
    // Writing "-0.0" out by hand keeps the sign in the text, while 0.0 and other values go through
    // Float.
    auto number = [&w](float value) {
        if (value == 0.0f && std::signbit(value)) {
            w.RawNumber("-0.0");
        } else {
            w.Float(value);
        }
    };
    w.Key("piviots").StartObject();
    for (const auto &[name, points] : piviots) {
        w.Key(name).StartArray();
        for (const SerializableVector2 &p : points) {
            w.StartObject().Key("x");
            number(p.x);
            w.Key("y");
            number(p.y);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    w.EndObject();
    return w.str();
}

// Stricter than a reader that skips what it does not know: a key outside the four is refused. A
// key that is absent leaves its member as a default character has it.
ExportableZibCharacter ExportableZibCharacter::FromJson(std::string_view text,
                                                        const std::string &sourceName) {
    const JsonDocument doc = JsonDocument::Parse(text, sourceName);
    const JsonValue root = doc.root();
    root.RequireObject();
    ExportableZibCharacter c;
    // Each dictionary's entries, in order, with a name met twice refused.
    auto entries = [](const JsonValue &object) {
        // Returns a vector and not a map, since a map would sort the entries and lose the file's
        // order.
        std::vector<std::pair<std::string, JsonValue>> members = object.RequireObject().Members();
        std::set<std::string> seen;
        for (const auto &[name, value] : members) {
            // insert reports false when the name is already in the set, so the failure is raised
            // at the second use. The set is made anew per call: "idle" may stand in both
            // animations and piviots.
            if (!seen.insert(name).second) {
                value.Fail("a name used once (\"" + name + "\" is there twice)");
            }
        }
        return members;
    };
    for (const auto &[key, value] : root.Members()) {
        if (key == "characterName") {
            c.characterName = value.RequireString();
        } else if (key == "xmlPath") {
            c.xmlPath = value.RequireString();
        } else if (key == "animations") {
            for (const auto &[name, list] : entries(value)) {
                std::vector<std::string> frames;
                for (const JsonValue &frame : list.RequireArray().Items()) {
                    frames.push_back(frame.RequireString());
                }
                c.animations.emplace_back(name, std::move(frames));
            }
        } else if (key == "piviots") {
            for (const auto &[name, list] : entries(value)) {
                std::vector<SerializableVector2> points;
                for (const JsonValue &point : list.RequireArray().Items()) {
                    point.RequireObject();
                    // Just x and y are asked for, so other keys inside a point are passed over,
                    // unlike unknown keys at the root.
                    points.push_back({point["x"].RequireFloat(), point["y"].RequireFloat()});
                }
                c.piviots.emplace_back(name, std::move(points));
            }
        } else {
            value.Fail("one of characterName, xmlPath, animations and piviots");
        }
    }
    return c;
}

} // namespace Marrowbeat
