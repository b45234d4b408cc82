// Charts, stage files and character descriptions refuse text that is not JSON wherever it
// stands, even under keys the game does not read, and say where.
#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "formats/FormatError.h"
#include "formats/JsonDocument.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <iterator>
#include <string>
#include <vector>

namespace Marrowbeat {
namespace {

// Each is invalid JSON as a value; most were once accepted under an unknown chart key.
const char *const kInvalid[] = {
    "{\"a\":1,}", "[1 true]", "[1,]",      "[1 2]",     "NaN",          "Infinity", "-01",
    "01.5",       "tru",      "nul",       "nullx",     "falsey",       "1.",       ".5",
    "+1",         "1e",       "1e+",       "--1",       "0x10",         "\"\\x\"",  "\"a\tb\"",
    "[",          "{\"a\":1", "\"open",    "{\"a\" 1}", "{1:2}",        "[,1]",     "{,}",
    "[1,,2]",     "1true",    "\"\\u12\"", "{\"a\":}",  "[\"\\uZZZZ\"]"};

// Where a bad value can sit in a chart: beside the chart, in it, and in one of its sections.
const char *const kPlaces[] = {
    R"({"song":{"notes":[],"bpm":100},"extra":@})",
    R"({"song":{"notes":[],"bpm":100,"editorState":@}})",
    R"({"song":{"notes":[{"sectionNotes":[[0,1,0]],"colour":@}],"bpm":100}})",
    R"({"song":{"notes":[],"bpm":100,"sectionLengths":[@]}})",
};

// Puts a value where the template has its '@'. A template must hold one, as replace throws
// std::out_of_range when find returns npos. Only the first '@' is replaced, so the value itself
// could contain the character.
std::string Place(const char *place, const char *value) {
    std::string text = place;
    text.replace(text.find('@'), 1, value);
    return text;
}

// Crosses every bad value with every place, so a reader that skips over unused keys without
// checking them fails here.
TEST(StrictJsonTest, AChartRefusesInvalidJsonUnderAnyKeyWithItsPosition) {
    for (const char *place : kPlaces) {
        // The same places hold valid values without complaint.
        EXPECT_NO_THROW(ChartJson::Read(Place(place, R"({"a":[1,-0.5e3,true,null,"\u00e9"]})")))
            << place;
        // A bad value may do its harm beyond its own end. In the third place the unclosed "open
        // runs on to the quote before bpm, and the text only breaks there, so the test asks for a
        // position but not for an exact column.
        for (const char *bad : kInvalid) {
            const std::string text = Place(place, bad);
            try {
                ChartJson::Read(text, "songs/x/hard.json");
                // Reached only when Read returns, which means the bad text was accepted. An
                // exception of another type is not caught below and fails the test as well.
                ADD_FAILURE() << "accepted: " << text;
            } catch (const ChartError &e) {
                const std::string what = e.what();
                EXPECT_NE(what.find("songs/x/hard.json"), std::string::npos) << what;
                EXPECT_NE(what.find("songs/x/hard.json:1:"), std::string::npos)
                    << text << " -> " << what;
            }
        }
    }
}

// The limit counts the levels around the value too. The four places add 1, 2, 4 and 3 levels, so
// 1021 brackets make 1022, 1023, 1025 and 1024 levels in all, and the depths tried here fall on
// both sides of the limit.
TEST(StrictJsonTest, DeepNestingIsRefusedWhereTheDomRefusesItWithItsPosition) {
    // simdjson's DOM parser serves as the measure: the test does not write down which depth is the
    // last one allowed, but asks that the chart reader agree with it. One parser serves all the
    // texts, as only the error of each parse is used.
    simdjson::dom::parser dom;
    for (const char *place : kPlaces) {
        // 60,000 levels once overflowed the stack; the limit counts every level of the text.
        for (std::size_t depth : {std::size_t{1000}, std::size_t{1021}, std::size_t{1022},
                                  std::size_t{1023}, std::size_t{60000}}) {
            // The brackets are balanced, so the text is valid JSON apart from its depth, and a
            // refusal can come from nothing else.
            const std::string value = std::string(depth, '[') + std::string(depth, ']');
            const std::string text = Place(place, value.c_str());
            // error() is zero on success, so domTakes is true when the parser accepts the text.
            // padded_string copies the text with the spare bytes after its end that simdjson needs
            // for reading in wide steps.
            const bool domTakes = !dom.parse(simdjson::padded_string(text)).error();
            try {
                ChartJson::Read(text, "songs/x/hard.json");
                // Read returned, so the DOM parser must have accepted the text too; the handler
                // below checks the opposite case. Together they fail on a limit that is one level
                // off in either direction.
                EXPECT_TRUE(domTakes) << place << " at " << depth;
            } catch (const ChartError &e) {
                EXPECT_FALSE(domTakes) << place << " at " << depth << ": " << e.what();
                EXPECT_NE(std::string(e.what()).find("songs/x/hard.json:1:"), std::string::npos)
                    << e.what();
                // Asks for the reason as well, so a refusal for some other fault does not pass as
                // the depth limit.
                EXPECT_NE(std::string(e.what()).find("nested deeper than 1024"), std::string::npos)
                    << e.what();
            }
        }
    }
}

// Runs the chart's list of bad values through the other reader, JsonDocument, under a key beside
// levelName. Adding a value to kInvalid therefore tests both readers, and it has to be invalid for
// both.
TEST(StrictJsonTest, StageAndCharacterFilesRefuseTheSameTexts) {
    for (const char *bad : kInvalid) {
        const std::string text = std::string(R"({"levelName":"x","unused":)") + bad + "}";
        EXPECT_THROW(JsonDocument::Parse(text, "stage.json"), FormatError) << text;
    }
}

// Here the bad number stands first in a note, a value the chart does use, so the code that reads
// notes must refuse it and not just the code that passes over unused keys. For 007 the note
// becomes [007,1,0].
TEST(StrictJsonTest, NumbersTheChartReadsAreJsonNumbers) {
    for (const char *bad : {"-01", "007", "1.", "+5", "1e5x"}) {
        const std::string text =
            std::string(R"({"song":{"notes":[{"sectionNotes":[[)") + bad + R"(,1,0]]}],"bpm":1}})";
        EXPECT_THROW(ChartJson::Read(text), ChartError) << text;
    }
}

} // namespace
} // namespace Marrowbeat

namespace Marrowbeat {
namespace {

// Notes in their usual shape are read straight from the text; every other shape the general
// way. Both must give the same model, and the same message for a bad note.
TEST(ChartShortcutTest, NotesReadStraightFromTheTextMatchTheGeneralReading) {
    // The list does not say which texts are valid, since the two ways of reading are only compared
    // with each other. Many entries put the odd note after a usual one, so that the quick way has
    // already taken some notes when it meets something it cannot handle. 2.5e400 is a proper JSON
    // number although it is too large for a double.
    const char *const kNotes[] = {
        "[[0,1,0]]",
        "[ [ 1200.125 , 5 , 0 ] ,\n\t[1500,2.9,300,7,8] ]",
        "[[-0,0,0],[0.0,-0.5,1e3],[1E-2,3,2.5e+1]]",
        "[[123456789012345678901234,1,0],[1.0000000000000000001,2,0]]",
        "[[00,1,0]]",
        "[[1,2]]",
        "[null]",
        "[[1,2,\"3\"]]",
        "[[1,2,3,]]",
        "[[1 2 3]]",
        "[[1,2,3]x]",
        "[]",
        "[ ]",
        // An exponent, a long number or a fourth number in each place of a note, beside
        // notes of the usual shape before and after it.
        "[[1,2,3],[1e2,2,3],[4,5,6]]",
        "[[1,2,3],[1,2e0,3],[4,5,6]]",
        "[[1,2,3],[1,2,3E-1],[4,5,6]]",
        "[[1,2,3],[1,2,3,4e1],[4,5,6]]",
        "[[1,2,3],[12345678901234567890,2,3],[4,5,6]]",
        "[[1,2,3],[1,2,0.12345678901234567891],[4,5,6]]",
        "[[1,2,3],[1,2.5e400,3],[4,5,6]]",
        "[[1,2,3],[1,2,3,4,5,6,7],[4,5,6]]",
        "[[-1.5,-2,-0.0],[ 1 ,2 ,3 ],[1,2\n,3]]",
        "[[1,2,3],[1,2]]",
        "[[1,2,3],[1]]",
        "[[1,2,3],[]]",
        "[[1,2,3],[1,2,3,]]",
        "[[1,2,3],[1,-,3]]",
        "[[1,2,3],[1,2,-]]",
        "[[1,2,3],[1,2,1.]]",
        "[[1,2,3],[1,2,.5]]",
        "[[1,2,3],[1,2,01]]",
        "[[1,2,3],[1,2,3]]x",
        "[[1,2,3];[1,2,3]]",
        "[[1,2,3],[1,2;3]]",
        "[[1,2,3],[1,2,3;]]",
        "[[1,2,3],[1,2,1e]]",
        "[[1,2,3],[1,2,1e+]]",
        "[[1,2,3],[1,2,0e0]]",
        "[[1,2,3],[1,2,3] ,[4,5,6] ]",
    };
    for (const char *notes : kNotes) {
        // The list is placed inside a section that is otherwise in order, with its closing
        // brackets right behind it. A stray character after the list, as in the entry ending in
        // ]]x, thus stands between the notes and the end of their section.
        const std::string text =
            std::string(R"({"song":{"bpm":100,"notes":[{"mustHitSection":true,"sectionNotes":)") +
            notes + "}]}}";
        // Each result is either the chart written out again or the error message, so one
        // comparison of strings covers both outcomes. The "error: " prefix keeps a failure from
        // looking like a chart.
        std::string fast;
        std::string general;
        try {
            // Write turns the model back into text to make it comparable. A difference in
            // something Write leaves out would not show here.
            fast = ChartJson::Write(ChartJson::Read(text, "c.json"));
        } catch (const ChartError &e) {
            fast = std::string("error: ") + e.what();
        }
        try {
            // Its own try block lets this reading run even when the first one threw. The file name
            // must be the same in both calls because it appears in the messages.
            general = ChartJson::Write(ChartJson::ReadWithoutShortcuts(text, "c.json"));
        } catch (const ChartError &e) {
            general = std::string("error: ") + e.what();
        }
        // Two equal errors pass. This test shows that the ways agree, not that either is right;
        // the StrictJsonTest cases check what must be refused.
        EXPECT_EQ(fast, general) << notes;
    }
}

// The whole chart in its usual form is read in one pass over the text; every other form the
// general way. Both must give the same records, or the same message.
TEST(ChartShortcutTest, WholeChartsReadInOnePassMatchTheGeneralReading) {
    const std::string kCharts[] = {
        R"({"song":{"player2":"dad","player1":"bf","speed":2,"needsVoices":true,)"
        R"("sectionLengths":[],"song":"Bench","notes":[{"mustHitSection":true,"typeOfSection":0,)"
        R"("lengthInSteps":16,"sectionNotes":[[0,1,0],[12.5,5,100]],"bpm":150,"changeBPM":true}],)"
        R"("bpm":150,"sections":0},"bpm":0,"sections":0,"notes":null})",
        " \n\t{ \"song\" : { \"notes\" : [ { \"sectionNotes\" : [ [ 1 , 2 , 3 ] ] } ] ,\r\n"
        " \"bpm\" : 100 } } \n",
        R"({"SONG":{"Notes":[{"SectionNotes":[[1,2,3]],"MUSTHITSECTION":true}],"BPM":100}})",
        R"({"song":{"bpm":1,"notes":[],"bpm":2},"song":{"notes":[{"sectionNotes":[[0,1,0]]}]}})",
        R"({"song":{"notes":[{"sectionNotes":[[0,1,0]],"sectionNotes":[[5,2,1,9]]}],"bpm":1}})",
        R"({"song":{"player2":"d\"ad","notes":[],"bpm":1}})",
        R"({"song":{"player2":"\ud83d\ude00 \/ \\ \b\f\n\r\t","notes":[],"bpm":1}})",
        R"({"song":{"player2":"\ud800","notes":[],"bpm":1}})",
        R"({"song":{"player2":"\udc00x","notes":[],"bpm":1}})",
        R"({"song":{"player2":"\ud800\u0041","notes":[],"bpm":1}})",
        R"({"song":{"player2":"\u00","notes":[],"bpm":1}})",
        R"({"song":{"player2":"\q","notes":[],"bpm":1}})",
        R"({"song":{"player2":"ab\\","notes":[],"bpm":1}})",
        R"({"song":{"player2":"ab\","notes":[],"bpm":1}})",
        R"({"song":{"notes":[],"bpm":1},"k":["\"",{"\u0062pm":"\u00e9"}]})",
        R"({"song":{"notes":[],"b\u0070m":5}})",
        "{\"song\":{\"notes\":[],\"bpm\":1},\"k\":\"\\\xc3\xa9\"}",
        "{\"song\":{\"notes\":[],\"bpm\":1},\"k\":\"\\u00e9\xff\"}",
        R"({"song":{"player2":"b\u00e9","player1":"bé","song":"日本","notes":[],"bpm":1}})",
        "{\"song\":{\"player2\":\"b\xff\",\"notes\":[],\"bpm\":1}}",
        "{\"song\":{\"player2\":\"b\xc3\",\"notes\":[],\"bpm\":1}}",
        "{\"song\":{\"player2\":\"a\tb\",\"notes\":[],\"bpm\":1}}",
        R"({"song":{"player2":5,"player1":true,"song":-0.50,"notes":[],"bpm":1}})",
        R"({"song":{"player2":false,"player1":1e5,"song":-0,"notes":[],"bpm":1}})",
        R"({"song":{"player2":12345678901234567890123,"player1":2.5E-3 ,"notes":[],"bpm":1}})",
        R"({"song":{"player2":1E400,"notes":[],"bpm":1}})",
        R"({"song":{"player2":truex,"notes":[],"bpm":1}})",
        R"({"song":{"player2":01,"notes":[],"bpm":1}})",
        R"({"song":{"player2":1.,"notes":[],"bpm":1}})",
        R"({"song":{"player2":-,"notes":[],"bpm":1}})",
        R"({"song":{"player2":[],"notes":[],"bpm":1}})",
        R"({"song":{"player2":{"a":1},"notes":[],"bpm":1}})",
        R"({"song":{"player2":null,"player1":null,"song":null,"sectionLengths":null,"notes":null}})",
        R"({"song":null,"notes":[null,{"sectionNotes":[]}],"bpm":7,"sections":-3})",
        R"({"song":{"notes":[null,{"sectionNotes":null,"bpm":null,"changeBPM":null}],"bpm":1}})",
        R"({"song":{"needsVoices":null,"notes":[],"bpm":1}})",
        R"({"song":{"needsVoices":"true","notes":[],"bpm":1}})",
        R"({"song":{"needsVoices":truex,"notes":[],"bpm":1}})",
        R"({"song":{"speed":2.7,"bpm":1e2,"sections":-0,"notes":[]}})",
        // Whole numbers at the borders of the records' widths, in every form.
        R"({"song":{"speed":9223372036854775807,"bpm":-9223372036854775808,"notes":[]}})",
        R"({"song":{"speed":9223372036854775808,"notes":[]}})",
        R"({"song":{"speed":-9223372036854775809,"notes":[]}})",
        R"({"song":{"speed":-0,"bpm":-5,"sections":-0.9,"notes":[]}})",
        R"({"song":{"notes":[]},"bpm":2147483647,"sections":-2147483648})",
        R"({"song":{"notes":[]},"bpm":2147483648})",
        R"({"song":{"notes":[]},"bpm":-2147483649})",
        R"({"song":{"notes":[]},"bpm":-0,"sections":1e1})",
        R"({"song":{"notes":[{"sectionNotes":[],"typeOfSection":-7,"lengthInSteps":1.5e1,)"
        R"("bpm":12345678901234567890}],"bpm":1}})",
        R"({"song":{"notes":[{"sectionNotes":[],"lengthInSteps":9223372036854775807}],"bpm":1}})",
        // Keys in any case, and names with every kind of character.
        R"({"Song":{"NOTES":[{"sectionnotes":[[1,2,3]],"TypeOfSection":3,"CHANGEbpm":true,)"
        R"("LengthInSteps":8,"Bpm":7}],"Player1":"x","SPEED":3,"needsvoices":true}})",
        R"({"song":{"player1":"a"b","player2":"~ !#$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}","notes":[]}})",
        "{\"song\":{\"player1\":\"a\x7f\",\"notes\":[]}}",
        "{\"song\":{\"player1\":\"\xe6\x97\xa5\",\"notes\":[],\"\xe6\x97\xa5\":1}}",
        R"({"song":{"bpm":99999999999999999999,"notes":[]}})",
        R"({"song":{"notes":[]},"bpm":3000000000})",
        R"({"song":{"notes":[]},"bpm":2147483647.9,"sections":-2147483648})",
        R"({"song":{"notes":[{"sectionNotes":[[1,2,3]],"bpm":1.5e300}],"bpm":1}})",
        R"({"song":{"sectionLengths":[16, {"a" : [1, 2]}, "x"],"notes":[],"bpm":1}})",
        R"({"song":{"sectionLengths":[ ],"notes":[],"bpm":1}})",
        R"({"song":{"sectionLengths":[ 16 , [ 4,4 ] , "a b\"c" ,null,{ "x" : -0.5 }],"notes":[]}})",
        R"({"song":{"sectionLengths":[1e2],"notes":[],"bpm":1}})",
        R"({"song":{"sectionLengths":[123456789012345678901234],"notes":[],"bpm":1}})",
        R"({"song":{"sectionLengths":[1,],"notes":[],"bpm":1}})",
        R"({"song":{"sectionLengths":16,"notes":[],"bpm":1}})",
        R"({"song":{"events":[[0,["a","b"]]],"validScore":true,"x":{"y":null},"notes":[],"bpm":1}})",
        R"({"song":{"notes":[],"bpm":1},"big":123456789012345678901234})",
        R"({"song":{"notes":[],"bpm":1},"big":1e400,"small":-0.5e3,"z":-0,"w":0.25})",
        // Exponents and long numbers under keys the chart does not use, at every depth, and
        // the texts near them that are no numbers.
        R"({"song":{"notes":[],"bpm":1},"z":[1e5,-2.5E-3,1e+2,0e0,-0.0e-0,1E400,-1e-400]})",
        R"({"song":{"notes":[],"bpm":1},"z":[123456789012345678901234,1.0000000000000000000001]})",
        R"({"song":{"notes":[],"bpm":1},"z":[18446744073709551616,-9223372036854775809]})",
        R"({"song":{"editorZoom":1.5e2,"notes":[{"sectionNotes":[[1,2,3]],"zoom":2E-1,)"
        R"("deep":{"a":[1e1,{"b":-3e-3}]}}],"bpm":1},"x":-1e-2})",
        R"({"song":{"notes":[],"bpm":1,"sectionLengths":[1.5e2,99999999999999999999,[1e1]]}})",
        R"({"song":{"notes":[{"sectionNotes":[[1,2.9,3,4,5]],"altAnim":false}],"bpm":1}})",
        R"({"song":{"notes":[{"sectionNotes":[[1,2,3]],"mustHitSection":"true"}],"bpm":1}})",
        R"({"song":{"notes":[{"sectionNotes":[[1,2,3]]},],"bpm":1}})",
        R"({"song":{"notes":[{"sectionNotes":[[1,2,3]]}],"bpm":1},})",
        R"({"song":{"notes":[5],"bpm":1}})",
        R"({"song":{"notes":{},"bpm":1}})",
        R"({"song":[],"bpm":1})",
        R"({"so\u006eg":{"notes":[{"sectionNotes":[[1,2,3]]}],"bpm":1}})",
        R"({"song":{"notes":[{"sectionNotes":[[1,2,3]]}],"bpm":1}} x)",
        R"({"song":{"notes":[],"bpm":1}}{"song":{}})",
        "\xef\xbb\xbf{\"song\":{\"notes\":[],\"bpm\":1}}",
        R"({"song":{"notes":[{"sectionNotes":[[1,2,3)",
        R"({"song":{"notes":[{"sectionNotes":[[1,2,3]]}],"bpm":1})",
        R"({"song":{"notes":[],"bpm":1},"deep":)" + std::string(100, '[') + std::string(100, ']') +
            "}",
        R"({"song":{"notes":[],"bpm":1},"deep":)" + std::string(30, '[') + std::string(30, ']') +
            "}",
        R"({"song":{"notes":[],"bpm":1},"k":{"a":1,"a":2,"":[]}})",
        R"({"song":{"notes":[],"bpm":1},"k":{"a" 1}})",
        R"({"song":{"notes":[],"bpm":1},"k":[1,,2]})",
        R"({"song":{"notes":[],"bpm":1},"k":01})",
        R"({"song":{"notes":[],"bpm":1},"k":1.})",
        R"({"song":{"notes":[],"bpm":1},"k":nul})",
        R"({"song":{"notes":[],"bpm":01}})",
        R"({"song":{"notes":[],"bpm":-}})",
        std::string("{\"song\":{\"notes\":[],\"bpm\":1},\"k\":\"a\0b\"}", 37),
        std::string("{\"song\":{\"notes\":[],\"bpm\":1}}\0", 31),
        "",
        "   ",
        "[]",
        "null",
        "{}",
    };
    // Texts near an exponent or a long number under a key the chart does not use, most of
    // them no numbers.
    const char *const kNearNumbers[] = {
        "1e5x",
        "1e5\"a\"",
        "[1e5 1]",
        "1.5e",
        "1e-",
        "1ee5",
        "1e5.5",
        "1e5e5",
        "1e5-",
        "1e5+1",
        "01e5",
        "1.e5",
        "-e5",
        "12345678901234567890.e5",
        "1234567890123456789012345678901234567890e-30",
    };
    // Copied into a vector so that the texts built below can join them and go through the same
    // loop.
    std::vector<std::string> charts(std::begin(kCharts), std::end(kCharts));
    // Each value is followed directly by the closing brace, so 1e5x ends the text as "x":1e5x}.
    // Only the last entry is a valid number, with forty digits and a negative exponent; a reader
    // that refuses whatever looks odd would fail on it.
    for (const char *value : kNearNumbers) {
        charts.push_back(std::string(R"({"song":{"notes":[],"bpm":1},"x":)") + value + "}");
    }
    // A new chart form needs only an entry in the lists above, with no expected result: the
    // general reading supplies it.
    for (const std::string &text : charts) {
        std::string fast;
        std::string general;
        try {
            fast = ChartJson::Write(ChartJson::Read(text, "c.json"));
        } catch (const ChartError &e) {
            // The whole message is kept, position included, so the one-pass reading must stop at
            // the same spot as the general one and give the same reason.
            fast = std::string("error: ") + e.what();
        }
        try {
            general = ChartJson::Write(ChartJson::ReadWithoutShortcuts(text, "c.json"));
        } catch (const ChartError &e) {
            general = std::string("error: ") + e.what();
        }
        // The text is printed on failure because the entries have no names or numbers to find them
        // by.
        EXPECT_EQ(fast, general) << text;
    }
}

} // namespace
} // namespace Marrowbeat
