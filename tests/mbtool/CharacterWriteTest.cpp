// mbtool character-write: the JSON character-read prints, written back as character.dat,
// byte for byte what the game writes, for every built-in sheet and every tool-made record.
#include "mbtool/MbTool.h"

#include "common/ModFixture.h"
#include "core/FrameRuns.h"
#include "formats/ExportableZibCharacter.h"
#include "formats/TextureAtlasXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using Marrowbeat::ExportableZibCharacter;
using Marrowbeat::MbTool;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so callers check the command's
// exit code before they compare bytes.
std::vector<std::uint8_t> ReadBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test its own folder and captures the tool's two output streams. RoundTrip does the
// shared checking and leaves its result in "written", where a test can compare it further before
// the next call overwrites it.
class CharacterWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(MB_BINARY_DIR) / "mbtool-character-write" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by a run that died before TearDown would otherwise be read as this run's
        // output.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int Run(const std::vector<std::string> &args) {
        // The streams are members, so without this the text of an earlier command would still be
        // in front of the next one's.
        out.str("");
        err.str("");
        return MbTool::Run(args, out, err);
    }

    // character.dat -> character-read -> character-write -> character-read: the same JSON,
    // and the bytes the game's writer makes of that record.
    void RoundTrip(const fs::path &record, const std::string &label) {
        // The label is added to each failure below, which tells apart the many records that go
        // through this one function.
        SCOPED_TRACE(label);
        // A failed ASSERT returns from RoundTrip only; the calling test goes on with its next
        // statement.
        ASSERT_EQ(Run({"character-read", record.string()}), MbTool::kOk) << err.str();
        const std::string json = out.str();
        const fs::path jsonFile = dir / "character.json";
        MbTest::WriteFile(jsonFile, json);
        // Nothing here creates the "written" folder, so the test counts on character-write to make
        // it.
        const fs::path written = dir / "written" / "character.dat";
        ASSERT_EQ(Run({"character-write", jsonFile.string(), written.string()}), MbTool::kOk)
            << err.str();
        ASSERT_EQ(Run({"character-read", written.string()}), MbTool::kOk) << err.str();
        EXPECT_EQ(out.str(), json);
        const std::vector<std::uint8_t> original = ReadBytes(record);
        // The expected bytes are the record parsed and written again, not the original itself,
        // because a record from another program may be laid out differently and still hold the
        // same data.
        EXPECT_EQ(ReadBytes(written), ExportableZibCharacter::FromNrbf(original).ToNrbf());
    }

    fs::path dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CharacterWriteTest, EveryBuiltInSheetsRecordRoundTripsByteForByte) {
    // The record the character editor makes of each built-in sheet: every run of frames an
    // animation, in sheet order, and an offset for each frame of the first.
    int sheets = 0;
    for (const auto &entry :
         fs::directory_iterator(fs::path(MB_BINARY_DIR) / "assets" / "characters")) {
        const fs::path atlas = entry.path() / "sheet.xml";
        // An entry without a sheet.xml has no frames to build a record from and is not counted in
        // sheets.
        if (!fs::exists(atlas)) {
            continue;
        }
        const auto sheet = Marrowbeat::TextureAtlasXml::Load(atlas.string());
        std::vector<std::string> names;
        for (const auto &frame : sheet.frame) {
            names.push_back(frame.name);
        }
        ExportableZibCharacter record;
        record.characterName = entry.path().filename().string();
        record.xmlPath = "character.xml";
        // A run is a start index and a length into names: first 2 and count 3 take names[2] to
        // names[4].
        for (const Marrowbeat::FrameRun &run : Marrowbeat::GroupFrameRuns(names)) {
            record.animations.emplace_back(
                run.name, std::vector<std::string>(names.begin() + run.first,
                                                   names.begin() + run.first + run.count));
        }
        // front() is called on this list below, which is undefined on an empty vector.
        ASSERT_FALSE(record.animations.empty()) << atlas;
        std::vector<Marrowbeat::SerializableVector2> offsets;
        for (std::size_t i = 0; i < record.animations.front().second.size(); ++i) {
            // Tenths and thirds mostly have no exact float, so the JSON must print enough digits
            // to give the same bits back. Frame 1 gets 0.1 and -0.333..., and frame 0 gets a y of
            // -0, since the minus applies to a floating-point zero.
            offsets.push_back({static_cast<float>(i) * 0.1f, -static_cast<float>(i) / 3.0f});
        }
        record.piviots.emplace_back(record.animations.front().first, offsets);
        const fs::path file = dir / record.characterName / "character.dat";
        MbTest::WriteFile(file, record.ToNrbf());
        RoundTrip(file, record.characterName);
        // Our own writer's file comes back unchanged.
        EXPECT_EQ(ReadBytes(dir / "written" / "character.dat"), ReadBytes(file));
        ++sheets;
    }
    // A loop over an almost empty folder would pass without testing anything, so a minimum number
    // of sheets is required.
    EXPECT_GE(sheets, 10);
}

TEST_F(CharacterWriteTest, ToolMadeAndForeignRecordsRoundTrip) {
    // The mod tests' generated character (as the character editor saves one), a record
    // written by another program, and one with the awkward values: -0, the float extremes,
    // a name with quotes and CJK, empty lists.
    MbTest::WriteCharacter(dir / "moddy", "Moddy", 100, 80);
    RoundTrip(dir / "moddy" / "character.dat", "generated");
    EXPECT_EQ(ReadBytes(dir / "written" / "character.dat"),
              ReadBytes(dir / "moddy" / "character.dat"));
    RoundTrip(fs::path(MB_TEST_DATA_DIR) / "formats" / "character.dat", "foreign");

    ExportableZibCharacter odd;
    // The quote and the backslash must be escaped in JSON, while the other characters take several
    // bytes each in UTF-8.
    odd.characterName = "Q\"uote\\ 骨 \u00e9";
    odd.xmlPath = "";
    odd.animations = {{"idle", {"a0", "a 1", "\t"}}, {"Sing Left", {}}, {"", {"0001"}}};
    // Besides the limits, 16777217 is 2^24 + 1, which a float cannot hold: the literal is already
    // 16777216 when it is stored. denorm_min is the smallest positive float and turns into 0 if a
    // conversion drops subnormal values.
    odd.piviots = {{"idle",
                    {{-0.0f, 0.0f},
                     {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()},
                     {std::numeric_limits<float>::denorm_min(), 1e-30f},
                     {0.1f, 16777217.0f}}},
                   {"Sing Left", {}}};
    MbTest::WriteFile(dir / "odd.dat", odd.ToNrbf());
    RoundTrip(dir / "odd.dat", "odd");
    EXPECT_EQ(ReadBytes(dir / "written" / "character.dat"), ReadBytes(dir / "odd.dat"));
    const ExportableZibCharacter back =
        ExportableZibCharacter::FromNrbf(ReadBytes(dir / "written" / "character.dat"));
    // -0 and 0 compare equal, so only the sign bit shows whether the minus survived the trip
    // through JSON.
    EXPECT_TRUE(std::signbit(back.piviots[0].second[0].x));
}

// Each input is either broken JSON or JSON that could not be written without losing or inventing
// something. The message must point at the spot, by key, by a path such as /piviots/idle/0/x, or
// by file and line.
TEST_F(CharacterWriteTest, RefusesWhatWouldNotComeBackAsWritten) {
    struct Case {
        const char *json;
        const char *says;
    };
    const Case cases[] = {
        {R"({"characterName":"A","animation":{}})", "one of characterName, xmlPath"},
        {R"({"animations":{"idle":["a"],"idle":["b"]}})", "\"idle\" is there twice"},
        {R"({"piviots":{"idle":[{"x":null,"y":0}]}})", "/piviots/idle/0/x"},
        {R"({"animations":{"idle":[1]}})", "/animations/idle/0"},
        {R"({"characterName":)", "character.json:1:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        MbTest::WriteFile(dir / "character.json", std::string(c.json));
        EXPECT_EQ(
            Run({"character-write", (dir / "character.json").string(), (dir / "out.dat").string()}),
            MbTool::kBadInput);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        // A refusal must come before the output is created; a half-made character.dat would look
        // like a result.
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
    }
    // character.json still holds the cut-off text of the last case, so kUsage here also shows that
    // a missing argument is reported ahead of bad content.
    EXPECT_EQ(Run({"character-write", (dir / "character.json").string()}), MbTool::kUsage);
}

} // namespace
