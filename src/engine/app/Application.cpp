// The frame loop: platform start-up, the clock, every frame phase in order, shut-down.
#include "engine/app/Application.h"

#include "engine/app/EventFeed.h"
#include "engine/app/FramePacer.h"
#include "engine/app/RenderSystem.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/frame/FrameHooks.h"
#include "engine/frame/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/log/Log.h"
#include "engine/net/Network.h"
#include "engine/platform/Allocator.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformClock.h"
#include "engine/platform/Signals.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace Engine {

namespace {

// Everything the loop remembers between frames. Init replaces it as a whole, so the close guard,
// the fullscreen listener and the frame rate cap have to be set after Init to last.
struct AppState {
    AppConfig config;
    bool initialised = false;
    bool quitting = false;
    int exitCode = 0;
    long long frames = 0;
    int64_t lastTicks = 0;
    // Decided after the audio phase and cleared after the present, so isRenderingFrame is false
    // during updates.
    bool renderThisFrame = false;
    // A request for one drawn frame, used up when Step next decides whether to draw.
    bool forceRender = false;
    bool untilSceneReached = false;
    // 0 means that no listener is registered, and Shutdown then has none to remove.
    int sceneListener = 0;
    std::optional<InputScript> script;
    // Sorted by time; next is the first not yet written.
    std::vector<std::pair<double, std::string>> screenshots;
    size_t nextScreenshot = 0;
    bool focused = true;
    // This frame's platform events (kept to reuse the storage).
    std::vector<Platform::Event> events;
    // Display.
    bool fullscreen = false;
    bool vsync = true;
    int frameRateCap = 0;
    std::function<void(bool)> fullscreenListener;
    // The fullscreen keys: Alt held, a toggle asked for this frame, the Return of an
    // Alt+Enter whose release must not reach the game either.
    bool leftAlt = false;
    bool rightAlt = false;
    bool toggleWanted = false;
    std::function<bool()> closeGuard;
    bool swallowReturnUp = false;
    // What the input polls during the wait before this frame brought (quit, focus).
    detail::FeedResult waited;
    // Frame pacing (clock ticks): when the current frame's present is due, when its work
    // began, and how long recent frames took from their start to their present.
    detail::FramePacer pacer;
    int64_t frameStart = 0;
    // MB_EXIT_AFTER_FIRST_PRESENT set: the first frame is drawn even headless, the moment
    // its present returns goes to stderr and the game ends (the cold-start bench).
    bool exitAfterFirstPresent = false;
    bool presentedOnce = false;
};

AppState &S() {
    static AppState state;
    return state;
}

// The user closed the window: the game ends unless a close guard keeps it (to ask first).
void CloseWindow() {
    AppState &s = S();
    // The guard returns true to let the window close and false to keep the game running.
    if (!s.closeGuard || s.closeGuard()) {
        Application::Quit(0);
    }
}

// The key filter given to Input: true lets the key through to the game, false swallows it. It only
// notes that a fullscreen toggle is wanted; Step carries it out once the frame's input is in. For
// Alt+Enter both the press and the release of Enter are swallowed, even when Alt is let go first.
bool DisplayKeys(int code, bool down) {
    AppState &s = S();
    switch (code) {
    case KeyCode::LeftAlt:
        s.leftAlt = down;
        return true;
    case KeyCode::RightAlt:
        s.rightAlt = down;
        return true;
    case KeyCode::F11:
        // Combined with the old value, so that F11's release cannot cancel a press from the same
        // frame. Two presses within one frame make one toggle.
        s.toggleWanted = s.toggleWanted || down;
        return false;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        if (down && (s.leftAlt || s.rightAlt)) {
            s.toggleWanted = true;
            s.swallowReturnUp = true;
            return false;
        }
        if (!down && s.swallowReturnUp) {
            s.swallowReturnUp = false;
            return false;
        }
        return true;
    default:
        return true;
    }
}

// The wall clock in microseconds since 1970, as the shell's EPOCHREALTIME reads it: the
// cold-start bench takes the process's start in that clock.
long long WallMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsAllDigits(const std::string &s) {
    // The empty check is needed because all_of is true for an empty string.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Works out this frame's times from the clock. With a maximum delta of 0.1 and a time scale of
// 0.5, a stall of 2 s gives an unscaledDeltaTime of 0.1 and a deltaTime of 0.05. unscaledTime is
// read from the clock instead of summed, so it includes the whole stall.
void AdvanceTime() {
    AppState &s = S();
    Clock::AdvanceFrame();
    int64_t ticks = Clock::Ticks();
    double delta =
        static_cast<double>(ticks - s.lastTicks) / static_cast<double>(Clock::Frequency());
    s.lastTicks = ticks;
    if (delta < 0) {
        delta = 0;
    }
    if (delta > Time::maximumDeltaTime) {
        delta = Time::maximumDeltaTime;
    }
    ++Time::frameCount;
    Time::unscaledDeltaTime = static_cast<float>(delta);
    Time::unscaledTime = Clock::Seconds();
    // A negative scale counts as 0, so game time can stop but not run backwards.
    float scale = Time::timeScale < 0 ? 0.0f : Time::timeScale;
    Time::deltaTime = static_cast<float>(delta * scale);
    Time::time += delta * scale;
}

} // namespace

double Application::pacedFrameRate() {
    const AppState &s = S();
    // A cap wins over the display's refresh rate, and 60 stands in when the display reports none.
    // The result is above zero in each case, which PaceAndPoll needs because it divides by it.
    if (s.frameRateCap > 0) {
        return s.frameRateCap;
    }
    const int refresh = Platform::DisplayRefreshRate();
    return refresh > 0 ? refresh : 60.0;
}

void Application::PaceAndPoll() {
    AppState &s = S();
    // Without a window or with a manual clock there is no real time to wait for, and a manual
    // clock might not reach the start time inside the loop below.
    if (!Platform::hasWindow() || Clock::isManual()) {
        return;
    }
    const int64_t f = Clock::Frequency();
    // The period is in clock ticks: at 1,000,000 ticks a second and 60 frames a second it is
    // 16,666. The second argument is one millisecond in the same unit.
    s.pacer.SetPeriod(static_cast<int64_t>(static_cast<double>(f) / pacedFrameRate()), f / 1000);
    const int64_t start = s.pacer.StartOfNextFrame(Clock::Ticks());
    // Input is taken in every millisecond meanwhile; the last stretch is slept in smaller
    // steps so that the frame starts on time.
    for (int64_t now = Clock::Ticks(); now < start; now = Clock::Ticks()) {
        s.events.clear();
        Platform::PollEvents(s.events);
        // Quit and focus changes gather in waited until Step picks them up, since the event list
        // is cleared on the next round.
        detail::FeedEvents(s.events, s.waited);
        const int64_t left = start - Clock::Ticks();
        if (left <= 0) {
            break;
        }
        // With 5 ms left this is capped at 1000 and the thread sleeps 800 µs, leaving 200 for
        // waking late. With 250 µs left it only yields, as a sleep could overshoot the start.
        const int64_t us = std::min<int64_t>(1000, left * 1'000'000 / f);
        if (us > 300) {
            std::this_thread::sleep_for(std::chrono::microseconds(us - 200));
        } else {
            std::this_thread::yield();
        }
    }
}

// Sets up the clock, display, input script and start scene. On false the game must not be stepped;
// once the display is up, the failure paths here shut it down themselves.
bool Application::Init(const AppConfig &config) {
    AppState &s = S();
    // A second Init closes the running session first, while the state that describes it still
    // exists.
    if (s.initialised) {
        Shutdown();
    }
    s = AppState{};
    s.config = config;
    const char *markFirst = std::getenv("MB_EXIT_AFTER_FIRST_PRESENT");
    // A variable that is set but empty counts as not set.
    s.exitAfterFirstPresent = markFirst != nullptr && *markFirst != '\0';
    Platform::ReturnBigBlocksToTheSystem();
    Input::SetKeyFilter(DisplayKeys);
    if (!config.dataDir.empty()) {
        Paths::SetPersistentDataPath(config.dataDir);
    }
    if (!config.assetsDir.empty()) {
        Paths::SetAssetsPath(config.assetsDir);
    }
    // Has to follow SetPersistentDataPath, or it would search the default folder instead of the
    // configured one.
    if (std::size_t removed = RemoveLeftoverTemporaryFiles(Paths::PersistentDataPath())) {
        Log::Info("removed " + std::to_string(removed) +
                  " temporary file(s) that interrupted saves left in the data folder");
    }
    // The clock source is chosen before lastTicks is read below; otherwise the first delta would
    // compare readings of two different clocks.
    if (config.headless) {
        Clock::UseManualSource(config.manualStep);
    } else {
        Clock::UseRealSource();
    }
    Clock::Reset();
    Time::frameCount = 0;
    Time::time = 0.0;
    Time::unscaledTime = 0.0;
    Time::deltaTime = 0.0f;
    Time::unscaledDeltaTime = 0.0f;
    Time::timeScale = 1.0f;
    s.lastTicks = Clock::Ticks();
    Input::ResetAll();

    std::string error;
    Platform::VideoConfig video;
    video.headless = config.headless;
    video.title = config.windowTitle;
    video.canvasWidth = Screen::kLogicalWidth;
    video.canvasHeight = Screen::kLogicalHeight;
    if (!config.headless) {
        // A renderer named in the config wins over the saved setting. Headless runs consult
        // neither.
        const std::string wanted = config.renderer.empty()
                                       ? SettingsStore::GetString("renderer", "auto")
                                       : config.renderer;
        if (!Platform::ParseRendererChoice(wanted, video.renderer)) {
            Log::Warning("renderer \"" + wanted + "\" is not auto, gpu or software; using auto");
        }
    }
    if (!Platform::InitVideo(video, error)) {
        Log::Error("Cannot start the display: " + error);
        return false;
    }
    if (Platform::hasWindow()) {
        Log::Info("Drawing with " + Platform::RendererDescription());
    }
    int windowWidth = 0;
    int windowHeight = 0;
    Platform::WindowSize(windowWidth, windowHeight);
    Screen::SetWindowSize(windowWidth, windowHeight);
    // After the display is up, so that these handlers replace the ones SDL installs.
    Platform::WatchTerminationSignals(1.5);
    // Drawing, animation and audio plug their frame phases in here.
    RenderSystem::Install();
    // Set before the script and the start scene are loaded, because their failure paths call
    // Shutdown, which does nothing until this is true.
    s.initialised = true;

    if (!config.scriptPath.empty()) {
        try {
            s.script = InputScript::Load(config.scriptPath);
            Log::Info("Input script " + config.scriptPath + ": " +
                      std::to_string(s.script->events().size()) + " events");
        } catch (const InputScriptError &e) {
            Log::Error(e.what());
            Shutdown();
            return false;
        }
    }
    s.screenshots = config.screenshots;
    // Step walks this list with a single index, so it must be in time order. The stable sort keeps
    // shots for the same time in the order given.
    std::stable_sort(s.screenshots.begin(), s.screenshots.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    if (config.untilScene >= 0) {
        int wanted = config.untilScene;
        // Registered before the start scene is loaded below, so a start scene that is itself the
        // wanted one also ends the run.
        s.sceneListener = SceneManager::AddSceneLoaded([wanted](Scene &scene) {
            if (scene.buildIndex == wanted) {
                Log::Info("Scene " + std::to_string(wanted) + " loaded; exiting");
                S().untilSceneReached = true;
                Quit(0);
            }
        });
    }

    if (config.loadStartScene) {
        const std::string &start = config.startScene;
        if (start.empty()) {
            if (SceneManager::IsRegistered(0)) {
                SceneManager::LoadScene(0);
            } else {
                Log::Warning("No scene 0 is registered; running an empty scene");
            }
        } else if (IsAllDigits(start)) {
            // A start scene of digits alone is a build index and anything else is a name: "20"
            // looks up index 20, while "-1" is looked up as a name.
            int index = std::atoi(start.c_str());
            if (!SceneManager::IsRegistered(index)) {
                Log::Error("--scene " + start + ": no scene has that build index");
                Shutdown();
                return false;
            }
            SceneManager::LoadScene(index);
        } else {
            if (!SceneManager::IsRegistered(start)) {
                Log::Error("--scene " + start + ": no scene has that name");
                Shutdown();
                return false;
            }
            SceneManager::LoadScene(start, LoadSceneMode::Single);
        }
        // Carries out the load requested above, so that the first Step already runs with the start
        // scene in place.
        SceneManager::ProcessPendingLoads();
    }
    return true;
}

// Runs one frame and returns false once the game should end. A Quit during the frame does not cut
// it short: the remaining phases still run, and the result changes at the end.
bool Application::Step() {
    AppState &s = S();
    if (!s.initialised) {
        return false;
    }
    // Wait first, then take in input, update, draw and present at once: a press made
    // during the wait is shown by this frame's present.
    PaceAndPoll();
    // Taken after the wait, so that the pacer measures the frame's work and not the time spent
    // waiting for it.
    s.frameStart = Clock::Ticks();
    AdvanceTime();

    // Input: last frame's edges end, then this frame's events arrive.
    InputState::BeginFrame();
    s.events.clear();
    Platform::PollEvents(s.events);
    // Starts from what the wait gathered and adds the events just polled. waited is emptied, so
    // one close request is not handled again next frame.
    detail::FeedResult poll = s.waited;
    s.waited = {};
    detail::FeedEvents(s.events, poll);
    // A termination signal quits without asking the close guard; closing the window does ask it.
    if (Platform::TerminationSignal() != 0) {
        Quit(0);
    } else if (poll.quitRequested) {
        CloseWindow();
    }
    // Loss is applied before gain, so a frame that reports both ends up focused.
    if (poll.focusLost) {
        s.focused = false;
    }
    if (poll.focusGained) {
        s.focused = true;
    }
    if (s.script) {
        // Scripted input joins the real input before ApplyPending, so both reach the same frame.
        s.script->FeedUntil(Clock::Milliseconds());
        if (s.script->quitRequested())
            Quit(0);
        if (s.script->TakeCloseRequest())
            CloseWindow();
    }
    // Done here, after real and scripted keys have been fed, since either may have asked for it.
    // The flag is cleared first, so one request toggles once.
    if (s.toggleWanted) {
        s.toggleWanted = false;
        ToggleFullscreen();
    }
    InputState::ApplyPending();
    FrameHooks::Run(FramePhase::BeginFrame);
    PointerDispatcher::Dispatch();
    FrameHooks::Run(FramePhase::PreUpdate);

    // Starts come before updates, and routines resume between Update and LateUpdate. Animation
    // follows LateUpdate, so the values it writes are the ones drawn below.
    detail::World::RunStarts();
    detail::World::RunUpdate();
    detail::RoutineScheduler::ResumeAll();
    FrameHooks::Run(FramePhase::PostRoutines);
    detail::World::RunLateUpdate();
    FrameHooks::Run(FramePhase::Animation);
    FrameHooks::Run(FramePhase::Audio);

    // Headless runs draw only the frames a screenshot wants.
    bool shotDue = s.nextScreenshot < s.screenshots.size() &&
                   Time::unscaledTime + 1e-9 >= s.screenshots[s.nextScreenshot].first;
    s.renderThisFrame = Platform::hasWindow() || shotDue || s.forceRender ||
                        (s.exitAfterFirstPresent && !s.presentedOnce);
    s.forceRender = false;
    if (s.renderThisFrame) {
        Platform::BeginDraw();
        FrameHooks::Run(FramePhase::Render);
        // Several shots can fall due in one frame: with frames at 1.00 and 1.02 s, shots for 1.005
        // and 1.01 both come from the second. The 1e-9 keeps rounding from pushing a shot at
        // exactly a frame's time to the next frame.
        while (s.nextScreenshot < s.screenshots.size() &&
               Time::unscaledTime + 1e-9 >= s.screenshots[s.nextScreenshot].first) {
            const std::string &file = s.screenshots[s.nextScreenshot].second;
            if (FrameHooks::WriteScreenshot(file)) {
                Log::Info("Screenshot " + file + " at frame " + std::to_string(Time::frameCount));
            }
            // Moves on even when the file could not be written; a failed shot is not tried again.
            ++s.nextScreenshot;
        }
        FrameHooks::Run(FramePhase::Present);
        // Read before Present, which may block until the display is ready; that wait must not
        // count as the frame's work.
        const int64_t presenting = Clock::Ticks();
        Platform::Present();
        if (Platform::hasWindow() && !Clock::isManual()) {
            s.pacer.Presented(presenting - s.frameStart, Clock::Ticks());
        }
        if (!s.presentedOnce) {
            s.presentedOnce = true;
            if (s.exitAfterFirstPresent) {
                std::fprintf(stderr, "first present at %lld us, frame %lld\n", WallMicroseconds(),
                             static_cast<long long>(Time::frameCount));
                Quit(0);
            }
        }
    }
    s.renderThisFrame = false;

    // Destroyed objects and requested scene loads are dealt with here, after drawing, so the
    // phases above keep the same scene from start to end of a frame.
    detail::World::ProcessDestroys();
    SceneManager::ProcessPendingLoads();
    detail::World::Compact();
    FrameHooks::Run(FramePhase::EndFrame);

    ++s.frames;
    // A negative limit means no limit. Reaching it before the scene given in untilScene has loaded
    // is a failure with exit code 3. An earlier Quit keeps its own code.
    if (s.config.frames >= 0 && s.frames >= s.config.frames && !s.quitting) {
        if (s.config.untilScene >= 0 && !s.untilSceneReached) {
            Log::Error("Scene " + std::to_string(s.config.untilScene) + " was not loaded within " +
                       std::to_string(s.config.frames) + " frames");
            Quit(3);
        } else {
            Quit(0);
        }
    }
    return !s.quitting;
}

// Does nothing unless Init got the display up, so a second call is harmless. Scenes are unloaded
// first, while the render system and the display that their objects may use still exist.
void Application::Shutdown() {
    AppState &s = S();
    if (!s.initialised) {
        return;
    }
    SceneManager::UnloadAll();
    if (s.sceneListener != 0) {
        SceneManager::RemoveSceneLoaded(s.sceneListener);
        s.sceneListener = 0;
    }
    Input::ResetAll();
    Input::SetKeyFilter(nullptr);
    RenderSystem::Uninstall();
    Platform::ShutdownVideo();
    s.script.reset();
    s.initialised = false;
}

// Returns 2 when Init fails, otherwise the code of the first Quit.
int Application::Run(const AppConfig &config) {
    if (!Init(config)) {
        return 2;
    }
    while (Step()) {
    }
    int code = S().exitCode;
    Shutdown();
    return code;
}

void Application::SetCloseGuard(std::function<bool()> guard) {
    S().closeGuard = std::move(guard);
}

void Application::Quit(int exitCode) {
    AppState &s = S();
    // The first call decides the exit code, and later ones change nothing.
    if (!s.quitting) {
        s.quitting = true;
        s.exitCode = exitCode;
    }
}

bool Application::isQuitting() {
    return S().quitting;
}
int Application::exitCode() {
    return S().exitCode;
}
bool Application::isHeadless() {
    return S().config.headless;
}
bool Application::isRunning() {
    return S().initialised;
}
bool Application::isRenderingFrame() {
    return S().renderThisFrame;
}
// Lets a headless run draw a frame without a screenshot. A call before this frame's drawing
// decision affects this frame, a later one the next.
void Application::ForceRenderThisFrame() {
    S().forceRender = true;
}
long long Application::framesRun() {
    return S().frames;
}
bool Application::isFocused() {
    return S().focused;
}

void Application::SetFullscreen(bool on) {
    AppState &s = S();
    // Asking for the current mode does nothing, so the listener hears only of real changes.
    if (on == s.fullscreen) {
        return;
    }
    std::string error;
    if (!Platform::SetFullscreen(on, error)) {
        Log::Warning(error);
        // The stored mode is left as it was, so it still matches the window after a failure.
        return;
    }
    s.fullscreen = on;
    Log::Info(std::string("fullscreen ") + (on ? "on" : "off"));
    // Called after the new mode is stored, so isFullscreen already gives the new value inside the
    // listener.
    if (s.fullscreenListener) {
        s.fullscreenListener(on);
    }
}

void Application::ToggleFullscreen() {
    SetFullscreen(!S().fullscreen);
}

bool Application::isFullscreen() {
    return S().fullscreen;
}

void Application::SetFullscreenListener(std::function<void(bool)> listener) {
    S().fullscreenListener = std::move(listener);
}

void Application::SetVSync(bool on) {
    AppState &s = S();
    std::string error;
    if (!Platform::SetVSync(on, error)) {
        Log::Warning(error);
        return;
    }
    // Stored only once the platform has accepted it, so vsync() reports the last setting that took
    // effect.
    s.vsync = on;
}

bool Application::vsync() {
    return S().vsync;
}

void Application::SetFrameRateCap(int framesPerSecond) {
    // Negative values become 0, which means no cap: pacedFrameRate then follows the display.
    S().frameRateCap = std::max(0, framesPerSecond);
}

int Application::frameRateCap() {
    return S().frameRateCap;
}

NetworkReachability Application::internetReachability() {
    return Network::internetReachability();
}

bool Application::OpenURL(std::string_view url) {
    return Network::OpenURL(url);
}

} // namespace Engine
