// The frame loop: brings up the platform, owns the clock, runs frames until told to quit.
#pragma once

#include "engine/net/NetworkReachability.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

struct AppConfig {
    bool headless = false;
    // Frames to run; negative runs until Quit.
    int frames = -1;
    // Exit 0 as soon as this scene has loaded; negative for none.
    int untilScene = -1;
    // Empty keeps the defaults.
    std::string dataDir;
    std::string assetsDir;
    // Scene to start in: a build index or a name; empty starts in scene 0.
    std::string startScene;
    // Timed input events (see InputScript.h).
    std::string scriptPath;
    // Seconds of the clock and the PNG to write at that time.
    std::vector<std::pair<double, std::string>> screenshots;
    // Frame step of the manual clock.
    double manualStep = 1.0 / 60.0;
    std::string windowTitle = "Marrowbeat";
    // What draws a window: "auto", "gpu" or "software" (Platform::RendererChoice); empty
    // takes the stored setting "renderer", which defaults to auto.
    std::string renderer;
    // Tests set this false to build their own objects in an empty scene.
    bool loadStartScene = true;
};

class Application final {
public:
    Application() = delete;

    // Initialise, loop, shut down; returns the process exit code.
    static int Run(const AppConfig &config);

    // The parts of Run, for tests and tools that drive frames themselves.
    static bool Init(const AppConfig &config);
    // One frame; false once the loop should end.
    static bool Step();
    static void Shutdown();

    // Ends the loop after the current frame.
    static void Quit(int exitCode = 0);
    // Asked when the user closes the window (not for a signal or a script's quit): false keeps
    // the game running, and the guard asks the user and calls Quit itself. Empty: no guard.
    static void SetCloseGuard(std::function<bool()> guard);
    static bool isQuitting();
    static int exitCode();
    static bool isHeadless();
    static bool isRunning();
    // True in frames that are drawn: every frame with a window, only frames that a
    // screenshot asks for when headless (or when ForceRenderThisFrame was called).
    static bool isRenderingFrame();
    static void ForceRenderThisFrame();
    // Frames completed since Init.
    static long long framesRun();

    // Frame pacing with a window: each frame first waits for its turn (taking in input
    // every millisecond meanwhile), then takes in input, updates, draws and presents at
    // once, starting as late as recent frames' work allows so that its present comes
    // just in time: once per display refresh, or at most frameRateCap() times a second
    // when a cap is set. The schedule re-locks to the moment a present returns whenever
    // that comes late (a present that waited for the display's refresh, a long frame).
    // Headless runs are not paced (the manual clock steps by itself).
    static double pacedFrameRate();
    static bool isFocused();

    // Display. Fullscreen is the desktop's (F11 and Alt+Enter toggle it in every scene;
    // Alt+Enter then never reaches the game as Return). Headless runs keep the state
    // without a window to change.
    static void SetFullscreen(bool on);
    static void ToggleFullscreen();
    static bool isFullscreen();
    // Told (main thread) whenever the fullscreen state changes, whoever changed it.
    static void SetFullscreenListener(std::function<void(bool)> listener);
    static void SetVSync(bool on);
    static bool vsync();
    // Frames a second at most, for windows on the real clock; 0 for no cap.
    static void SetFrameRateCap(int framesPerSecond);
    static int frameRateCap();

    // The network's answers, here too because game code asks the application for them.
    static NetworkReachability internetReachability();
    // Only http and https addresses open, and never through a shell.
    static bool OpenURL(std::string_view url);

private:
    // Waits for this frame's turn, taking in input every millisecond meanwhile.
    static void PaceAndPoll();
};

} // namespace Engine
