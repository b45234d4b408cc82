// What a player feels: the game's frame loop in a real window (on a virtual X display of its
// own when none is set), key presses sent through XTEST from another connection at random
// moments of a frame, with and without a busy main thread. For each press: key to present
// (from the moment it was sent to the end of the present of the frame that shows it) and
// stamp error (the stamp the game judged it by, against the moment it was sent); for each
// mode the frame-time jitter. Figures beside the goals.
//   bench_FeelBench [--smoke] [--presses N] [--use-display] [--renderer auto|gpu|software]
// It starts a virtual display of its own (so that its presses never reach a desktop) unless
// --use-display asks for the one in DISPLAY. Exits 77 when there is no Xvfb to start.
#include "common/VirtualDisplay.h"
#include "engine/app/Application.h"
#include "engine/frame/FrameHooks.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformClock.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Engine::Platform::NowNanoseconds;

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::min(i == 0 ? 0 : i - 1, v.size() - 1)];
}

struct Mode {
    const char *name;
    bool vsync;
    int cap;
    // Milliseconds of work each frame's Update spins for, drawn at random in [min, max].
    double busyMinMs;
    double busyMaxMs;
};

// What the frame loop saw of the presses, and when each frame's present ended.
struct Observed {
    // Per press seen, in order: its stamp (platform nanoseconds) and its frame.
    std::vector<int64_t> stampNs;
    std::vector<long long> frame;
    // Per frame (Time::frameCount): the end of its present, platform nanoseconds.
    std::vector<std::pair<long long, int64_t>> presented;
    // Engine clock nanoseconds to platform nanoseconds.
    int64_t clockToPlatform = 0;
    double busyMinMs = 0;
    double busyMaxMs = 0;
    std::mt19937 rng{7};
};

Observed &Seen() {
    static Observed o;
    return o;
}

constexpr int kProbeKey = 'j';

// Turns the probe square on each press, and keeps the main thread busy when asked.
class Probe final : public Engine::Component {
public:
    Engine::SpriteRenderer *square = nullptr;
    void Update() override {
        Observed &o = Seen();
        for (const Engine::KeyEvent &e : Engine::Input::GetKeyEvents()) {
            if (e.code == kProbeKey && e.down) {
                o.stampNs.push_back(e.timeNs + o.clockToPlatform);
                o.frame.push_back(Engine::Time::frameCount);
                lit_ = !lit_;
            }
        }
        if (square != nullptr)
            square->color = lit_ ? Engine::Color::white() : Engine::Color(0.2f, 0.2f, 0.2f, 1.0f);
        if (o.busyMaxMs > 0) {
            std::uniform_real_distribution<double> ms(o.busyMinMs, o.busyMaxMs);
            const int64_t until = NowNanoseconds() + static_cast<int64_t>(ms(o.rng) * 1e6);
            while (NowNanoseconds() < until) {
            }
        }
    }

private:
    bool lit_ = false;
};

// Moving sprites, so that every frame is drawn.
class Drift final : public Engine::Component {
public:
    float phase = 0;
    void Update() override {
        phase += Engine::Time::deltaTime;
        auto &p = transform().localPosition;
        p.x = 5.0f * std::sin(phase * 0.7f + static_cast<float>(p.y));
    }
};

std::shared_ptr<Engine::Texture> Sheet() {
    std::vector<uint8_t> px(128 * 128 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(i * 7);
        px[i + 1] = static_cast<uint8_t>(i / 3);
        px[i + 2] = 160;
        px[i + 3] = (i / 4) % 7 == 0 ? 0 : 255;
    }
    return Engine::Texture::Create(128, 128, std::move(px), "sheet");
}

void BuildScene() {
    Engine::CreateObject("camera").AddComponent<Engine::Camera>();
    auto sprite = Engine::Sprite::FromTexture(Sheet());
    for (int i = 0; i < 120; ++i) {
        auto &go = Engine::CreateObject("s");
        go.transform().localPosition = {0.0f, -3.2f + 6.4f * static_cast<float>(i) / 120.0f, 0.0f};
        go.AddComponent<Engine::SpriteRenderer>().sprite = sprite;
        go.AddComponent<Drift>().phase = static_cast<float>(i);
    }
    auto &probe = Engine::CreateObject("probe");
    probe.transform().localScale = {3.0f, 3.0f, 1.0f};
    auto &square = probe.AddComponent<Engine::SpriteRenderer>();
    square.sprite = sprite;
    square.sortingOrder = 10;
    probe.AddComponent<Probe>().square = &square;
}

// The player: presses and releases the probe key through XTEST at random moments, recording
// when each press was sent.
class Player final {
public:
    bool Open(std::string &error) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            error = "cannot open the X display";
            return false;
        }
        int event = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &errorBase, &major, &minor)) {
            error = "the X server has no XTEST";
            return false;
        }
        key_ = XKeysymToKeycode(display_, XK_j);
        // The pointer over the window, whose display has the focus under the pointer.
        XTestFakeMotionEvent(display_, -1, 640, 400, 0);
        XFlush(display_);
        return true;
    }
    ~Player() {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    void Start(int presses, unsigned seed) {
        sent_.clear();
        done_ = false;
        thread_ = std::thread([this, presses, seed] {
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> gapMs(45.0, 95.0);
            for (int k = 0; k < presses; ++k) {
                std::this_thread::sleep_for(
                    std::chrono::microseconds(static_cast<int64_t>(gapMs(rng) * 1000)));
                const int64_t at = NowNanoseconds();
                XTestFakeKeyEvent(display_, key_, True, 0);
                XFlush(display_);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    sent_.push_back(at);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                XTestFakeKeyEvent(display_, key_, False, 0);
                XFlush(display_);
            }
            done_ = true;
        });
    }
    void Join() {
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_; }
    std::vector<int64_t> sent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

private:
    Display *display_ = nullptr;
    KeyCode key_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<int64_t> sent_;
    std::atomic<bool> done_{false};
};

struct Figures {
    std::vector<double> keyToPresentMs;
    std::vector<double> stampErrorMs;
    std::vector<double> frameMs;
    size_t lost = 0;
};

Figures RunMode(const Mode &mode, Player &player, int presses) {
    Observed &o = Seen();
    Engine::Application::SetVSync(mode.vsync);
    Engine::Application::SetFrameRateCap(mode.cap);
    o.busyMinMs = mode.busyMinMs;
    o.busyMaxMs = mode.busyMaxMs;
    // A second to settle into the mode.
    const int64_t settle = NowNanoseconds() + 1'000'000'000;
    while (NowNanoseconds() < settle && Engine::Application::Step()) {
    }
    o.stampNs.clear();
    o.frame.clear();
    o.presented.clear();
    player.Start(presses, 1000u + static_cast<unsigned>(presses) + (mode.vsync ? 1u : 0u));
    const int64_t deadline =
        NowNanoseconds() + static_cast<int64_t>(presses) * 200'000'000 + 5'000'000'000;
    while (!player.done() && NowNanoseconds() < deadline && Engine::Application::Step()) {
    }
    // The last press's frame and a few more.
    for (int i = 0; i < 10 && Engine::Application::Step(); ++i) {
    }
    player.Join();
    const std::vector<int64_t> sent = player.sent();
    Figures f;
    // Each press seen goes with the press sent nearest its stamp (presses are sent 45 ms
    // apart at least, so a stamp off by less than half that finds its own).
    std::vector<bool> used(sent.size(), false);
    for (size_t k = 0; k < o.stampNs.size(); ++k) {
        size_t best = sent.size();
        for (size_t j = 0; j < sent.size(); ++j) {
            if (!used[j] && (best == sent.size() || std::llabs(o.stampNs[k] - sent[j]) <
                                                        std::llabs(o.stampNs[k] - sent[best])))
                best = j;
        }
        if (best == sent.size())
            break;
        used[best] = true;
        f.stampErrorMs.push_back(static_cast<double>(o.stampNs[k] - sent[best]) / 1e6);
        const auto it = std::find_if(o.presented.begin(), o.presented.end(),
                                     [&](const auto &p) { return p.first == o.frame[k]; });
        if (it != o.presented.end())
            f.keyToPresentMs.push_back(static_cast<double>(it->second - sent[best]) / 1e6);
    }
    f.lost = static_cast<size_t>(std::count(used.begin(), used.end(), false));
    for (size_t i = 1; i < o.presented.size(); ++i)
        f.frameMs.push_back(static_cast<double>(o.presented[i].second - o.presented[i - 1].second) /
                            1e6);
    return f;
}

void Print(const Mode &mode, const Figures &f, double goalMedian, double goalP99,
           double goalStampP99) {
    std::vector<double> absErr;
    for (double e : f.stampErrorMs)
        absErr.push_back(std::fabs(e));
    double mean = 0, var = 0;
    for (double v : f.frameMs)
        mean += v;
    mean = f.frameMs.empty() ? 0 : mean / static_cast<double>(f.frameMs.size());
    std::vector<double> dev;
    for (double v : f.frameMs) {
        var += (v - mean) * (v - mean);
        dev.push_back(std::fabs(v - mean));
    }
    const double sd =
        f.frameMs.empty() ? 0 : std::sqrt(var / static_cast<double>(f.frameMs.size()));
    std::printf("%s: %zu presses (%zu not seen), %zu frames\n", mode.name, f.keyToPresentMs.size(),
                f.lost, f.frameMs.size());
    std::printf("  key to present ms: median %6.2f  p95 %6.2f  p99 %6.2f  worst %6.2f",
                Percentile(f.keyToPresentMs, 0.5), Percentile(f.keyToPresentMs, 0.95),
                Percentile(f.keyToPresentMs, 0.99), Percentile(f.keyToPresentMs, 1.0));
    if (goalMedian > 0)
        std::printf("   (goal median <= %.1f%s)", goalMedian,
                    goalP99 > 0 ? (", p99 <= " + std::to_string(static_cast<int>(goalP99))).c_str()
                                : "");
    std::printf("\n  stamp error ms:    median %6.2f  p95 %6.2f  p99 %6.2f  worst %6.2f",
                Percentile(f.stampErrorMs, 0.5), Percentile(absErr, 0.95), Percentile(absErr, 0.99),
                Percentile(absErr, 1.0));
    if (goalStampP99 > 0)
        std::printf("   (goal p99 <= %.0f)", goalStampP99);
    std::printf(
        "\n  frame ms:          mean %6.2f  sd %5.2f  p99 off the mean %5.2f  worst %6.2f\n", mean,
        sd, Percentile(dev, 0.99), Percentile(f.frameMs, 1.0));
}

} // namespace

int main(int argc, char **argv) {
    bool smoke = false;
    bool useDisplay = false;
    std::string renderer;
    int presses = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
            presses = 12;
        } else if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc) {
            renderer = argv[++i];
        } else if (std::strcmp(argv[i], "--use-display") == 0) {
            useDisplay = true;
        } else if (std::strcmp(argv[i], "--presses") == 0 && i + 1 < argc) {
            presses = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--smoke] [--presses N] [--use-display] "
                         "[--renderer auto|gpu|software]\n",
                         argv[0]);
            return 2;
        }
    }
    std::unique_ptr<MbTest::VirtualDisplay> display;
    if (!useDisplay) {
        display = std::make_unique<MbTest::VirtualDisplay>("1280x800x24");
        if (!display->ok()) {
            std::printf("no virtual X display: %s; nothing measured\n", display->error().c_str());
            return 77;
        }
        ::setenv("DISPLAY", display->name().c_str(), 1);
    }
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::string pattern = (std::filesystem::temp_directory_path() / "mb-feel-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary data folder\n");
        return 1;
    }
    Engine::Log::SetEchoToStderr(false);
    Engine::AppConfig config;
    config.loadStartScene = false;
    config.dataDir = pattern;
    config.windowTitle = "feel bench";
    config.renderer = renderer;
    if (!Engine::Application::Init(config)) {
        std::fprintf(stderr, "the engine did not start in a window\n");
        std::filesystem::remove_all(pattern);
        return 1;
    }
    Observed &o = Seen();
    o.clockToPlatform =
        NowNanoseconds() - Engine::Clock::NanosecondsFromTicks(Engine::Clock::Ticks());
    Engine::FrameHooks::Add(Engine::FramePhase::EndFrame, "feel-bench", [] {
        Seen().presented.emplace_back(Engine::Time::frameCount, NowNanoseconds());
    });
    BuildScene();
    int code = 0;
    Player player;
    std::string error;
    if (!player.Open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        code = 1;
    } else {
        std::printf("drawing with %s; refresh %.0f Hz as the loop paces it; %d presses a mode%s\n",
                    Engine::Platform::RendererDescription().c_str(),
                    Engine::Application::pacedFrameRate(), presses, smoke ? " (smoke run)" : "");
        const Mode modes[] = {
            {"60 Hz, VSync on", true, 0, 0, 0},
            {"60 Hz, VSync on, busy main thread (6-12 ms a frame)", true, 0, 6, 12},
            {"240 Hz cap, VSync off", false, 240, 0, 0},
            {"240 Hz cap, VSync off, busy main thread (1-3 ms a frame)", false, 240, 1, 3},
        };
        for (const Mode &mode : modes) {
            const Figures f = RunMode(mode, player, presses);
            const bool busy = mode.busyMaxMs > 0;
            if (mode.cap == 0)
                Print(mode, f, busy ? 0 : 18.7, busy ? 0 : 25, busy ? 2 : 0);
            else
                Print(mode, f, busy ? 0 : 6.2, 0, busy ? 2 : 0);
            if (f.keyToPresentMs.empty()) {
                std::fprintf(stderr, "no press reached the game in \"%s\"\n", mode.name);
                code = 1;
            }
        }
    }
    Engine::Application::Shutdown();
    std::filesystem::remove_all(pattern);
    return code;
}
