// mbtool mod-check on a mod folder made by the mod tests' builder.
#include "mbtool/MbTool.h"

#include "common/ModFixture.h"
#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using Marrowbeat::JsonDocument;
using Marrowbeat::MbTool;

namespace {

namespace fs = std::filesystem;

class ModCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(MB_BINARY_DIR) / "mbtool-modcheck" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Any bytes do for the instrumental: mod-check does not decode audio.
        MbTest::WriteFile(dir / "inst.ogg", std::string("OggS"));
        mod = MbTest::ShowcaseMod::Write(dir, dir / "inst.ogg");
    }
    void TearDown() override { fs::remove_all(dir); }

    int Check() {
        out.str("");
        err.str("");
        return MbTool::Run({"mod-check", mod.string()}, out, err);
    }

    fs::path dir;
    fs::path mod;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ModCheckTest, ReportsWhatTheGameWouldLoad) {
    ASSERT_EQ(Check(), MbTool::kOk) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    const auto root = doc.root();
    EXPECT_TRUE(root["loads"].RequireBool());
    EXPECT_EQ(root["title"].RequireString(), "Showcase Mod");
    const auto characters = root["characters"].Items();
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]["name"].RequireString(), "Moddy");
    EXPECT_EQ(characters[0]["frames"]["Sing Up"].RequireInt(), 2);
    ASSERT_EQ(root["weeks"].Items().size(), 1u);
    EXPECT_EQ(root["weeks"][0]["tracks"][0].RequireString(), "Modsong");
    const auto songs = root["songs"].Items();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["stage"].RequireString(), "Garden");
    const char *names[3] = {"easy", "normal", "hard"};
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(songs[0]["difficulties"][names[d]]["playerNotes"].RequireInt(),
                  MbTest::ShowcaseMod::PlayerNotes(d))
            << names[d];
        EXPECT_EQ(songs[0]["difficulties"][names[d]]["opponent"].RequireString(), "Moddy");
    }
    EXPECT_TRUE(songs[0]["instrumental"].RequireBool());
    EXPECT_FALSE(songs[0]["voices"].RequireBool());
    ASSERT_EQ(root["stages"].Items().size(), 1u);
    EXPECT_EQ(root["stages"][0]["pieces"].RequireInt(), 3);
    EXPECT_TRUE(root["problems"].Items().empty());
    EXPECT_TRUE(root["warnings"].Items().empty()) << out.str();
}

TEST_F(ModCheckTest, AModTheGameWouldSkipExitsOneWithTheProblem) {
    MbTest::WriteFile(mod / "Stages" / "Garden" / "lamp.xml",
                      "<TextureAtlas imagePath=\"../../../../secret.png\"/>");
    ASSERT_EQ(Check(), 1) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    EXPECT_FALSE(doc.root()["loads"].RequireBool());
    const auto problems = doc.root()["problems"].Items();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0]["file"].RequireString().find("secret.png"), std::string::npos);
    EXPECT_NE(problems[0]["reason"].RequireString().find("refused"), std::string::npos);
}

TEST_F(ModCheckTest, SongProblemsAreWarningsAndTheModStillLoads) {
    fs::remove(mod / "Songs" / "Modsong" / "hard.json");
    MbTest::WriteFile(mod / "Songs" / "Modsong" / "easy.json", "{\"song\": ");
    ASSERT_EQ(Check(), MbTool::kOk) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    const auto difficulties = doc.root()["songs"][0]["difficulties"];
    EXPECT_TRUE(difficulties["hard"].IsMissing());
    EXPECT_TRUE(difficulties["easy"].IsMissing());
    EXPECT_FALSE(difficulties["normal"].IsMissing());
    std::string warnings;
    for (const auto &w : doc.root()["warnings"].Items()) {
        warnings += w["file"].RequireString() + ": " + w["reason"].RequireString() + "\n";
    }
    EXPECT_NE(warnings.find("hard.json: missing"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("easy.json"), std::string::npos) << warnings;
}

TEST_F(ModCheckTest, LeftoversOfInterruptedSavesAreWarnedAbout) {
    // An editor export killed mid-write leaves its temporary file beside the target.
    const fs::path leftover = mod / "Stages" / "stage.json.tmp-4242-0";
    fs::create_directories(leftover.parent_path());
    MbTest::WriteFile(leftover, std::string("{\"levelName\":"));
    MbTest::WriteFile(mod / "notes.tmp-mine", std::string("not ours"));
    ASSERT_EQ(Check(), MbTool::kOk) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    std::string warnings;
    for (const auto &w : doc.root()["warnings"].Items()) {
        warnings += w["file"].RequireString() + ": " + w["reason"].RequireString() + "\n";
    }
    EXPECT_NE(
        warnings.find(leftover.string() + ": is a temporary file an interrupted save left behind"),
        std::string::npos)
        << warnings;
    EXPECT_EQ(warnings.find("notes.tmp-mine"), std::string::npos) << warnings;
}

TEST_F(ModCheckTest, RefusesWhatIsNotAFolder) {
    EXPECT_EQ(MbTool::Run({"mod-check", (dir / "nothing").string()}, out, err), MbTool::kBadInput);
    EXPECT_EQ(MbTool::Run({"mod-check"}, out, err), MbTool::kUsage);
}

} // namespace
