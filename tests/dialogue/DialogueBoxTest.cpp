// The dialogue box on a headless engine: typing on the manual clock, sides, portraits, the
// theme, advancing and the end of a dialogue.
#include "dialogue/DialogueBox.h"
#include "core/GlobalDataRudiv.h"
#include "dialogue/DialogueBoxBuilder.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "characters/TestImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh headless engine and a folder named after the test, so tests do not share
// files. The song is chosen through static globals that outlive the engine, so their old values
// are saved here and put back in TearDown.
class DialogueBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "dialogue-tests" / info->name();
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "songs" / "Song");
        savedPath = GlobalDataRudiv::songPath;
        savedName = GlobalDataRudiv::songNameToLoad;
        GlobalDataRudiv::songPath = (root / "songs").string() + "/";
        GlobalDataRudiv::songNameToLoad = "Song";
        Engine::AppConfig config;
        config.headless = true;
        config.dataDir = (root / "data").string();
        config.assetsDir = (fs::path(MB_BINARY_DIR) / "assets").string();
        // With no start scene, the box under test is the one MakeBox creates.
        config.loadStartScene = false;
        ASSERT_TRUE(Engine::Application::Init(config));
        Engine::SettingsStore::Unload();
    }

    void TearDown() override {
        // The engine stops before its data folder is deleted from under it.
        Engine::Application::Shutdown();
        Engine::SettingsStore::Unload();
        GlobalDataRudiv::songPath = savedPath;
        GlobalDataRudiv::songNameToLoad = savedName;
        // A decode worker may still be letting go of a file in the folder: whatever cannot
        // be removed now is removed by the next run's SetUp.
        std::error_code ec;
        // This overload reports a failure in ec instead of throwing, so a file still in use does
        // not fail the test.
        fs::remove_all(root, ec);
    }

    fs::path SongFolder() const { return root / "songs" / "Song"; }

    // Builds a box under a new canvas from the song folder as it stands, so tests write portraits
    // and themes, and open log captures, before calling it. In test mode the box stays active
    // after a dialogue ends; pass false to check that it is deactivated.
    DialogueBox &MakeBox(bool testMode = true) {
        Engine::GameObject &canvas = Engine::CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>().Stretch();
        DialogueBox &box = DialogueBoxBuilder::Build(canvas.transform(), testMode);
        Frames(1); // prepared before its first frame
        return box;
    }

    // Typing advances one character every three frames at twenty a second, so a frame is 1/60 s of
    // the manual clock.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Engine::Application::Step();
        }
    }

    // Press and release get a frame each, so the next call counts as a new press. One call
    // therefore lets two frames of typing pass.
    static void Press(int key) {
        Engine::Input::QueueKey(key, true);
        Frames(1);
        Engine::Input::QueueKey(key, false);
        Frames(1);
    }

    fs::path root;
    std::string savedPath, savedName;
};

TEST_F(DialogueBoxTest, TypesTwentyCharactersASecondOnTheManualClock) {
    DialogueBox &box = MakeBox();
    // The values are speaker, right side, alternate animation and text. The first character must
    // be there when this call returns, before a frame has run.
    box.StartDialogue({{"bf", false, false, "0123456789"}});
    EXPECT_TRUE(box.inDialogue);
    const double start = Engine::Time::time;
    EXPECT_EQ(box.textObj->text, "0");
    // 15 frames are 0.25 s, or five steps of three frames, which adds five characters to the
    // first.
    Frames(15);
    // Half-way: the first character at once, then one every three frames.
    EXPECT_EQ(box.textObj->text, "012345");
    // The count carries on from the frames already run, and the limit of 120 turns a line that
    // never finishes into a failure instead of a hang.
    int frames = 15;
    while (!box.hasTextBeenWritten && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(box.textObj->text, "0123456789");
    // The last character also waits its full time: it appears at frame 27, but the line counts as
    // written at frame 30, which is 10 x 0.05 = 0.5 s.
    EXPECT_NEAR(Engine::Time::time - start, 10 * DialogueBox::kSecondsPerCharacter, 1e-6);
}

TEST_F(DialogueBoxTest, ACharacterOutsideTheBasicPlaneTakesTwoCharactersOfTime) {
    DialogueBox &box = MakeBox();
    const std::string note = "\xF0\x9F\x8E\xB5"; // U+1F3B5, two UTF-16 units
    box.StartDialogue({{"bf", false, false, note + "a"}});
    // All four UTF-8 bytes must appear together. The symbol holds the text for six frames, "a"
    // follows at frame 6, and its own three frames end the line at frame 9.
    EXPECT_EQ(box.textObj->text, note);
    Frames(3);
    EXPECT_EQ(box.textObj->text, note);
    Frames(3);
    EXPECT_EQ(box.textObj->text, note + "a");
    EXPECT_FALSE(box.hasTextBeenWritten);
    Frames(3);
    EXPECT_TRUE(box.hasTextBeenWritten);
}

TEST_F(DialogueBoxTest, ZeroLinesAppearAndEndInTheSameCall) {
    DialogueBox &box = MakeBox();
    box.StartDialogue({});
    EXPECT_FALSE(box.inDialogue);
    // The dialogue is already over; this frame only lets the animator enter its state.
    Frames(1);
    EXPECT_TRUE(box.animator->IsInState("Disappear"));
}

TEST_F(DialogueBoxTest, EachLinePlaysTheStateOfItsSide) {
    struct Case {
        bool isRight, altAnim;
        const char *state;
    };
    const Case cases[] = {{false, false, "Left"},
                          {true, false, "Right"},
                          {false, true, "Left Alt"},
                          {true, true, "Right Alt"}};
    DialogueBox &box = MakeBox();
    std::vector<Dialogue> lines;
    for (const Case &c : cases) {
        lines.push_back({"bf", c.isRight, c.altAnim, ""});
    }
    box.StartDialogue(lines);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // Checks the mapping by itself, apart from whether the animator follows it.
        EXPECT_STREQ(DialogueBox::SideState({"bf", c.isRight, c.altAnim, ""}), c.state);
        Frames(1);
        EXPECT_TRUE(box.animator->IsInState(c.state));
        // An empty line is typed at once, so every press advances.
        Press(13);
    }
    // The fourth press found no line left, so it closed the dialogue.
    EXPECT_FALSE(box.inDialogue);
}

TEST_F(DialogueBoxTest, TheFirstLineCannotBeSkippedButLaterLinesCan) {
    DialogueBox &box = MakeBox();
    box.StartDialogue({{"bf", false, false, "abcdef"},
                       {"bf", true, false, "ghijkl"},
                       {"bf", false, false, "mnopqr"}});
    // Six characters need 18 frames and these two presses take four, so both land while the first
    // line is being typed. The queue holds the lines not yet shown: three less the current one.
    Press(13);
    Press('z');
    EXPECT_EQ(box.sentencesQueue.size(), 2u) << "the first line was skipped";
    // Brings the total to 24 frames, past the 18 that the line needs.
    Frames(20);
    ASSERT_TRUE(box.hasTextBeenWritten);
    Press('z');
    EXPECT_EQ(box.sentencesQueue.size(), 1u);
    EXPECT_LT(box.textObj->text.size(), 3u); // the second line has only begun
    Press(13);                               // mid-line: advances at once
    EXPECT_EQ(box.sentencesQueue.size(), 0u);
    EXPECT_NE(box.textObj->text.find('m'), std::string::npos);
    // The queue is empty, so this press ends the dialogue although the third line is still being
    // typed.
    Press(13);
    EXPECT_FALSE(box.inDialogue);
    Press(13); // closed: nothing happens
    EXPECT_FALSE(box.inDialogue);
    EXPECT_TRUE(box.gameObject().activeSelf()); // test mode: the box stays
}

TEST_F(DialogueBoxTest, APadsAButtonATapAndAClickAdvanceToo) {
    DialogueBox &box = MakeBox();
    box.StartDialogue({{"bf", false, false, ""},
                       {"bf", false, false, ""},
                       {"bf", false, false, ""},
                       {"bf", false, false, ""}});
    // Three lines wait in the queue now. Each device below must take exactly one, so a release
    // that also advanced would show up as a count too low.
    Frames(1);
    const auto pad = [](bool down) {
        Engine::Input::QueuePadButton(0, Engine::GamepadButton::South, down,
                                      Engine::Input::clockNanoseconds());
    };
    pad(true);
    Frames(1);
    pad(false);
    Frames(1);
    EXPECT_EQ(box.sentencesQueue.size(), 2u);
    Engine::Input::QueueFinger(0, Engine::TouchPhase::Began, {640, 360});
    Frames(1);
    Engine::Input::QueueFinger(0, Engine::TouchPhase::Ended, {640, 360});
    Frames(1);
    EXPECT_EQ(box.sentencesQueue.size(), 1u);
    Engine::Input::QueueMouseButton(0, true, {640, 360});
    Frames(1);
    Engine::Input::QueueMouseButton(0, false, {640, 360});
    Frames(1);
    EXPECT_EQ(box.sentencesQueue.size(), 0u);
    // Keys that are neither Return nor Z do nothing.
    Press('x');
    Press(27);
    // The last line is empty and so already typed: had either key advanced, the dialogue would
    // have ended.
    EXPECT_TRUE(box.inDialogue);
}

TEST_F(DialogueBoxTest, FolderPortraitsByExtensionInAnyCaseBuiltInsWinAClash) {
    fs::create_directories(SongFolder() / "portraits");
    MbTest::WriteBytes(SongFolder() / "portraits" / "DAD.PNG", MbTest::SolidPng(30, 20));
    // Holds valid PNG data, so only its extension can keep it out.
    MbTest::WriteBytes(SongFolder() / "portraits" / "photo.jpg", MbTest::SolidPng(8, 8));
    // Ten pixels wide against 400 for the built-in portrait, so the width tells which of the two
    // won.
    MbTest::WriteBytes(SongFolder() / "portraits" / "bf.png", MbTest::SolidPng(10, 10));
    Engine::Log::Capture log;
    DialogueBox &box = MakeBox();
    ASSERT_EQ(box.portraitsDictionary.count("DAD"), 1u);
    EXPECT_EQ(box.portraitsDictionary.count("photo"), 0u);
    ASSERT_EQ(box.portraitsDictionary.count("bf"), 1u);
    EXPECT_EQ(box.portraitsDictionary.at("bf")->pixelWidth(), 400.0f) << "built-in bf replaced";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "bf.png"));

    box.StartDialogue({{"DAD", false, false, "x"}, {"nobody", true, false, "y"}});
    EXPECT_EQ(box.portrait->sprite, box.portraitsDictionary.at("DAD"));
    EXPECT_EQ(box.portrait->rectTransform()->sizeDelta.x, 30.0f);
    // The single character needs three frames; until then the first line ignores a press.
    Frames(5);
    Press(13);
    // An unknown speaker shows bf.
    EXPECT_EQ(box.portrait->sprite, box.portraitsDictionary.at("bf"));
}

TEST_F(DialogueBoxTest, TheThemeOfTheSongFolderPlaysWhileTheDialogueIsOpen) {
    fs::copy_file(fs::path(MB_BINARY_DIR) / "assets" / "songs" / "Tutorame" / "dialogueTheme.ogg",
                  SongFolder() / "dialogueTheme.ogg");
    DialogueBox &box = MakeBox();
    box.StartDialogue({{"bf", false, false, "a long enough line to wait for the theme"}});
    // The clip object appears some frames after the box is built. The limit keeps a theme that
    // never arrives from hanging the test.
    for (int i = 0; i < 600 && !box.bgSong; ++i) {
        Frames(1);
    }
    ASSERT_TRUE(box.bgSong);
    // Waits in real time, since manual-clock frames can pass faster than the decoding. The box
    // then needs further frames to notice the clip and give it to the source.
    box.bgSong->WaitUntilLoaded();
    for (int i = 0; i < 30 && box.song->clip != box.bgSong; ++i) {
        Frames(1);
    }
    // Still loading when the first line showed, it arrives and plays.
    EXPECT_EQ(box.song->clip, box.bgSong);
    Frames(2);
    EXPECT_TRUE(box.song->isPlaying());
    // Called directly, with no frame before the check: the theme must stop inside the call.
    box.EndDialogue();
    EXPECT_FALSE(box.song->isPlaying());
}

TEST_F(DialogueBoxTest, AThemeThatDoesNotDecodeIsNeverGivenToTheSource) {
    // Starts with the Ogg signature, but the rest is no stream, so the failure comes from decoding
    // and not from a missing file.
    MbTest::WriteText(SongFolder() / "dialogueTheme.ogg", "OggS but not really a stream");
    DialogueBox &box = MakeBox();
    for (int i = 0;
         i < 600 && !(box.bgSong && box.bgSong->loadState() == Engine::AudioDataLoadState::Failed);
         ++i) {
        Frames(1);
    }
    // Gives the box time to act on the failed clip, so that a wrong assignment would be seen.
    Frames(10);
    EXPECT_EQ(box.song->clip, nullptr);
}

TEST_F(DialogueBoxTest, OutsideTestModeTheEndOfTheDialogueDeactivatesTheBox) {
    DialogueBox &box = MakeBox(false);
    box.StartDialogue({{"bf", false, false, ""}});
    Press(13);
    // The dialogue ends with the press, but the object is deactivated only later, through the
    // closing animation.
    EXPECT_FALSE(box.inDialogue);
    Frames(30); // the closing animation calls PlaySong
    EXPECT_FALSE(box.gameObject().activeSelf());
}

TEST_F(DialogueBoxTest, ASongNameThatLeavesItsFolderReadsNothing) {
    // The parent step would lead out of the songs folder, and the answer is an empty string, not a
    // cleaned-up path.
    GlobalDataRudiv::songNameToLoad = "../Song";
    EXPECT_EQ(DialogueBox::SelectedSongFolder(), "");
    GlobalDataRudiv::songNameToLoad = "Song";
    EXPECT_EQ(DialogueBox::SelectedSongFolder(), SongFolder().string());
    // A relative song path is resolved against the assets folder, unlike the absolute one from
    // SetUp, which is used as it is. TearDown restores both globals.
    GlobalDataRudiv::songPath = "songs/";
    EXPECT_EQ(DialogueBox::SelectedSongFolder(),
              (fs::path(MB_BINARY_DIR) / "assets" / "songs" / "Song").string());
}

} // namespace
} // namespace Marrowbeat
