// The game's sound through a real sound server (PulseAudio with a null sink, started by the
// test): the latency the game counts with is the one the server reports; each click of a
// clip is heard, in the sink's own recording, when the engine's heard clock says it is; a
// server that dies mid-song is said once in the log and the music goes on on the frame
// clock, without a stalled frame.
#include "common/SoundServer.h"
#include "MixerFixture.h"
#include "engine/audio/AudioClock.h"
#include "engine/audio/AudioMixer.h"
#include "engine/log/Log.h"
#include "engine/platform/AudioDevice.h"
#include "engine/time/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Engine::AudioBackend;
using Engine::AudioSystem;
using Engine::Clock;

constexpr int kRate = Engine::AudioMixer::kSampleRate;
constexpr int64_t kFirstClick = kRate / 2;     // 0.5 s
constexpr int64_t kClickEvery = kRate * 2 / 5; // 400 ms

// Silence with a 2 ms click (a 3 kHz tone burst) every 400 ms from 0.5 s on.
std::shared_ptr<Engine::AudioClip> Clicks(double seconds, int &count) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> samples(frames * 2, 0.0f);
    count = 0;
    for (int64_t at = kFirstClick; at + kRate / 500 < static_cast<int64_t>(frames);
         at += kClickEvery, ++count) {
        for (int64_t i = 0; i < kRate / 500; ++i) {
            const float v = 0.8f * static_cast<float>(std::sin(2.0 * M_PI * 3000.0 * i / kRate));
            samples[static_cast<size_t>(at + i) * 2] = v;
            samples[static_cast<size_t>(at + i) * 2 + 1] = v;
        }
    }
    return Engine::AudioClip::Create("clicks", std::move(samples));
}

// Where each click starts in a recording: the first loud sample after 100 ms of quiet.
std::vector<double> Onsets(const std::vector<float> &recording) {
    std::vector<double> onsets;
    int64_t quiet = kRate;
    for (size_t i = 0; i < recording.size(); ++i) {
        if (std::fabs(recording[i]) > 0.2f) {
            if (quiet >= kRate / 10)
                onsets.push_back(static_cast<double>(i) / kRate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

class SoundServerTest : public MbTest::MixerFixture {
protected:
    void SetUp() override {
        if (!MbTest::SoundServer::Installed())
            GTEST_SKIP() << "pulseaudio or parec is not installed (scripts/install-deps.sh "
                            "installs both)";
        MixerFixture::SetUp();
        server_ = std::make_unique<MbTest::SoundServer>();
        ASSERT_TRUE(server_->ok()) << server_->error();
        const char *driver = std::getenv("SDL_AUDIODRIVER");
        oldDriver_ = driver != nullptr ? driver : "";
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        // The real clock, as in a window, and the sound card's backend.
        Clock::UseRealSource();
        Clock::Reset();
        AudioSystem::Init(AudioBackend::Device);
        ASSERT_EQ(AudioSystem::backend(), AudioBackend::Device) << "no device on the server";
    }
    void TearDown() override {
        if (!server_)
            return;
        AudioSystem::Init(AudioBackend::Manual);
        Clock::UseManualSource();
        Clock::Reset();
        ::setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        server_.reset();
        MixerFixture::TearDown();
    }
    // One frame of the audio's frame steps; returns how long it took (ms).
    static double Frame() {
        const auto start = std::chrono::steady_clock::now();
        AudioSystem::BeginFrame();
        AudioSystem::EndFrame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // Real time passes between frames: this test is about a sound server's own clock.
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Frames until the server has told the device its latency (a few seconds at most: the
    // null sink takes two seconds of sound at the start); false if it never did.
    static bool SettleLatency() {
        for (int64_t until = Clock::Ticks() + Clock::Frequency() * 8; Clock::Ticks() < until;
             Wait(4)) {
            Frame();
            if (Engine::Platform::AudioDevice::latency().fromServer &&
                AudioSystem::deviceClock().latencyFrames() ==
                    Engine::Platform::AudioDevice::latency().frames)
                return true;
        }
        return false;
    }

    std::unique_ptr<MbTest::SoundServer> server_;
    std::string oldDriver_;
};

// Seconds of clicks: 12 by default; MB_SOUND_SERVER_SECONDS=300 measures a whole song.
double TestSeconds() {
    const char *v = std::getenv("MB_SOUND_SERVER_SECONDS");
    const double seconds = v != nullptr ? std::atof(v) : 0.0;
    return seconds >= 5.0 ? seconds : 12.0;
}

// The slope of y over x, least squares.
double Slope(const std::vector<std::pair<double, double>> &xy) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : xy) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const auto n = static_cast<double>(xy.size());
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// How the clicks of one run were heard against the heard clock's moments for them.
struct ClickFit {
    std::string fault; // empty when every click lies on the line
    double drift = 0;  // the offset's slope: the server's clock against ours
    double low = 0, high = 0;
    int worst = -1; // the click farthest off the line
};

// The moment (s) the heard clock passes each click, against its moment in the recording.
// The recording starts at its own moment, and is in the server's samples, whose clock runs
// a little off ours (as a sound card's crystal does): the offset may grow evenly, by a
// clock's error at most (0.1 %). A calibration takes the rest. What counts is that every
// click then lies where the line says, within 2 ms.
ClickFit FitClicks(const std::vector<std::pair<int64_t, double>> &heard,
                   const std::vector<float> &recording, int clicks, double frequency) {
    ClickFit fit;
    const std::vector<double> onsets = Onsets(recording);
    if (static_cast<int>(onsets.size()) != clicks) {
        fit.fault =
            "heard " + std::to_string(onsets.size()) + " clicks of " + std::to_string(clicks);
        return fit;
    }
    std::vector<std::pair<double, double>> offsets;
    for (int k = 0; k < clicks; ++k) {
        const double sample = static_cast<double>(kFirstClick + k * kClickEvery);
        auto after = std::find_if(heard.begin(), heard.end(),
                                  [&](const auto &h) { return h.second >= sample; });
        if (after == heard.end() || after == heard.begin()) {
            fit.fault = "the heard clock never passed click " + std::to_string(k);
            return fit;
        }
        const auto before = after - 1;
        const double f = (sample - before->second) / (after->second - before->second);
        const double at = (static_cast<double>(before->first) +
                           f * static_cast<double>(after->first - before->first)) /
                          frequency;
        offsets.emplace_back(at, onsets[static_cast<size_t>(k)] - at);
    }
    fit.drift = Slope(offsets);
    double mx = 0, my = 0;
    for (const auto &[x, y] : offsets) {
        mx += x / static_cast<double>(offsets.size());
        my += y / static_cast<double>(offsets.size());
    }
    double worstOff = 0;
    for (size_t k = 0; k < offsets.size(); ++k) {
        const double off = offsets[k].second - (my + fit.drift * (offsets[k].first - mx));
        fit.low = std::min(fit.low, off);
        fit.high = std::max(fit.high, off);
        if (std::fabs(off) > worstOff) {
            worstOff = std::fabs(off);
            fit.worst = static_cast<int>(k);
        }
    }
    char text[160];
    if (std::fabs(fit.drift) >= 0.001) {
        std::snprintf(text, sizeof text, "the heard clock drifts %+.0f ppm off the server's",
                      fit.drift * 1e6);
        fit.fault = text;
    } else if (worstOff > 0.002) {
        std::snprintf(text, sizeof text, "click %d is %.2f ms off the line (at most 2 ms)",
                      fit.worst, worstOff * 1000.0);
        fit.fault = text;
    }
    return fit;
}

TEST_F(SoundServerTest, EachClickIsHeardWhenTheHeardClockSaysSo) {
    int clicks = 0;
    const double seconds = TestSeconds();
    const auto frequency = static_cast<double>(Clock::Frequency());
    double rate = 0;
    ClickFit fit;
    bool kept = false; // a run in which the server kept time
    // A machine so busy that the server or the sound thread is starved plays late (the
    // server fills the gap with silence): nothing a clock can know. Such a run is tried
    // again, three times at most: a run the server took too little of, and a run with a
    // click off the line, which a moment's starving gives too. A fault of the clock's own
    // is in every run.
    for (int attempt = 0; attempt < 4; ++attempt) {
        Engine::AudioSource &source = NewSource(Clicks(seconds + 0.5, clicks));
        ASSERT_TRUE(server_->Record());
        // The device runs from start-up in the game; the song starts once it has settled
        // (the server has told its latency, and the clock has had a second to take it in).
        ASSERT_TRUE(SettleLatency()) << "the server never told its latency";
        for (int64_t until = Clock::Ticks() + Clock::Frequency(); Clock::Ticks() < until; Wait(4))
            Frame();
        source.Play();
        // Frames every 4 ms or so; each notes where the heard clock stands, and how much
        // the server has taken so far.
        std::vector<std::pair<int64_t, double>> heard;
        std::vector<std::pair<double, double>> taken;
        const int64_t end = Clock::Ticks() + static_cast<int64_t>((seconds + 1.0) * frequency);
        while (Clock::Ticks() < end) {
            Frame();
            const int64_t now = Clock::Ticks();
            heard.emplace_back(now, source.HeardSamplesAt(now));
            taken.emplace_back(static_cast<double>(now) / frequency,
                               static_cast<double>(AudioSystem::framesMixed()));
            Wait(4);
        }
        const std::vector<float> recording = server_->StopRecording();
        source.Stop();
        rate = Slope(taken);
        if (std::fabs(rate - kRate) >= kRate * 0.0008) {
            std::printf("the server took only %.0f samples a second: starved, trying again\n",
                        rate);
            continue;
        }
        kept = true;
        fit = FitClicks(heard, recording, clicks, frequency);
        if (fit.fault.empty())
            break;
        std::printf("%s: trying again\n", fit.fault.c_str());
    }
    if (!kept)
        GTEST_SKIP() << "the machine is too busy for the sound server to keep time (it took "
                     << rate << " samples a second)";
    EXPECT_EQ(fit.fault, "") << "in every run the server kept time in";
    std::printf("%d clicks over %.0f s; the server takes %.2f samples a second of ours; heard "
                "clock against the recording: its clock %+.0f ppm off ours, each click within "
                "%+.2f .. %+.2f ms\n",
                clicks, seconds, rate, fit.drift * 1e6, fit.low * 1000.0, fit.high * 1000.0);
}

TEST_F(SoundServerTest, TheLatencyTheGameCountsWithIsTheServersOwn) {
    Engine::Log::Capture log;
    ASSERT_TRUE(SettleLatency()) << "the server never told its latency";
    const double bufferMs = AudioSystem::outputInfo().bufferSeconds() * 1000.0;
    const double gameMs =
        static_cast<double>(AudioSystem::deviceClock().latencyFrames()) * 1000.0 / kRate;
    // The server's own figures, asked by another client: what it holds at a random moment
    // of a buffer's period, while the game counts from the moment a block is pulled (the
    // block included), so the game's figure is up to one buffer above the server's.
    std::vector<double> reported;
    for (int i = 0; i < 9; ++i, Wait(15)) {
        Frame();
        if (auto ms = server_->ReportedLatencyMs())
            reported.push_back(*ms);
    }
    ASSERT_GE(reported.size(), 5u) << "pactl did not list the game's stream";
    std::sort(reported.begin(), reported.end());
    const double serverMs = reported[reported.size() / 2];
    EXPECT_GE(gameMs, serverMs - 2.0) << "server " << serverMs << " ms";
    EXPECT_LE(gameMs, serverMs + bufferMs + 2.0) << "server " << serverMs << " ms";
    size_t said = 0;
    for (const Engine::LogLine &line : log.lines())
        said += line.message.find("Audio latency from the sound server") != std::string::npos;
    EXPECT_EQ(said, 1u);
    std::printf("the game counts %.2f ms from a pull to the ear; the server reports %.2f ms "
                "(median of %zu, %.2f .. %.2f); two buffers would be %.2f ms\n",
                gameMs, serverMs, reported.size(), reported.front(), reported.back(),
                2.0 * bufferMs);
}

TEST_F(SoundServerTest, AServerThatDiesIsSaidOnceAndTheMusicGoesOnOnTheFrameClock) {
    int clicks = 0;
    Engine::AudioSource &source = NewSource(Clicks(10.0, clicks));
    source.Play();
    const int64_t second = Clock::Frequency();
    for (int64_t until = Clock::Ticks() + second; Clock::Ticks() < until; Wait(5))
        Frame();
    ASSERT_TRUE(source.isPlaying());
    Engine::Log::Capture log;
    server_->Kill();
    double longest = 0;
    const double before = source.HeardSamplesAt(Clock::Ticks());
    const int64_t killed = Clock::Ticks();
    for (int64_t until = killed + second; Clock::Ticks() < until; Wait(5))
        longest = std::max(longest, Frame());
    const int64_t now = Clock::Ticks();
    EXPECT_EQ(AudioSystem::backend(), AudioBackend::Manual);
    EXPECT_TRUE(source.isPlaying());
    // The music went on for the second that passed, on the frame clock.
    const double moved = source.HeardSamplesAt(now) - before;
    EXPECT_NEAR(moved / kRate, static_cast<double>(now - killed) / second, 0.1);
    EXPECT_LT(longest, 500.0) << "a frame waited for the dead server";
    size_t said = 0;
    for (const Engine::LogLine &line : log.lines())
        said += line.message.find("sound server went away") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1u);
}

} // namespace
