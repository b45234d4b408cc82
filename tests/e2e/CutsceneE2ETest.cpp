// The video and the dialogue before a story song, end to end: the real game, headless, its
// judgement log (which says when the cutscene showed, ended, and when the count-in began).
#include "common/GameProcess.h"

#include "VideoEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run left behind. The exit code stays -1 until Play fills it in.
struct GameRunLog {
    int exitCode = -1;
    std::string log;
    std::vector<std::string> lines; // the judgement log
    // The index of the first line starting with prefix, or -1.
    int Find(const std::string &prefix) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // rfind with position 0 can only match at the very start of the line, so this is a
            // starts-with test that does not search the rest. The indexes returned are in log
            // order, which lets the tests compare two events by comparing two numbers.
            if (lines[i].rfind(prefix, 0) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The clock value of the first line with this prefix, or -1 when either the line or its clock
    // field is absent. The 6 skips "clock=": in a line such as "cutscene end clock=5200" the field
    // is found at 13, so reading starts at 19 and atoll stops at the first character that is not a
    // digit.
    long long ClockOf(const std::string &prefix) const {
        const int i = Find(prefix);
        if (i < 0) {
            return -1;
        }
        const auto at = lines[static_cast<std::size_t>(i)].find("clock=");
        return at == std::string::npos
                   ? -1
                   : std::atoll(lines[static_cast<std::size_t>(i)].c_str() + at + 6);
    }
};

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed
// expectation and not as an exception.
std::string ReadText(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CutsceneE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-cutscene" / info->name();
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Removes the symbolic links made by AssetsWith without following them, so the build's own
    // assets stay. The logs go too, which is why the expectations print them.
    void TearDown() override { fs::remove_all(root); }

    using Writer = std::function<void(const fs::path &)>;
    // The built-in assets with files of Tutorame's folder replaced (a null writer leaves the
    // file out): every other file is a link to the build's own.
    fs::path AssetsWith(const std::map<std::string, Writer> &replaced) {
        const fs::path real = fs::path(MB_BINARY_DIR) / "assets";
        const fs::path copy = root / "assets";
        fs::create_directories(copy / "songs" / "Tutorame");
        for (const auto &e : fs::directory_iterator(real)) {
            if (e.path().filename() != "songs") {
                fs::create_directory_symlink(e.path(), copy / e.path().filename());
            }
        }
        for (const auto &e : fs::directory_iterator(real / "songs")) {
            if (e.path().filename() != "Tutorame") {
                fs::create_directory_symlink(e.path(), copy / "songs" / e.path().filename());
            }
        }
        for (const auto &e : fs::directory_iterator(real / "songs" / "Tutorame")) {
            // A replaced name must get no link: the writer would open the path through it and
            // overwrite the built file. It also has to be absent for a null writer to mean a
            // missing file.
            if (replaced.count(e.path().filename().string()) == 0) {
                fs::create_symlink(e.path(), copy / "songs" / "Tutorame" / e.path().filename());
            }
        }
        for (const auto &[name, write] : replaced) {
            if (write) {
                write(copy / "songs" / "Tutorame" / name);
            }
        }
        return copy;
    }
    fs::path AssetsWith(const std::string &name, const Writer &write) {
        // The map is spelled out so that the call goes to the overload above.
        return AssetsWith(std::map<std::string, Writer>{{name, write}});
    }

    // The data folder, script and logs have fixed names under root, so several calls in one test
    // share the data folder and overwrite each other's script and log. Each result is read into
    // memory before the next run.
    GameRunLog Play(const std::vector<std::string> &options, int frames, const fs::path &assets,
                    const std::string &script = "") {
        std::vector<std::string> args = {MB_GAME_EXE,       "--headless",
                                         "--frames",        std::to_string(frames),
                                         "--data-dir",      (root / "data").string(),
                                         "--assets",        assets.string(),
                                         "--judgement-log", (root / "judgements.txt").string()};
        if (!script.empty()) {
            // The stream is a temporary, closed at the end of this statement, so the script is
            // complete on disk before the game starts.
            std::ofstream(root / "input.script") << script;
            args.push_back("--script");
            args.push_back((root / "input.script").string());
        }
        args.insert(args.end(), options.begin(), options.end());
        GameRunLog run;
        run.exitCode = MbTest::RunGameProcess(args, (root / "log.txt").string());
        run.log = ReadText(root / "log.txt");
        std::istringstream in(ReadText(root / "judgements.txt"));
        for (std::string line; std::getline(in, line);) {
            run.lines.push_back(line);
        }
        return run;
    }

    static fs::path BuiltAssets() { return fs::path(MB_BINARY_DIR) / "assets"; }

    fs::path root;
};

// Text for failure messages: the whole judgement log, then at most the last 4000 characters of the
// game's log. A log of 10000 characters is cut from 6000, a shorter one than 4000 is taken from 0.
std::string Joined(const GameRunLog &run) {
    std::string all;
    for (const auto &l : run.lines) {
        all += l + "\n";
    }
    return all + run.log.substr(run.log.size() > 4000 ? run.log.size() - 4000 : 0);
}

TEST_F(CutsceneE2ETest, AStoryWeekPlaysTheVideoThenTheDialogueThenTheCountIn) {
    // Frame counts are written as 60 times the seconds, here 30 s. The bot is needed to read the
    // dialogue through to its end.
    const GameRunLog run = Play({"--story", "0", "--bot"}, 60 * 30, BuiltAssets());
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const int cutscene = run.Find("cutscene shown");
    const int end = run.Find("cutscene end");
    const int dialogue = run.Find("dialogue open lines=4");
    const int closed = run.Find("dialogue end");
    const int countin = run.Find("countin");
    const int start = run.Find("start");
    // Find gives -1 for a missing line. With the first index known to be 0 or more, the strictly
    // rising chain below also proves that each later event was found.
    ASSERT_GE(cutscene, 0) << Joined(run);
    EXPECT_LT(cutscene, end) << Joined(run);
    EXPECT_LT(end, dialogue) << Joined(run);
    EXPECT_LT(dialogue, closed) << Joined(run);
    EXPECT_LT(closed, countin) << Joined(run);
    EXPECT_LT(countin, start) << Joined(run);
    // The built-in cutscene lasts four seconds.
    EXPECT_EQ(run.ClockOf("cutscene end") - run.ClockOf("cutscene shown"), 4000) << Joined(run);
}

TEST_F(CutsceneE2ETest, FreeplayNeverPlaysTheVideoOrTheDialogue) {
    const GameRunLog run = Play({"--play", "Tutorame", "--bot"}, 60 * 8, BuiltAssets());
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // The bare prefix matches whatever cutscene event is logged, be it a request, a showing or an
    // end, so none may occur; the same goes for the dialogue.
    EXPECT_EQ(run.Find("cutscene"), -1) << Joined(run);
    EXPECT_EQ(run.Find("dialogue"), -1) << Joined(run);
    EXPECT_GE(run.Find("start"), 0) << Joined(run);
}

TEST_F(CutsceneE2ETest, AVideoOfKnownLengthEndsAtThatTimeOnTheManualClock) {
    // Made here with FFmpeg's encoders: 2 s of 25 pictures a second, with a tone.
    const Writer writeVideo = [](const fs::path &path) {
        // The numbers must agree with the loops below: 50 pictures at 25 a second make 2 s, and
        // the sound has to last as long.
        Marrowbeat::Content::VideoEncoder video(path, 320, 180, 25, 48000);
        std::vector<std::uint8_t> rgba(320 * 180 * 4);
        for (int i = 0; i < 50; ++i) {
            for (std::size_t p = 0; p < rgba.size(); p += 4) {
                // Red rises from 0 to 245 while blue falls from 250 to 5, so both stay within a
                // byte for all 50 pictures.
                rgba[p] = static_cast<std::uint8_t>(i * 5);
                rgba[p + 1] = 100;
                rgba[p + 2] = static_cast<std::uint8_t>(250 - i * 5);
                rgba[p + 3] = 255;
            }
            video.AddPicture(rgba.data(), 320 * 4, false);
        }
        // Rate times two channels times two seconds: 192000 floats. The samples are interleaved,
        // so the loop runs over 96000 pairs and writes the same tone to left and right.
        std::vector<float> tone(48000 * 2 * 2);
        for (std::size_t i = 0; i < tone.size() / 2; ++i) {
            tone[i * 2] = tone[i * 2 + 1] = 0.2f * static_cast<float>(std::sin(i * 0.05));
        }
        video.SetSound(tone);
        video.Finish();
    };
    // Without the song's dialogue the count-in follows the video at once.
    const fs::path assets = AssetsWith({{"cutscene.mp4", writeVideo}, {"dialogue.json", nullptr}});
    // No bot is needed, as there is no dialogue to read.
    const GameRunLog run = Play({"--story", "0"}, 60 * 6, assets);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const long long shown = run.ClockOf("cutscene shown");
    ASSERT_GE(shown, 0) << Joined(run);
    EXPECT_EQ(run.ClockOf("cutscene end") - shown, 2000) << Joined(run);
    // Two missing lines would also compare equal at -1, but the check above already needs a real
    // clock value for the end.
    EXPECT_EQ(run.ClockOf("countin"), run.ClockOf("cutscene end")) << Joined(run);
    EXPECT_EQ(run.Find("dialogue open"), -1) << Joined(run);
}

TEST_F(CutsceneE2ETest, AGarbageVideoStartsTheSongAtOnce) {
    const fs::path assets = AssetsWith("cutscene.mp4", [](const fs::path &path) {
        std::ofstream(path, std::ios::binary) << "this is not a video at all";
    });
    const GameRunLog run = Play({"--story", "0", "--bot"}, 60 * 14, assets);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // The log keeps the request to play apart from the first showing. Here only the request may
    // appear, so the time is measured from it.
    const long long asked = run.ClockOf("cutscene play");
    ASSERT_GE(asked, 0) << Joined(run);
    EXPECT_EQ(run.Find("cutscene shown"), -1) << Joined(run);
    // Ended in the next frame, and the count-in follows the dialogue (read by the bot).
    EXPECT_LE(run.ClockOf("cutscene end") - asked, 17) << Joined(run);
    EXPECT_LT(run.Find("cutscene end"), run.Find("countin")) << Joined(run);
    EXPECT_NE(run.log.find("cutscene.mp4 cannot be played"), std::string::npos) << run.log;
    EXPECT_GE(run.Find("start"), 0) << Joined(run);
}

TEST_F(CutsceneE2ETest, OnePressOnlyAsksASecondOneSkips) {
    struct Case {
        const char *script;
        bool skipped;
    };
    // Times are in milliseconds. The second press comes 500 ms after the first with the keys and
    // 600 ms after it with the pointer, both while the prompt is up. In the last case it comes
    // after 2300 ms, too late to confirm but still before the four-second video can have ended.
    const Case cases[] = {
        {"1000 key down Return\n1020 key up Return\n", false},
        {"1000 key down Return\n1020 key up Return\n1500 key down Escape\n1520 key up Escape\n",
         true},
        {"1000 pointer down 0 640 360\n1040 pointer up 0 640 360\n"
         "1600 pointer down 0 640 360\n1640 pointer up 0 640 360\n",
         true},
        // The prompt has gone again after two seconds: the second press asks again.
        {"1000 key down Return\n1020 key up Return\n3300 key down Return\n3320 key up Return\n",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        // There is no bot, so the dialogue opens and nobody reads it; the test only needs to see
        // it open.
        const GameRunLog run = Play({"--story", "0"}, 60 * 6, BuiltAssets(), c.script);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.Find("cutscene skipped") >= 0, c.skipped) << Joined(run);
        // The end is logged whether the video was skipped or ran out, and the dialogue follows in
        // both cases.
        EXPECT_GE(run.Find("cutscene end"), 0) << Joined(run);
        EXPECT_GE(run.Find("dialogue open"), 0) << Joined(run);
    }
}

TEST_F(CutsceneE2ETest, ADialogueFileThatCannotBeReadIsLoggedAndTheSongStarts) {
    const fs::path assets = AssetsWith("dialogue.json", [](const fs::path &path) {
        // Well-formed JSON with a string where isRight takes a boolean, so it is the reading of
        // the fields that fails, not the parsing. The message has to name the place as a path: the
        // first entry, index 0, of dialogues.
        std::ofstream(path, std::ios::binary) << R"({"dialogues": [{"isRight": "left"}]})";
    });
    const GameRunLog run = Play({"--story", "0", "--bot"}, 60 * 12, assets);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.Find("dialogue open"), -1) << Joined(run);
    EXPECT_LT(run.Find("cutscene end"), run.Find("countin")) << Joined(run);
    EXPECT_GE(run.Find("start"), 0) << Joined(run);
    EXPECT_NE(run.log.find("The dialogue cannot be read"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("/dialogues/0/isRight"), std::string::npos) << run.log;
}

} // namespace
