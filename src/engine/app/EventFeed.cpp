/*
 * Turns one batch of platform events into engine input in a single pass, in arrival order. Each
 * event's time is first moved onto the engine clock, then its type decides whether it goes to
 * Input, GamepadMap, Screen or the log. Quit and focus changes are not acted on in full here: they
 * set flags in the caller's FeedResult, and the caller decides what follows.
 */
#include "engine/app/EventFeed.h"

#include "engine/frame/Screen.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/PlatformClock.h"
#include "engine/time/Clock.h"

#include <algorithm>

namespace Engine::detail {

int64_t ToClockNanoseconds(int64_t platformNs) {
    const int64_t now = Input::clockNanoseconds();
    if (Clock::isManual())
        return now;
    // How long ago the platform saw it, taken back from the engine clock's now.
    const int64_t age = std::max<int64_t>(0, Platform::NowNanoseconds() - platformNs);
    // With the engine clock at 100 ms, an event the platform saw 3 ms ago is stamped 97 ms. The
    // age is held at zero or more, so no stamp lies ahead of the engine's now.
    return now - age;
}

namespace {

TouchPhase PhaseOf(Platform::FingerPhase phase) {
    switch (phase) {
    case Platform::FingerPhase::Down:
        return TouchPhase::Began;
    case Platform::FingerPhase::Move:
        return TouchPhase::Moved;
    case Platform::FingerPhase::Up:
        return TouchPhase::Ended;
    }
    // Reached only by a value outside the enum; ending the touch keeps a finger from staying down.
    return TouchPhase::Ended;
}

} // namespace

// Flags in result are only ever raised, so pass a fresh FeedResult for each batch.
void FeedEvents(const std::vector<Platform::Event> &events, FeedResult &result) {
    using Platform::EventType;
    for (const Platform::Event &e : events) {
        const int64_t at = ToClockNanoseconds(e.timeNs);
        switch (e.type) {
        case EventType::Quit:
            result.quitRequested = true;
            break;
        case EventType::Key:
            Input::QueueKey(e.code, e.down, at);
            break;
        case EventType::Text:
            Input::QueueText(e.text);
            break;
        case EventType::PointerMove:
            Input::QueueMouseMove({e.x, e.y}, at);
            break;
        case EventType::PointerButton:
            Input::QueueMouseButton(e.code, e.down, {e.x, e.y}, at);
            break;
        case EventType::Wheel:
            Input::QueueWheel({e.x, e.y});
            break;
        case EventType::Finger:
            // Finger positions are scaled up from fractions of the window: x = 0.5 becomes half of
            // kLogicalWidth. Mouse positions above are passed on unscaled.
            Input::QueueFinger(e.code, PhaseOf(e.phase),
                               {e.x * static_cast<float>(Screen::kLogicalWidth),
                                e.y * static_cast<float>(Screen::kLogicalHeight)},
                               at);
            break;
        case EventType::PadButton:
            GamepadMap::Button(e.code, e.button, e.down, at);
            break;
        case EventType::PadConnected:
            Log::Info("Gamepad connected: " + e.text);
            break;
        case EventType::PadDisconnected:
            // Whatever that pad held is let go.
            GamepadMap::ReleaseAll(e.code, at);
            Log::Info("Gamepad disconnected");
            break;
        case EventType::Focus:
            if (e.down) {
                result.focusGained = true;
            } else {
                // Keys released while the window is away would otherwise stay held.
                Input::ReleaseAll(at);
                GamepadMap::ReleaseAll(-1, at);
                result.focusLost = true;
            }
            break;
        case EventType::Resize:
            Screen::SetWindowSize(static_cast<int>(e.x), static_cast<int>(e.y));
            break;
        }
    }
}

} // namespace Engine::detail
