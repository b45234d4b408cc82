/*
 * Parses short JSON texts and checks both ways of reading a value: the As getters hand back a
 * fallback where the Require getters throw a FormatError. The error tests pin how a failure names
 * the file and the place. The writer test closes the loop by parsing its own output again.
 */
#include "formats/JsonDocument.h"
#include "formats/FormatError.h"
#include "formats/JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace Marrowbeat;

namespace {

TEST(JsonDocumentTest, LenientAndStrictGetters) {
    JsonDocument doc = JsonDocument::Parse(
        R"({"name":"week1","speed":2.5,"count":7,"big":1e30,"on":true,"list":[1,"x",null],"nested":{"a":{"b":3}}})",
        "weeks.json");
    JsonValue root = doc.root();
    EXPECT_EQ(root["name"].AsString(), "week1");
    EXPECT_EQ(root["speed"].AsFloat(), 2.5f);
    EXPECT_EQ(root["speed"].AsInt(), 2);
    EXPECT_EQ(root["count"].RequireInt(), 7);
    // 1e30 is a valid number but fits no int, so the lenient getter returns its fallback of -1;
    // RequireInt throws for the same value further down.
    EXPECT_EQ(root["big"].AsInt(-1), -1);
    EXPECT_TRUE(root["on"].AsBool());
    EXPECT_TRUE(root["missing"].IsMissing());
    EXPECT_EQ(root["missing"].AsString("dflt"), "dflt");
    EXPECT_TRUE(root["list"][2].IsNull());
    EXPECT_TRUE(root["list"][9].IsMissing());
    EXPECT_EQ(root["list"].Size(), 3u);
    EXPECT_EQ(root["nested"]["a"]["b"].RequireInt(), 3);
    EXPECT_EQ(root.Members().size(), 7u);
    try {
        root["nested"]["a"]["c"].RequireString();
        ADD_FAILURE();
    } catch (const FormatError &e) {
        // A missing member has no place of its own, so the error points at the object that lacks
        // it: column 94 is the opening brace of "a".
        EXPECT_STREQ(e.what(), "weeks.json:1:94: at /nested/a/c: expected a string, found nothing");
    }
    EXPECT_THROW(root["big"].RequireInt(), FormatError);
    EXPECT_THROW(root["list"][1].RequireFloat(), FormatError);
}

TEST(JsonDocumentTest, FloatsTakeEveryTextThatRoundsToAFloat) {
    // The largest float's shortest text is a little above it; half a step further is not.
    const JsonDocument doc = JsonDocument::Parse(
        R"([3.4028235e+38, -3.4028235e+38, 3.4028236e+38, 1e39, -0.0, 1e-46])", "f.json");
    const auto items = doc.root().Items();
    EXPECT_EQ(items[0].RequireFloat(), std::numeric_limits<float>::max());
    EXPECT_EQ(items[1].RequireFloat(), std::numeric_limits<float>::lowest());
    EXPECT_THROW(items[2].RequireFloat(), FormatError);
    EXPECT_THROW(items[3].RequireFloat(), FormatError);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(items[4].RequireFloat()));
    EXPECT_EQ(items[5].RequireFloat(), 0.0f);
}

TEST(JsonDocumentTest, InvalidTextNamesTheFile) {
    try {
        JsonDocument::Parse("{\"a\":", "stage.json");
        ADD_FAILURE();
    } catch (const FormatError &e) {
        EXPECT_NE(std::string(e.what()).find("stage.json"), std::string::npos);
    }
    EXPECT_THROW(JsonDocument::Load("/nonexistent.json"), FormatError);
}

TEST(JsonWriterTest, CompactOrderedAndExactNumbers) {
    JsonWriter w;
    w.StartObject()
        .Key("z")
        .Float(0.1f)
        .Key("a")
        .RawNumber("1200.125")
        .Key("s")
        .String("q\"\n")
        .Key("n")
        .Null()
        .Key("arr")
        .StartArray()
        .Int(-1)
        .Int64(1LL << 40)
        .Bool(false)
        .Double(0.5)
        .EndArray()
        .Key("inf")
        .Float(1.0f / 0.0f)
        .EndObject();
    EXPECT_TRUE(w.IsComplete());
    // Keys stay in the order written, z before a. RawNumber's text goes in unchanged, 0.1f is
    // written as 0.1, and infinity, which JSON cannot express, becomes null.
    EXPECT_EQ(
        w.str(),
        R"({"z":0.1,"a":1200.125,"s":"q\"\n","n":null,"arr":[-1,1099511627776,false,0.5],"inf":null})");
    // What it writes reads back to the same floats.
    JsonDocument doc = JsonDocument::Parse(w.str());
    EXPECT_EQ(doc.root()["z"].AsFloat(), 0.1f);
}

} // namespace
