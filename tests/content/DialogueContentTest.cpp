// The dialogues and the cutscene the content ships: readable, with portraits of both singers
// and a theme, and a cutscene of the promised size, length and sound.
#include "content/ContentAssets.h"

#include "engine/audio/AudioClip.h"
#include "engine/platform/VideoDecoder.h"
#include "formats/DialogueThing.h"
#include "formats/JsonDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace MbContentTest;

namespace {

namespace fs = std::filesystem;

// The opponent is the file name, without extension, of a portrait that must lie in the song's own
// folder.
struct DialogueSong {
    const char *title;
    const char *opponent;
};

TEST(DialogueContent, TheFirstSongsOfTwoWeeksOpenWithADialogue) {
    const DialogueSong songs[] = {{"Tutorame", "dad"}, {"Marrowlane", "marrow"}};
    const auto weeks = LoadWeeks();
    // Holds week indices, so the final size of 2 is reached only if each song opens a week and the
    // two weeks differ.
    std::set<int> weeksWithDialogue;
    for (const DialogueSong &song : songs) {
        SCOPED_TRACE(song.title);
        const fs::path folder = AssetsDir() / "songs" / song.title;
        const auto dialogue = Marrowbeat::DialogueThing::Load((folder / "dialogue.json").string());
        ASSERT_GE(dialogue.dialogues.size(), 2u);
        bool left = false, right = false;
        for (const auto &line : dialogue.dialogues) {
            // A speaker's portrait may come from the shared folder or from the song's own; either
            // one is enough.
            const bool builtIn = fs::exists(AssetsDir() / "portraits" / (line.character + ".png"));
            const bool own = fs::exists(folder / "portraits" / (line.character + ".png"));
            EXPECT_TRUE(builtIn || own) << line.character << " has no portrait";
            EXPECT_FALSE(line.sentece.empty());
            (line.isRight ? right : left) = true;
        }
        EXPECT_TRUE(left && right) << "both singers speak";
        // Stricter than the check per line: the shared folder does not satisfy this one.
        EXPECT_TRUE(fs::exists(folder / "portraits" / (std::string(song.opponent) + ".png")));
        const auto theme = Engine::AudioClip::LoadNow((folder / "dialogueTheme.ogg").string());
        EXPECT_TRUE(theme->isLoaded()) << theme->error();
        EXPECT_GT(theme->length(), 8.0f);
        for (const auto &w : weeks) {
            // The emptiness test must come first, because front() on an empty vector is undefined.
            if (!w.songs.empty() && w.songs.front() == song.title) {
                weeksWithDialogue.insert(w.index);
            }
        }
    }
    EXPECT_EQ(weeksWithDialogue.size(), 2u);
}

TEST(DialogueContent, WeekZeroOpensWithAFourSecondCutsceneWithSound) {
    const auto stage =
        Marrowbeat::JsonDocument::Load((AssetsDir() / "stages/weekTutorial/stage.json").string());
    ASSERT_EQ(stage.root()["cutVideo"][std::size_t{0}].AsString(), "songs/Tutorame/cutscene.mp4");
    EXPECT_EQ(stage.root()["cutVideo"][std::size_t{1}].AsString(), "");
    const std::string path = (AssetsDir() / "songs/Tutorame/cutscene.mp4").string();
    Engine::Platform::VideoDecoder decoder;
    std::string error;
    // Everything below reads from the opened decoder, so a failure to open ends the test here.
    ASSERT_TRUE(decoder.Open(path, error)) << error;
    EXPECT_EQ(decoder.info().width, 1280);
    EXPECT_EQ(decoder.info().height, 720);
    EXPECT_TRUE(decoder.info().hasAudio);
    Engine::Platform::VideoPicture picture;
    int pictures = 0;
    double end = 0;
    // The loop stops on any result other than a picture, be it the end of the video or a failure.
    // The error text checked afterwards tells the two apart.
    while (decoder.NextPicture(picture, error) == Engine::Platform::VideoDecoder::Result::Picture) {
        ++pictures;
        // Adding the duration gives the moment the last picture leaves the screen. With 96
        // pictures in 4 seconds each lasts 1/24 s, so the last begins at about 3.958 s and ends at
        // 4.0 s.
        end = picture.time + picture.duration;
    }
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(pictures, 96);
    EXPECT_NEAR(end, 4.0, 1e-6);
    std::vector<float> sound;
    ASSERT_TRUE(Engine::Platform::VideoDecoder::DecodeAudio(path, sound, error)) << error;
    // The count covers both channels at 48000 samples a second, so 4 seconds are 384000 values:
    // 384000 / 2 / 48000 = 4.0.
    EXPECT_NEAR(static_cast<double>(sound.size()) / 2 / 48000, 4.0, 0.05);
    // The largest absolute sample. A silent track leaves it at 0 and fails the lower bound.
    float peak = 0;
    for (float s : sound) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
}

} // namespace
