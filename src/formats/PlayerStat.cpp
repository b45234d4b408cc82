/*
 * Converts the counters of a play to and from an MS-NRBF stream. Writing and reading share two
 * parallel lists, the member names and the matching field pointers, so an index means the same
 * counter in both. Writing emits a fixed sequence of records, while reading parses the stream into
 * a graph, checks the root's class and looks each member up by name.
 */
#include "formats/PlayerStat.h"

#include "formats/FormatError.h"
#include "formats/NrbfReader.h"
#include "formats/NrbfWriter.h"

namespace Marrowbeat {

namespace {

using Field = int32_t PlayerStat::*;
// Must stay in the same order as MemberNames, because values are written and read by index.
constexpr Field kFields[] = {&PlayerStat::highestSickCombo, &PlayerStat::currentSickCombo,
                             &PlayerStat::hitNotes,         &PlayerStat::totalNoteHits,
                             &PlayerStat::totalSickHits,    &PlayerStat::currentScore,
                             &PlayerStat::missedHits};

// A class name matches with or without a namespace in front.
bool NameIs(const std::string &full, const std::string &name) {
    // The size test keeps the subtractions from wrapping, and the dot test rejects longer names:
    // "Game.PlayerStat" matches, "MyPlayerStat" does not.
    return full == name || (full.size() > name.size() &&
                            full.compare(full.size() - name.size(), name.size(), name) == 0 &&
                            full[full.size() - name.size() - 1] == '.');
}

} // namespace

const std::vector<std::string> &PlayerStat::MemberNames() {
    static const std::vector<std::string> names = {
        "highestSickCombo", "currentSickCombo", "hitNotes",  "totalNoteHits",
        "totalSickHits",    "currentScore",     "missedHits"};
    return names;
}

std::vector<uint8_t> PlayerStat::ToNrbf(const std::string &libraryName) const {
    NrbfWriter w;
    w.Header(1);
    w.Library(2, libraryName);
    // The 7 must equal the number of names and of field pointers.
    std::vector<NrbfMemberType> types(7, NrbfMemberType::Of(NrbfPrimitive::Int32));
    // Id 1 is the root named in the header, and 2 refers to the library record just written.
    w.ClassWithMembersAndTypes(1, "PlayerStat", MemberNames(), types, 2);
    for (Field f : kFields) {
        w.Int32(this->*f);
    }
    w.MessageEnd();
    return w.Take();
}

PlayerStat PlayerStat::FromNrbf(const NrbfGraph &graph, const std::string &sourceName) {
    const NrbfObject &root = graph.Root();
    // The kind is tested first, so classInfo is only followed for a class object.
    if (root.kind != NrbfObject::Kind::Class || !NameIs(root.classInfo->name, "PlayerStat")) {
        throw FormatError(sourceName, root.offset,
                          "expected a PlayerStat object at the root, found " +
                              (root.classInfo ? root.classInfo->name : std::string("a non-class")));
    }
    PlayerStat stat;
    const auto &names = MemberNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NrbfValue *v = NrbfGraph::Member(root, names[i]);
        if (v == nullptr) {
            throw FormatError(sourceName, root.offset, "PlayerStat has no member " + names[i]);
        }
        // Requiring Int32 exactly means the narrowing cast below cannot change the value.
        if (v->kind != NrbfValue::Kind::Primitive || v->type != NrbfPrimitive::Int32) {
            throw FormatError(sourceName, root.offset,
                              "PlayerStat member " + names[i] + " is not a 32-bit integer");
        }
        stat.*kFields[i] = static_cast<int32_t>(v->AsInt64());
    }
    return stat;
}

PlayerStat PlayerStat::FromNrbf(std::span<const uint8_t> bytes, const std::string &sourceName) {
    return FromNrbf(NrbfReader::Read(bytes, sourceName), sourceName);
}

} // namespace Marrowbeat
