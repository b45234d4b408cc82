// Dialogue files ("dialogue.json"): the lines of one dialogue and their JSON form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// One line: who says it, from which side, and the text.
struct Dialogue {
    std::string character = "bf"; // the portrait the line shows
    bool isRight = false;         // the speaker stands on the right
    bool altAnim = false;         // the alternate box state of that side
    std::string sentece = "beep"; // the text of the line

    bool operator==(const Dialogue &) const = default;
};

// A whole dialogue, the root object of "dialogue.json".
struct DialogueThing {
    std::vector<Dialogue> dialogues;

    bool operator==(const DialogueThing &) const = default;

    // Reads the JSON form: keys in any order, unknown keys ignored, a missing (or null) key
    // keeps its default, a missing `dialogues` gives no lines, and a file holding only
    // null is an empty dialogue. Throws FormatError (file, line and column, what was
    // expected) for text that is not JSON or a value of the wrong type.
    static DialogueThing FromJson(std::string_view text,
                                  const std::string &sourceName = "dialogue.json");
    // Reads a file; a missing or unreadable file throws FormatError too.
    static DialogueThing Load(const std::string &path);

    // Compact JSON, every key always written, in declaration order, UTF-8 without BOM:
    // {"dialogues":[{"character":"bf","isRight":false,"altAnim":false,"sentece":"beep"}]}
    std::string ToJson() const;
    // Writes ToJson() to path, replacing any file there in one step; throws FormatError.
    void Save(const std::string &path) const;
};

} // namespace Marrowbeat
