// The platform layer on its own: this program links engine_platform and nothing else of ours.
#include "engine/platform/AudioDevice.h"
#include "engine/platform/Image.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformClock.h"
#include "engine/platform/PlatformLog.h"
#include "engine/platform/RenderDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace Engine::Platform;

namespace {

// Drives the log sink, clock, render device, image codec, event queue and audio device directly,
// with SDL as the only other party. The device and the video system are shared by the whole
// program, so fixtures take them down after each test and the next one starts without them. The
// log sink is a plain function that can't carry state of its own, so the lines it receives are
// kept in a static list, which a test clears before use.
std::vector<std::pair<Severity, std::string>> &Lines() {
    static std::vector<std::pair<Severity, std::string>> lines;
    return lines;
}

void Collect(Severity severity, std::string_view message) {
    // The view is copied into a string because its text need not outlive the call.
    Lines().emplace_back(severity, std::string(message));
}

TEST(PlatformLog, LinesGoToTheInstalledSink) {
    Lines().clear();
    SetLogSink(&Collect);
    Report(Severity::Warning, "pad would not open");
    // Null removes the sink, so the second report must not reach the list and one line remains.
    SetLogSink(nullptr);
    Report(Severity::Info, "to standard error");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].first, Severity::Warning);
    EXPECT_EQ(Lines()[0].second, "pad would not open");
}

TEST(PlatformClock, NanosecondsRunForward) {
    const int64_t a = NowNanoseconds();
    const int64_t b = NowNanoseconds();
    EXPECT_GT(a, 0);
    // Two calls may fall on the same tick, so equal values are allowed.
    EXPECT_GE(b, a);
    const int64_t f = PerformanceFrequency();
    // The count is built from the machine's own frequency, so 3.5 seconds are expected whatever
    // the counter's rate.
    EXPECT_EQ(CounterToNanoseconds(f * 3 + f / 2), 3'500'000'000);
}

class RenderDeviceTest : public ::testing::Test {
protected:
    void TearDown() override { RenderDevice::Detach(); }
};

TEST_F(RenderDeviceTest, TexturesAreUploadedDrawnAndDroppedById) {
    ASSERT_TRUE(RenderDevice::EnsureRenderer(16, 8));
    std::vector<uint8_t> red(4 * 4 * 4, 0);
    // Four bytes per pixel: only the first and the last are set, which makes opaque red.
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    std::string error;
    const TextureId id = RenderDevice::CreateTexture(4, 4, red.data(), error);
    ASSERT_NE(id, kNoTexture) << error;
    EXPECT_TRUE(RenderDevice::HasTexture(id));
    RenderDevice::Clear(DrawColor{0, 0, 0, 255});
    // The 4 x 4 source is stretched to 8 x 8 at x = 8, covering columns 8 to 15. Of the points
    // read below, (12, 4) lies inside and (3, 4) outside.
    ASSERT_TRUE(RenderDevice::DrawRectangle(id, {0, 0, 4, 4}, {8, 0, 8, 8}, false, false, {}));
    int w = 0, h = 0;
    std::vector<uint8_t> frame;
    ASSERT_TRUE(RenderDevice::ReadPixels(w, h, frame, error)) << error;
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 8);
    // Returns the red byte only: (12, 4) is at (4 * 16 + 12) * 4 = 304. The frame is captured by
    // reference, so the same helper reads the later frame as well.
    auto at = [&](int x, int y) { return frame[(static_cast<size_t>(y) * 16 + x) * 4]; };
    EXPECT_EQ(at(12, 4), 255) << "drawn on the right half";
    EXPECT_EQ(at(3, 4), 0) << "the left half stays clear";

    // New pixels under the same id.
    std::vector<uint8_t> black(red.size(), 0);
    // Alpha must be 255: nothing is cleared before the next draw, so the black has to cover the
    // red.
    for (size_t i = 3; i < black.size(); i += 4)
        black[i] = 255;
    EXPECT_TRUE(RenderDevice::UpdateTexture(id, black.data()));
    ASSERT_TRUE(RenderDevice::DrawRectangle(id, {0, 0, 4, 4}, {8, 0, 8, 8}, false, false, {}));
    ASSERT_TRUE(RenderDevice::ReadPixels(w, h, frame, error));
    EXPECT_EQ(at(12, 4), 0);

    // A new renderer knows none of the old ids, and ids are not reused.
    const unsigned before = RenderDevice::generation();
    RenderDevice::Detach();
    EXPECT_NE(RenderDevice::generation(), before);
    EXPECT_FALSE(RenderDevice::HasTexture(id));
    EXPECT_EQ(RenderDevice::textureCount(), 0u);
    ASSERT_TRUE(RenderDevice::EnsureRenderer(16, 8));
    EXPECT_FALSE(RenderDevice::DrawRectangle(id, {0, 0, 4, 4}, {0, 0, 4, 4}, false, false, {}));
    const TextureId again = RenderDevice::CreateTexture(4, 4, red.data(), error);
    // The texture count was back at zero, yet the number differs, so an id kept from the old
    // renderer can't draw a newer texture by accident.
    EXPECT_NE(again, id);
    RenderDevice::DestroyTexture(again);
    RenderDevice::DestroyTexture(again); // unknown now: ignored
    EXPECT_FALSE(RenderDevice::HasTexture(again));
}

TEST_F(RenderDeviceTest, RefusalsComeBackAsErrors) {
    std::string error;
    EXPECT_EQ(RenderDevice::CreateTexture(4, 4, nullptr, error), kNoTexture) << "no renderer yet";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(RenderDevice::EnsureRenderer(0, 0));
    ASSERT_TRUE(RenderDevice::EnsureRenderer(8, 8));
    // Emptied so that the next check sees a new message and not the one from the first refusal.
    error.clear();
    EXPECT_EQ(RenderDevice::CreateTexture(0, 4, nullptr, error), kNoTexture);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(RenderDevice::UpdateTexture(kNoTexture, nullptr));
}

TEST(PlatformImage, DecodesWhatItWrote) {
    const std::string path = ::testing::TempDir() + "/platform-image.png";
    // The second pixel is half transparent, so equality also proves that its colour isn't
    // multiplied by alpha on the way.
    std::vector<uint8_t> px = {10, 20, 30, 255, 40, 50, 60, 128};
    std::string error;
    ASSERT_TRUE(WritePng(path, 2, 1, px, error)) << error;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(4096);
    // Cut to the number of bytes read, so that the decoder gets the file's true length.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    ImagePixels out;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), out, error)) << error;
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 1);
    EXPECT_EQ(out.rgba, px);
    // Ten bytes hold the eight of the PNG signature but not a whole header, so the format is
    // recognisable and the image still has to fail.
    EXPECT_FALSE(DecodeImage(bytes.data(), 10, out, error)) << "cut short";
    EXPECT_FALSE(DecodeImage(nullptr, 0, out, error));
}

class PlatformEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoConfig config;
        config.headless = true;
        config.canvasWidth = 320;
        config.canvasHeight = 180;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running without video.
        ASSERT_TRUE(InitVideo(config, error)) << error;
    }
    void TearDown() override { ShutdownVideo(); }
};

TEST_F(PlatformEventsTest, SystemEventsBecomePlainStampedEvents) {
    int width = 0, height = 0;
    WindowSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    std::vector<Event> drained;
    // Takes out whatever the start itself queued, so that the count further down is exact.
    PollEvents(drained);

    const int64_t before = NowNanoseconds();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LEFT;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same struct can be changed and pushed again.
    e.key.repeat = 1; // auto-repeat: left out
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYUP;
    // An upper-case letter, while SDL's own codes for letters are lower case: both must arrive as
    // the same key.
    e.key.keysym.sym = 'Q';
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_FINGERDOWN;
    // SDL's finger ids can be any number; the layer is expected to hand out small indexes instead.
    e.tfinger.fingerId = 123456789;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    SDL_PushEvent(&e);
    // Only the type changes, so the release belongs to the same finger.
    e.type = SDL_FINGERUP;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);

    std::vector<Event> events;
    PollEvents(events);
    const int64_t after = NowNanoseconds();
    // Seven events were pushed, and the auto-repeat is the one left out.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, EventType::Key);
    EXPECT_EQ(events[0].code, KeyCode::LeftArrow);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[1].type, EventType::Key);
    EXPECT_EQ(events[1].code, KeyCode::Q) << "letters are their lower-case codes";
    EXPECT_FALSE(events[1].down);
    EXPECT_EQ(events[2].type, EventType::Finger);
    EXPECT_EQ(events[2].code, 0) << "the first finger is finger 0";
    EXPECT_EQ(events[2].phase, FingerPhase::Down);
    EXPECT_FLOAT_EQ(events[2].x, 0.25f);
    EXPECT_EQ(events[3].phase, FingerPhase::Up);
    EXPECT_EQ(events[4].type, EventType::Focus);
    EXPECT_FALSE(events[4].down);
    EXPECT_EQ(events[5].type, EventType::Quit);
    int64_t last = 0;
    for (const Event &ev : events) {
        // SDL queues in whole milliseconds, so a stamp may reach a millisecond back.
        EXPECT_GE(ev.timeNs, before - 1'000'000);
        EXPECT_LE(ev.timeNs, after);
        EXPECT_GE(ev.timeNs, last) << "stamps never run backwards";
        last = ev.timeNs;
    }
}

// Shared by the audio callback and the test, which can run on different threads; the mutex guards
// both counters.
struct Filled {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    int frames = 0;
};

void Fill(void *user, float *samples, int frames) {
    auto *f = static_cast<Filled *>(user);
    // Two channels, so the buffer holds twice as many samples as frames.
    for (int i = 0; i < frames * 2; ++i)
        samples[i] = 0.0f;
    std::lock_guard<std::mutex> lock(f->mutex);
    ++f->calls;
    f->frames = frames;
    f->changed.notify_all();
}

TEST(PlatformAudio, DeviceCallsTheFillFunctionAndReportsItsBuffer) {
    // Without a fill function the device must refuse to open, even with no place given for the
    // error.
    EXPECT_FALSE(AudioDevice::Open(AudioFormat{}, nullptr, nullptr, nullptr));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Must outlive the open device, since the callback writes to it through the user pointer.
    Filled filled;
    std::string error;
    AudioFormat format;
    format.bufferFrames = 256;
    ASSERT_TRUE(AudioDevice::Open(format, &Fill, &filled, &error)) << error;
    const AudioDeviceInfo info = AudioDevice::info();
    EXPECT_EQ(info.sampleRate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bufferFrames, 256);
    // 256 frames at 48000 per second last about 5.3 milliseconds.
    EXPECT_NEAR(info.bufferSeconds(), 256.0 / 48000.0, 1e-9);
    {
        // The condition is checked before waiting, so a callback that came earlier is not missed.
        // The block releases the lock before Close, which could otherwise wait for a callback that
        // is itself waiting for this mutex.
        std::unique_lock<std::mutex> lock(filled.mutex);
        EXPECT_TRUE(filled.changed.wait_for(lock, std::chrono::seconds(10),
                                            [&] { return filled.calls > 0; }));
        EXPECT_EQ(filled.frames, 256);
    }
    AudioDevice::Close();
    EXPECT_FALSE(AudioDevice::isOpen());
    // Closing also resets the reported buffer to zero.
    EXPECT_EQ(AudioDevice::info().bufferFrames, 0);
}

} // namespace
