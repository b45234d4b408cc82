// The video player on the manual clock: pictures at the clip's own times, its sound, its end,
// and clips that cannot play.
#include "engine/video/VideoPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/video/VideoClip.h"

#include "common/EngineFixture.h"

#include "VideoEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Picture i is a solid colour whose red is 20 * i.
void WriteCountingVideo(const fs::path &path, int pictures, int fps) {
    // The arguments are width, height, pictures per second and sound samples per second. The
    // buffer below holds 64 * 48 * 4 = 12288 bytes with no gaps between rows, so AddPicture is
    // told 64 * 4 bytes per row.
    Marrowbeat::Content::VideoEncoder video(path, 64, 48, fps, 48000);
    std::vector<std::uint8_t> rgba(64 * 48 * 4);
    for (int i = 0; i < pictures; ++i) {
        for (std::size_t p = 0; p < rgba.size(); p += 4) {
            // The cast keeps eight bits, so reds differ up to picture 12 (240), while picture 13
            // would wrap from 260 to 4. The 30-picture clip does wrap, but its test never looks at
            // colours.
            rgba[p] = static_cast<std::uint8_t>(20 * i);
            rgba[p + 1] = 128;
            rgba[p + 2] = 128;
            rgba[p + 3] = 255;
        }
        video.AddPicture(rgba.data(), 64 * 4, false);
    }
    // Multiplying first keeps the whole-number division exact: 10 pictures at 10 a second give
    // 48000 samples for each of two interleaved channels, so sound and pictures last equally long.
    const int samples = 48000 * pictures / fps;
    std::vector<float> tone(static_cast<std::size_t>(samples) * 2);
    for (int i = 0; i < samples; ++i) {
        tone[static_cast<std::size_t>(i) * 2] = tone[static_cast<std::size_t>(i) * 2 + 1] =
            0.3f * static_cast<float>(std::sin(i * 0.06));
    }
    video.SetSound(tone);
    video.Finish();
}

// Each test writes a clip into the fixture's data folder, builds a player for it and moves the
// clock with Step. The end callback only counts, so a test can tell a missing end from one
// reported twice.
class VideoPlayerTest : public MbTest::EngineFixture {
protected:
    Engine::VideoPlayer &MakePlayer(const fs::path &file) {
        Engine::GameObject &go = Engine::CreateObject("Video");
        auto &player = go.AddComponent<Engine::VideoPlayer>();
        player.audioOutput = &go.AddComponent<Engine::AudioSource>();
        player.clip = Engine::VideoClip::FromFile(file.string());
        // The callback writes to the fixture through this, so every player made in one test shares
        // the same counter.
        player.loopPointReached = [this](Engine::VideoPlayer &) { ++ends; };
        return player;
    }
    fs::path Temp(const std::string &name) const { return fs::path(dataDir()) / name; }
    // Steps until the clip has reported its end (at most ten seconds of frames).
    bool StepUntilEnded() {
        // Stops at the first report. False means the limit ran out, so a clip that never ends
        // fails its test instead of hanging it.
        for (int i = 0; i < 600 && ends == 0; ++i) {
            Step();
        }
        return ends > 0;
    }
    int ends = 0;
};

TEST_F(VideoPlayerTest, ShowsEachPictureAtItsTimeAndEndsAtTheClipsEnd) {
    WriteCountingVideo(Temp("count.mp4"), 10, 10);
    Engine::VideoPlayer &player = MakePlayer(Temp("count.mp4"));
    player.Play();
    // This step brings up the first picture. The checks after it are ASSERTs because the loop uses
    // the texture without testing it again.
    Step(1);
    ASSERT_TRUE(player.isPlaying()) << player.error();
    ASSERT_TRUE(player.texture());
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        const double t = player.time();
        // At ten pictures a second a time of 0.35 gives floor(3.5) = 3. The small addition keeps a
        // time stored just under 0.3 from being floored to picture 2.
        const int due = static_cast<int>(std::floor(t * 10 + 1e-6));
        EXPECT_EQ(player.frame(), due);
        const Engine::Color c = player.texture()->GetPixel(10, 10);
        // Lossy compression shifts colours a little. Eight is less than half the step of 20
        // between pictures, so picture 3 passes from 52 to 68 and a neighbour at 40 or 80 fails.
        EXPECT_NEAR(c.r * 255.0f, 20.0f * static_cast<float>(due), 8.0f);
        // Checked before each step, so the end may come only in the last of the 60 steps.
        EXPECT_EQ(ends, 0);
        Step(1);
    }
    // One second after the first picture: the end.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.error().empty()) << player.error();
}

TEST_F(VideoPlayerTest, TheSoundOfTheClipPlaysFromTheFirstPicture) {
    WriteCountingVideo(Temp("sound.mp4"), 10, 10);
    Engine::VideoPlayer &player = MakePlayer(Temp("sound.mp4"));
    player.Play();
    Step(2);
    ASSERT_TRUE(player.audioOutput->clip);
    EXPECT_TRUE(player.audioOutput->isPlaying());
    // AAC adds a little padding at either end; the track itself is one second.
    EXPECT_NEAR(player.audioOutput->clip->length(), 1.0f, 0.05f);
    Step(30);
    // After 32 steps sound and picture may be 0.02 seconds apart, slightly more than one frame at
    // 60 a second.
    EXPECT_NEAR(player.audioOutput->time(), player.time(), 0.02);
    player.Stop();
    EXPECT_FALSE(player.audioOutput->isPlaying());
    // Sixty more steps would carry the one-second clip past its end if Stop left it running.
    Step(60);
    EXPECT_EQ(ends, 0) << "a stopped clip does not report its end";
}

TEST_F(VideoPlayerTest, AClipThatCannotPlayEndsAtOnceNamingTheFile) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before a
    // player opens it. The second name is never written, which covers a file that does not exist.
    std::ofstream(Temp("garbage.mp4"), std::ios::binary) << "no video in here, just words";
    for (const char *name : {"garbage.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        // Without the reset the second pass would start from the first clip's count and see 2.
        ends = 0;
        Engine::Log::Capture log;
        Engine::VideoPlayer &player = MakePlayer(Temp(name));
        player.Play();
        Step(1);
        // A failed clip still reports its end, exactly once, so code that waits for the callback
        // carries on.
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_FALSE(player.error().empty());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, Temp(name).string())) << name;
        EXPECT_FALSE(player.texture());
    }
}

TEST_F(VideoPlayerTest, AClipWithABrokenMiddleIsRefusedInAPlainSentence) {
    WriteCountingVideo(Temp("whole.mp4"), 30, 10);
    std::ifstream in(Temp("whole.mp4"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4000u);
    // Noise over the middle half, where the pictures' and the sound's packets lie.
    std::uint32_t noise = 12345;
    // In a file of 8000 bytes this overwrites 2000 to 5999 and leaves the first and last quarters
    // as encoded.
    for (std::size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; ++i) {
        // Unsigned arithmetic wraps by definition and the seed is fixed, so each run breaks the
        // file with the same noise. The top byte is used because the low bits of such a generator
        // repeat quickly.
        noise = noise * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(noise >> 24);
    }
    std::ofstream(Temp("broken.mp4"), std::ios::binary) << bytes;

    Engine::Log::Capture log;
    Engine::VideoPlayer &player = MakePlayer(Temp("broken.mp4"));
    player.Play();
    // Playback may get some way before it meets the noise, so no exact frame is expected. The
    // three-second clip fits well within the ten-second limit.
    ASSERT_TRUE(StepUntilEnded());
    ASSERT_FALSE(player.error().empty()) << "a broken clip is refused";
    const std::string &why = player.error();
    // Searching backwards from position 0 can match only there, so this asks whether the sentence
    // starts with "the ".
    EXPECT_EQ(why.rfind("the ", 0), 0u) << why;
    EXPECT_EQ(why.find("its "), std::string::npos) << why;
    EXPECT_EQ(why.find("sound the sound"), std::string::npos) << why;
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "cannot be played: " + why));
}

} // namespace
