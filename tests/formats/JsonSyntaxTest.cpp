// Every JSON reader holds nesting to one limit and names line and column when a text breaks.
#include "formats/JsonSyntax.h"
#include "formats/FormatError.h"
#include "formats/JsonDocument.h"

#include <gtest/gtest.h>

#include <simdjson.h>

#include <optional>
#include <string>

namespace Marrowbeat {
namespace {

std::string Nested(std::size_t depth, const std::string &inside = "1") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(JsonSyntaxTest, TheNestingLimitIsTheDomParsersOwn) {
    simdjson::dom::parser dom;
    for (const char *inside : {"", "1", "[]", "{}", "[1]", "{\"a\":1}", "[],[]", "1,[]", " "}) {
        for (std::size_t depth :
             {std::size_t{1}, JsonSyntax::kMaxDepth - 2, JsonSyntax::kMaxDepth - 1,
              JsonSyntax::kMaxDepth, JsonSyntax::kMaxDepth + 1}) {
            const std::string text = Nested(depth, inside);
            const bool domTakes = !dom.parse(simdjson::padded_string(text)).error();
            EXPECT_EQ(!JsonSyntax::TooDeep(text).has_value(), domTakes) << depth << inside;
            EXPECT_EQ(!JsonSyntax::FirstError(text).has_value(), domTakes) << depth << inside;
        }
    }
    // The first bracket past the limit is the place; brackets in strings do not count.
    EXPECT_EQ(JsonSyntax::TooDeep(Nested(60000)), JsonSyntax::kMaxDepth);
    EXPECT_EQ(JsonSyntax::TooDeep("[\"" + std::string(5000, '[') + "\"]"), std::nullopt);
    EXPECT_EQ(JsonSyntax::TooDeep("[\"\\\"" + std::string(5000, '{') + "\"]"), std::nullopt);
}

// The nesting one character at a time, as plainly as it can be said: the place past the
// limit, brackets in strings and the character after a backslash in a string not counted.
std::optional<std::size_t> TooDeepByHand(const std::string &text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            i += c == '\\' ? 1 : 0;
            inString = c != '"';
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > JsonSyntax::kMaxDepth) {
                return i;
            }
            if (depth == JsonSyntax::kMaxDepth) {
                std::size_t next = text.find_first_not_of(" \t\r\n", i + 1);
                if (next != std::string::npos && text[next] != ']' && text[next] != '}') {
                    return next;
                }
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

TEST(JsonSyntaxTest, TheNestingIsFoundAtEveryPlaceInTheTextWhateverStandsBeforeIt) {
    // Strings with escapes and brackets, at every offset of the text's blocks, before a nesting
    // just past the limit, at it, and with a string inside its deepest level.
    const char *const kBefore[] = {
        "\"\\\"",        "\"\\\"[[[\"", "\"a\\\\\",[",   "\"}}}]]]\"",
        "\"\\\\\\\"{\"", "[[]],{}",     "\"\xc3\xa9[\"",
    };
    for (const char *before : kBefore) {
        for (std::size_t shift = 0; shift < 40; ++shift) {
            for (const std::size_t depth :
                 {JsonSyntax::kMaxDepth - 1, JsonSyntax::kMaxDepth, JsonSyntax::kMaxDepth + 1}) {
                for (const char *inside : {"1", " ", "\"[\\\"]\""}) {
                    const std::string text = std::string(shift, ' ') + "[" + before + "," +
                                             Nested(depth - 1, inside) + "]";
                    ASSERT_EQ(JsonSyntax::TooDeep(text), TooDeepByHand(text))
                        << shift << " " << before << " " << depth << " " << inside;
                }
            }
        }
    }
}

TEST(JsonSyntaxTest, FirstErrorAgreesWithTheDomParserAndSaysWhere) {
    struct Case {
        const char *text;
        std::size_t offset; // of the error; npos for valid text
    };
    constexpr std::size_t ok = std::string::npos;
    const Case cases[] = {
        {R"({"a":[1,2.5e-3,-0,"x\u00e9\n",true,false,null],"b":{}})", ok},
        {"  [ ]  ", ok},
        {"{\"a\":", 5},
        {"{\"a\" 1}", 5},
        {"{\"a\":1,}", 7},
        {"[1,]", 3},
        {"[1 2]", 3},
        {"[01]", 2},
        {"[1.]", 3},
        {"[-]", 2},
        {"[tru]", 1},
        {"[nul]", 1},
        {"{a:1}", 1},
        {"\"abc", 0},
        {"\"a\\x\"", 2},
        {"\"a\\u12g4\"", 2},
        {"\"\x01\"", 1},
        {"\"\xc3\"", 1},
        {"\"\xed\xa0\x80\"", 1},
        {"\"\xe0\x80\xaf\"", 1},
        {"[] []", 3},
        {"", 0},
        {"[", 1},
        {"{\"a\":1", 6},
    };
    simdjson::dom::parser dom;
    for (const Case &c : cases) {
        const std::string text = c.text;
        const std::optional<JsonSyntax::Problem> problem = JsonSyntax::FirstError(text);
        const bool domTakes = !dom.parse(simdjson::padded_string(text)).error();
        EXPECT_EQ(!problem.has_value(), domTakes) << text;
        if (c.offset == ok) {
            EXPECT_FALSE(problem) << text << ": " << problem->what;
        } else if (problem) {
            EXPECT_EQ(problem->offset, c.offset) << text << ": " << problem->what;
        } else {
            ADD_FAILURE() << text << " was taken";
        }
    }
}

TEST(JsonSyntaxTest, DocumentErrorsNameLineAndColumn) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{\n  \"name\": \"a\",\n  \"x\": [1,]\n}",
         "meta.json:3:11: invalid JSON: expected a value"},
        {"{\"a\":" + Nested(2000) + "}", "meta.json:1:1029: invalid JSON: nested deeper than 1024 "
                                         "levels of objects and arrays"},
        {"{}\n\n x", "meta.json:3:2: invalid JSON: text after the JSON value"},
    };
    for (const auto &c : cases) {
        try {
            JsonDocument::Parse(c.text, "meta.json");
            ADD_FAILURE() << c.text;
        } catch (const FormatError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A value of the wrong kind: where the value is.
    const JsonDocument doc = JsonDocument::Parse("{\n \"list\": [1,\n   \"two\"]}", "stage.json");
    try {
        doc.root()["list"][1].RequireInt();
        ADD_FAILURE();
    } catch (const FormatError &e) {
        EXPECT_EQ(std::string(e.what()), "stage.json:3:4: at /list/1: expected a number");
    }
}

} // namespace
} // namespace Marrowbeat
