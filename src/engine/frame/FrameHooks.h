// Named phases of the frame loop where engine systems (animation, audio, render) plug in.
#pragma once

#include <functional>
#include <string>

namespace Engine {

// In frame order. Input, pointer dispatch, Update, routines and LateUpdate are the
// engine's own; the phases give the other systems their place around them.
enum class FramePhase {
    BeginFrame, // after the clock and input state, before pointer dispatch
    PreUpdate,  // after pointer dispatch, before Update
    PostRoutines,
    Animation, // after LateUpdate
    Audio,
    Render, // only in frames that are drawn (see Application::isRenderingFrame)
    Present,
    EndFrame, // after deferred destruction and scene loads
    Count
};

class FrameHooks final {
public:
    FrameHooks() = delete;

    using Hook = std::function<void()>;

    // Hooks of one phase run in order of their priority (smaller first), then in order of
    // registration. Returns an id for Remove. A hook added during a phase runs from the
    // next frame on.
    static int Add(FramePhase phase, std::string name, Hook hook, int priority = 0);
    static void Remove(int id);
    static void Run(FramePhase phase);
    static void Clear();
    static int count(FramePhase phase);

    // Writes the frame just drawn to a PNG file; set by the renderer. Returns false (and
    // logs why) when it could not.
    using ScreenshotWriter = std::function<bool(const std::string &path)>;
    static void SetScreenshotWriter(ScreenshotWriter writer);
    static bool WriteScreenshot(const std::string &path);
    static bool hasScreenshotWriter();
};

} // namespace Engine
