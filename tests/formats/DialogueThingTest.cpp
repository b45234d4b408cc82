// Dialogue files: read in any key order with the defaults, written compact in field order.
#include "formats/DialogueThing.h"
#include "formats/FormatError.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

// Only sentece is set, so "bf" and the two false values come from the defaults of Dialogue and are
// written out all the same. The whole text is compared, which fixes the key order and the absence
// of spaces.
TEST(DialogueThing, WritesOneNewEditorLineExactly) {
    DialogueThing thing;
    Dialogue line;
    // The file's key has this same spelling; changing it would make existing dialogue files read
    // as the default line.
    line.sentece = "beep bop";
    thing.dialogues.push_back(line);
    EXPECT_EQ(thing.ToJson(), R"({"dialogues":[{"character":"bf","isRight":false,)"
                              R"("altAnim":false,"sentece":"beep bop"}]})");
}

// An empty object still yields a line, made of defaults, and a null value counts as a missing key.
// Unknown keys are ignored at both levels.
TEST(DialogueThing, ReadsAnyKeyOrderAndKeepsDefaultsForMissingKeys) {
    const DialogueThing thing = DialogueThing::FromJson(
        R"({"extra": 1, "dialogues": [
             {"sentece": "hi", "isRight": true, "character": "dad", "altAnim": true, "mood": "x"},
             {},
             {"character": null, "sentece": "\u00e9t\u00e9"}]})");
    ASSERT_EQ(thing.dialogues.size(), 3u);
    EXPECT_EQ(thing.dialogues[0], (Dialogue{"dad", true, true, "hi"}));
    EXPECT_EQ(thing.dialogues[1], Dialogue{});
    EXPECT_EQ(thing.dialogues[1].character, "bf");
    EXPECT_EQ(thing.dialogues[1].sentece, "beep");
    EXPECT_EQ(thing.dialogues[2].character, "bf");
    EXPECT_EQ(thing.dialogues[2].sentece, "\xC3\xA9t\xC3\xA9");
}

TEST(DialogueThing, EmptyForms) {
    for (const char *text : {"{}", "null", R"({"dialogues": null})", R"({"dialogues": []})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(DialogueThing::FromJson(text).dialogues.empty());
    }
}

// Quotes and a newline need escaping, and the note sign takes four bytes in UTF-8. "DAD" must not
// be folded into "dad".
TEST(DialogueThing, RoundTripsThroughItsOwnText) {
    DialogueThing thing;
    thing.dialogues = {{"bf", false, false, "one \"quoted\"\nline"},
                       {"dad", true, false, "two"},
                       {"DAD", true, true, "\xF0\x9F\x8E\xB5 three"}};
    EXPECT_EQ(DialogueThing::FromJson(thing.ToJson()), thing);
}

// For a mistyped value the message carries its path, with the array index counted from 0. FromJson
// gets no file name here, so "dialogue.json" comes from the reader itself.
TEST(DialogueThing, RefusesWhatIsNotADialogue) {
    struct Case {
        const char *text;
        const char *expected; // part of the message
    };
    const Case cases[] = {
        {"{\"dialogues\": [", "dialogue.json"},
        {"[]", "object"},
        {R"({"dialogues": {}})", "array"},
        {R"({"dialogues": [{"isRight": "yes"}]})", "/dialogues/0/isRight"},
        {R"({"dialogues": [{"sentece": 5}]})", "/dialogues/0/sentece"},
        {R"({"dialogues": [3]})", "object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)DialogueThing::FromJson(c.text);
            // ADD_FAILURE records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace Marrowbeat
