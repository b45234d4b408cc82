// Input scripts: reading with clear errors, and keys fed on the engine clock.
#include "common/EngineFixture.h"

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Engine;

namespace {

// One faulty script and the error it must give. Lines count from 1, and blank and comment lines
// count too.
struct BadCase {
    const char *text;
    const char *expected; // part of the message, after "file:line: "
    int line;
};

class InputScriptBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(InputScriptBadTest, ReportsFileLineAndWhatWasExpected) {
    const BadCase &c = GetParam();
    try {
        // The second argument is only the name put in front of messages; the script itself is the
        // text passed first.
        InputScript::Parse(c.text, "run.txt");
        // Reached only when Parse accepted the text. FAIL records the failure and returns, so the
        // catch below plays no part in it.
        FAIL() << "no error for: " << c.text;
    } catch (const InputScriptError &e) {
        std::string msg = e.what();
        // The file and line must match exactly from the start of the message, while the rest is
        // compared by a part of it, so the wording around that part can change.
        EXPECT_THAT(msg, ::testing::StartsWith("run.txt:" + std::to_string(c.line) + ": "));
        EXPECT_THAT(msg, ::testing::HasSubstr(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptBadTest,
    ::testing::Values(BadCase{"abc key down 97", "time in milliseconds", 1},
                      BadCase{"# ok\n-5 key down 97", "time in milliseconds", 2},
                      BadCase{"10", "command after the time", 1},
                      BadCase{"10 key sideways 97", "key down CODE", 1},
                      BadCase{"10 key down", "key down CODE", 1},
                      BadCase{"10 key down 9999", "unknown key", 1},
                      BadCase{"10 key down NotAKey", "unknown key", 1},
                      BadCase{"\n\n10 pointer down 0 5", "pointer down|move|up ID X Y", 3},
                      BadCase{"10 pointer down -2 5 5", "pointer ID", 1},
                      BadCase{"10 pointer move 0 x 5", "numbers", 1},
                      BadCase{"10 wheel", "wheel DY", 1},
                      BadCase{"10 pad push South", "pad down BUTTON", 1},
                      BadCase{"10 pad down Turbo", "unknown pad button \"Turbo\"", 1},
                      BadCase{"10 pad down South 99", "pad number", 1},
                      BadCase{"10 dance", "unknown command \"dance\"", 1},
                      BadCase{"10 quit now", "takes nothing", 1},
                      BadCase{"10 close it", "\"close\" takes nothing", 1}));

TEST(InputScriptParse, ReadsEveryFormAndSortsByTime) {
    // Eight lines give six events, as the header and the blank line leave none. Sorting puts the
    // event at 50 ms ahead of the earlier line at 100 ms, and the two events at 100 ms keep the
    // order of the script: key first, then pointer.
    InputScript s = InputScript::Parse("# header\n"
                                       "100 key down a   # trailing comment\n"
                                       "\n"
                                       "50 key up Return\n"
                                       "100 pointer move -1 10.5 20\n"
                                       "200 wheel -2\n"
                                       "300 key down 273\n"
                                       "400 text hello there\n",
                                       "x.txt");
    const auto &e = s.events();
    // An assert, because the checks below index up to e[5] and must not run on a shorter list.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].ms, 50);
    EXPECT_EQ(e[0].code, KeyCode::Return);
    EXPECT_FALSE(e[0].down);
    // The script writes a small a here, while the name test below passes a capital A; both give
    // the same key.
    EXPECT_EQ(e[1].code, KeyCode::A);
    EXPECT_EQ(e[2].command, "pointer");
    EXPECT_EQ(e[2].pointerId, -1);
    EXPECT_FLOAT_EQ(e[2].position.x, 10.5f);
    EXPECT_FLOAT_EQ(e[3].wheel, -2.0f);
    EXPECT_EQ(e[4].code, KeyCode::UpArrow);
    // Text takes the rest of the line, inner space included, instead of stopping at the first
    // word.
    EXPECT_EQ(e[5].text, "hello there");
}

TEST(InputScriptParse, KeyNames) {
    EXPECT_EQ(InputScript::KeyCodeFromName("A"), 97);
    // A single digit is that digit's key; longer numbers are key codes.
    EXPECT_EQ(InputScript::KeyCodeFromName("7"), 55);
    // The length of the text decides between the two readings: "0" is the digit's key, 48, while
    // "00" at the end of this test is read as key code 0.
    EXPECT_EQ(InputScript::KeyCodeFromName("0"), 48);
    EXPECT_EQ(InputScript::KeyCodeFromName("55"), 55);
    EXPECT_EQ(InputScript::KeyCodeFromName("97"), 97);
    EXPECT_EQ(InputScript::KeyCodeFromName("Escape"), 27);
    EXPECT_EQ(InputScript::KeyCodeFromName("Space"), 32);
    EXPECT_EQ(InputScript::KeyCodeFromName("LeftArrow"), 276);
    EXPECT_EQ(InputScript::KeyCodeFromName("RightArrow"), 275);
    EXPECT_EQ(InputScript::KeyCodeFromName("DownArrow"), 274);
    EXPECT_EQ(InputScript::KeyCodeFromName("00"), 0) << "key code 0 is no key";
}

// Records, for one key, what each frame reported.
class KeyProbe final : public Component {
public:
    explicit KeyProbe(int code) : code_(code) {}
    // Builds three characters per frame, for went down, is held and went up, with a dash where the
    // answer is no. The frame of a press that stays down reads "DH-", and a tap inside one frame
    // reads "D-U".
    void Update() override {
        std::string s;
        s += Input::GetKeyDown(code_) ? 'D' : '-';
        s += Input::GetKey(code_) ? 'H' : '-';
        s += Input::GetKeyUp(code_) ? 'U' : '-';
        frames.push_back(s);
    }
    std::vector<std::string> frames;

private:
    int code_;
};

// The process number in the name keeps test programs running side by side apart. Within one
// process the path is the same on each call, so a second call overwrites the first script; each
// test removes its file at the end.
std::string WriteTemp(const std::string &text) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("mb-script-" + std::to_string(::getpid()) + ".txt"))
                           .string();
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file before an engine opens it.
    std::ofstream(path) << text;
    return path;
}

TEST(InputScriptRun, KeyWentDownHeldWentUpFrameByFrame) {
    // Frame n sees clock time n/60 s: 16, 33, 50, 66, 83, 100 ms...
    std::string path = WriteTemp("20 key down a\n"
                                 "60 key up a\n"
                                 "90 key down a\n"
                                 "90 key up a\n");
    // An event shows in the first frame whose clock has reached its time. 20 ms lies between 16
    // and 33, so it shows in frame 2; 60 shows in frame 4, at 66 ms; both events at 90 show in
    // frame 6, at 100 ms.
    Engine::AppConfig config = MbTest::HeadlessEngine::DefaultConfig();
    config.scriptPath = path;
    {
        MbTest::HeadlessEngine engine(config);
        ASSERT_TRUE(engine.ok());
        GameObject &o = CreateObject("probe");
        auto &probe = o.AddComponent<KeyProbe>(KeyCode::A);
        engine.Step(7);
        // Start runs before the first Update, so frame 1 is recorded too.
        EXPECT_THAT(probe.frames, ::testing::ElementsAre("---", // 16 ms
                                                         "DH-", // 33 ms: down at 20
                                                         "-H-", // 50 ms
                                                         "--U", // 66 ms: up at 60
                                                         "---", // 83 ms
                                                         "D-U", // 100 ms: tap inside a frame
                                                         "---"));
    }
    std::filesystem::remove(path);
}

// A scripted pad button goes through the pad mapping, stamped like a key: South is the
// Down lane's s in play.
TEST(InputScriptRun, PadButtonsArriveAsTheirKeys) {
    // A pad command without a number means pad 0, so the first and last lines belong together and
    // the middle one speaks for another pad.
    std::string path = WriteTemp("20 pad down South\n"
                                 "60 pad up South 1\n"
                                 "62 pad up South\n");
    Engine::AppConfig config = MbTest::HeadlessEngine::DefaultConfig();
    config.scriptPath = path;
    {
        MbTest::HeadlessEngine engine(config);
        ASSERT_TRUE(engine.ok());
        GameObject &o = CreateObject("probe");
        auto &probe = o.AddComponent<KeyProbe>(KeyCode::S);
        engine.Step(5);
        // Pad 1 never held it: only pad 0's release lets go.
        EXPECT_THAT(probe.frames, ::testing::ElementsAre("---", "DH-", "-H-", "--U", "---"));
    }
    std::filesystem::remove(path);
}

// The script is read while the engine is being built, and a bad line ends in a logged error and
// ok() being false, not in an exception reaching the caller.
TEST(InputScriptRun, BadScriptStopsTheStart) {
    std::string path = WriteTemp("10 key down a\nnonsense\n");
    Engine::AppConfig config = MbTest::HeadlessEngine::DefaultConfig();
    config.scriptPath = path;
    // Made before the engine so that it is already listening when the constructor reports the
    // error, and outside the block so that it can still be asked afterwards.
    Log::Capture capture;
    {
        MbTest::HeadlessEngine engine(config);
        EXPECT_FALSE(engine.ok());
    }
    EXPECT_TRUE(capture.Contains(LogLevel::Error, path + ":2:"));
    std::filesystem::remove(path);
}

} // namespace
