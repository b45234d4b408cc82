// The character record of a character folder ("character.dat", MS-NRBF): name, atlas
// path, the frame names of each animation and the per-frame offsets, as the .NET class
// library serialises its generic Dictionary and List.
#pragma once

#include "formats/NrbfGraph.h"
#include "formats/NrbfLibraryName.h"
#include "formats/SerializableVector2.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Marrowbeat {

struct ExportableZibCharacter {
    // Dictionaries keep their entry order, as the file does.
    using Animations = std::vector<std::pair<std::string, std::vector<std::string>>>;
    using Piviots = std::vector<std::pair<std::string, std::vector<SerializableVector2>>>;

    std::string characterName;
    std::string xmlPath;
    Animations animations;
    Piviots piviots;

    // The five animations every character carries, in load order.
    static const std::vector<std::string> &AnimationNames();

    // The frame names of one animation; nullptr when the record lacks it.
    const std::vector<std::string> *FindAnimation(const std::string &name) const;
    const std::vector<SerializableVector2> *FindPiviots(const std::string &name) const;

    // The stream a .NET BinaryFormatter would write for this record, with the game's
    // classes in libraryName.
    std::vector<uint8_t> ToNrbf(const std::string &libraryName = NrbfLibraryName::Get()) const;
    // Reads the root object as an ExportableZibCharacter whatever the library name, from
    // .NET or Mono streams. Throws FormatError when the graph has another shape.
    static ExportableZibCharacter FromNrbf(const NrbfGraph &graph,
                                           const std::string &sourceName = "<character>");
    static ExportableZibCharacter FromNrbf(std::span<const uint8_t> bytes,
                                           const std::string &sourceName = "<character>");

    // The record as JSON, one object: "characterName", "xmlPath", "animations" (an object
    // from animation name to its frame names) and "piviots" (from animation name to its
    // offsets {"x", "y"}), every dictionary in the record's own order. A -0 offset is written
    // -0.0 so that it reads back as itself; an offset that is not a number (NaN, infinite)
    // becomes null, which FromJson refuses.
    std::string ToJson() const;
    // The record ToJson wrote: ToNrbf(FromJson(ToJson())) gives the same bytes as ToNrbf().
    // Keys in any order, unknown keys refused (a misspelt key would drop data); a missing
    // key is empty. Throws FormatError with the line, column and key path for anything else,
    // and for an animation or offsets list named twice.
    static ExportableZibCharacter FromJson(std::string_view text,
                                           const std::string &sourceName = "<character json>");
};

} // namespace Marrowbeat
