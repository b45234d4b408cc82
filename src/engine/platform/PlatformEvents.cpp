// SDL events into plain platform events: keys, mouse, fingers, pads, text and the window.
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformClock.h"
#include "engine/platform/PlatformLog.h"
#include "engine/platform/SdlContext.h"
#include "engine/platform/ServerClock.h"
#include "engine/platform/X11EventTime.h"

#include <algorithm>
#include <map>
#include <string>

namespace Engine::Platform {

namespace {

// Character keys are settled by value and the rest by the switch, since SDL's codes for keys
// without a character lie far above 127. A key found in neither comes back as KeyCode::None, which
// Translate takes as a reason to drop the event.
int MapKey(SDL_Keycode k) {
    // Printable keys and the control characters keep their ASCII value, as in KeyCode.h.
    if (k >= 'A' && k <= 'Z') {
        // Letters are folded to lower case, so one key has one code: 'Q' (81) becomes 81 - 65 + 97
        // = 113, 'q'.
        return static_cast<int>(k - 'A' + 'a');
    }
    // Zero is SDLK_UNKNOWN; it must stay out of this range so that it falls through to None.
    // Delete (127) still passes as itself.
    if (k > 0 && k < 128) {
        return static_cast<int>(k);
    }
    switch (k) {
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_INSERT:
        return KeyCode::Insert;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_PAGEUP:
        return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
        return KeyCode::PageDown;
    case SDLK_F1:
        return KeyCode::F1;
    case SDLK_F2:
        return KeyCode::F2;
    case SDLK_F3:
        return KeyCode::F3;
    case SDLK_F4:
        return KeyCode::F4;
    case SDLK_F5:
        return KeyCode::F5;
    case SDLK_F6:
        return KeyCode::F6;
    case SDLK_F7:
        return KeyCode::F7;
    case SDLK_F8:
        return KeyCode::F8;
    case SDLK_F9:
        return KeyCode::F9;
    case SDLK_F10:
        return KeyCode::F10;
    case SDLK_F11:
        return KeyCode::F11;
    case SDLK_F12:
        return KeyCode::F12;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_KP_0:
        return KeyCode::Keypad0;
    case SDLK_KP_1:
        return KeyCode::Keypad1;
    case SDLK_KP_2:
        return KeyCode::Keypad2;
    case SDLK_KP_3:
        return KeyCode::Keypad3;
    case SDLK_KP_4:
        return KeyCode::Keypad4;
    case SDLK_KP_5:
        return KeyCode::Keypad5;
    case SDLK_KP_6:
        return KeyCode::Keypad6;
    case SDLK_KP_7:
        return KeyCode::Keypad7;
    case SDLK_KP_8:
        return KeyCode::Keypad8;
    case SDLK_KP_9:
        return KeyCode::Keypad9;
    case SDLK_KP_PERIOD:
        return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
        return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
        return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
        return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
        return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
        return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS:
        return KeyCode::KeypadEquals;
    default:
        return KeyCode::None;
    }
}

// Buttons without a position of their own here, such as the shoulders, become Other and are still
// delivered, unlike a key that has no mapping.
PadButton MapButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::North;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    default:
        return PadButton::Other;
    }
}

// What must outlast one PollEvents call: open pads, fingers still down and the clock state.
// Nothing here locks it, so its users have to share one thread.
struct EventState {
    // Keyed by joystick instance id. The map owns the handles: OpenPad adds an opened one and
    // ClosePad closes it before erasing the entry.
    std::map<SDL_JoystickID, SDL_GameController *> pads;
    // SDL finger ids are large numbers; the game sees small ones (0, 1, ...), reused
    // once a finger lifts.
    std::map<SDL_FingerID, int> fingers;
    // The last stamp handed out, so that stamps never run backwards.
    int64_t lastStamp = 0;
    // X11: the server's time of the input event SDL is about to hand over as a key or a
    // button, mapped onto the counter; 0 when there is none.
    ServerClock xServer;
    int64_t serverStamp = 0;
};

EventState &S() {
    static EventState state;
    return state;
}

// Gives the small id of a finger already known. For an unknown one it assigns an id when create is
// set, else returns -1.
int FingerIdFor(SDL_FingerID f, bool create) {
    auto &m = S().fingers;
    auto it = m.find(f);
    if (it != m.end()) {
        return it->second;
    }
    // Only a finger's Down may claim an id. A Move or Up whose Down was not seen gets -1, and
    // Translate leaves it out.
    if (!create) {
        return -1;
    }
    // Takes the lowest id not in use: with 0 and 2 held, the next finger gets 1. The search always
    // ends, because n held fingers can block at most n ids.
    for (int id = 0;; ++id) {
        bool taken = false;
        for (const auto &entry : m) {
            taken = taken || entry.second == id;
        }
        if (!taken) {
            m[f] = id;
            return id;
        }
    }
}

// Opens the pad; false when it is not a game controller, is already open or will not open.
bool OpenPad(int deviceIndex, Event &connected) {
    if (!SDL_IsGameController(deviceIndex)) {
        return false;
    }
    SDL_GameController *pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        Report(Severity::Warning, std::string("Gamepad could not be opened: ") + SDL_GetError());
        return false;
    }
    // The device index is only good for opening: it can shift as pads come and go. The instance id
    // stays with the pad while it is connected, and it is what SDL's button and removal events
    // carry, so pads are stored under it.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // SDL counts the opens of one controller, so closing here gives back just the extra one and
    // the handle in the map stays usable.
    if (S().pads.count(id) != 0) {
        SDL_GameControllerClose(pad);
        return false;
    }
    S().pads[id] = pad;
    const char *name = SDL_GameControllerName(pad);
    connected.type = EventType::PadConnected;
    connected.code = static_cast<int>(id);
    connected.text = name != nullptr ? name : "unnamed";
    return true;
}

// False when the id is not among the open pads, so no PadDisconnected goes out for a device that
// never had a PadConnected.
bool ClosePad(SDL_JoystickID id) {
    auto it = S().pads.find(id);
    if (it == S().pads.end()) {
        return false;
    }
    SDL_GameControllerClose(it->second);
    S().pads.erase(it);
    return true;
}

// Side buttons and others beyond these three give -1, which makes Translate drop the event.
int MouseButton(Uint8 button) {
    return button == SDL_BUTTON_LEFT     ? 0
           : button == SDL_BUTTON_RIGHT  ? 1
           : button == SDL_BUTTON_MIDDLE ? 2
                                         : -1;
}

// Reads one SDL event into e; false for events the engine does not hear about.
bool Translate(const SDL_Event &sdl, Event &e) {
    // Each case fills just the fields its event type uses and leaves the others at their defaults.
    // A false return may leave e partly filled, so the caller must discard it.
    switch (sdl.type) {
    case SDL_QUIT:
        e.type = EventType::Quit;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (sdl.key.repeat != 0)
            return false;
        e.type = EventType::Key;
        e.code = MapKey(sdl.key.keysym.sym);
        e.down = sdl.type == SDL_KEYDOWN;
        return e.code != KeyCode::None;
    case SDL_TEXTINPUT:
        e.type = EventType::Text;
        e.text = sdl.text.text;
        return true;
    case SDL_MOUSEMOTION:
        // Mouse events that SDL makes out of touches are skipped here and below; the same touch
        // already arrives as a Finger event and would count twice.
        if (sdl.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        e.type = EventType::PointerMove;
        // No scaling is needed: with a logical size set on the renderer, SDL converts mouse
        // positions to canvas coordinates itself.
        e.x = static_cast<float>(sdl.motion.x);
        e.y = static_cast<float>(sdl.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (sdl.button.which == SDL_TOUCH_MOUSEID)
            return false;
        e.type = EventType::PointerButton;
        e.code = MouseButton(sdl.button.button);
        e.down = sdl.type == SDL_MOUSEBUTTONDOWN;
        e.x = static_cast<float>(sdl.button.x);
        e.y = static_cast<float>(sdl.button.y);
        return e.code >= 0;
    case SDL_MOUSEWHEEL:
        if (sdl.wheel.which == SDL_TOUCH_MOUSEID)
            return false;
        e.type = EventType::Wheel;
        e.x = sdl.wheel.preciseX;
        e.y = sdl.wheel.preciseY;
        // A flipped wheel ("natural" scrolling) reports opposite signs; negating keeps y positive
        // away from the user, so a flipped -1 becomes 1.
        if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            e.x = -e.x;
            e.y = -e.y;
        }
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const bool began = sdl.type == SDL_FINGERDOWN;
        e.type = EventType::Finger;
        e.code = FingerIdFor(sdl.tfinger.fingerId, began);
        if (e.code < 0)
            return false;
        e.phase = began                          ? FingerPhase::Down
                  : sdl.type == SDL_FINGERMOTION ? FingerPhase::Move
                                                 : FingerPhase::Up;
        // With a logical size set, SDL already gives finger coordinates across the canvas.
        e.x = sdl.tfinger.x;
        e.y = sdl.tfinger.y;
        // The id is released only after e.code has been read, so the Up event still names its
        // finger while the next Down may reuse the number.
        if (e.phase == FingerPhase::Up)
            S().fingers.erase(sdl.tfinger.fingerId);
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index; in the removal and button events below it is the instance
        // id.
        return OpenPad(sdl.cdevice.which, e);
    case SDL_CONTROLLERDEVICEREMOVED:
        e.type = EventType::PadDisconnected;
        e.code = static_cast<int>(sdl.cdevice.which);
        return ClosePad(sdl.cdevice.which);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        e.type = EventType::PadButton;
        e.code = static_cast<int>(sdl.cbutton.which);
        e.button = MapButton(sdl.cbutton.button);
        e.down = sdl.type == SDL_CONTROLLERBUTTONDOWN;
        return true;
    case SDL_WINDOWEVENT:
        // SIZE_CHANGED covers resizes by the user and by the program. SDL's RESIZED event follows
        // it for some of them, so handling both would report one change twice.
        if (sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            e.type = EventType::Resize;
            e.x = static_cast<float>(sdl.window.data1);
            e.y = static_cast<float>(sdl.window.data2);
            return true;
        }
        if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            e.type = EventType::Focus;
            e.down = sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The counter as the event comes out of SDL's queue, less the time it waited there (SDL
// stamps events in whole milliseconds when it queues them).
int64_t Taken(const SDL_Event &sdl) {
    const int64_t now = NowNanoseconds();
    const Uint32 ticks = SDL_GetTicks();
    const Uint32 queued = sdl.common.timestamp;
    // Queued at tick 5000 and taken at 5012, an event waited 12 ms, so 12,000,000 ns come off. A
    // missing timestamp, or one ahead of the tick count (as after its 32-bit wrap), counts as no
    // wait, and the wait is capped at one second.
    const int64_t waitedMs =
        queued != 0 && ticks >= queued ? std::min<int64_t>(ticks - queued, 1000) : 0;
    return now - waitedMs * 1'000'000;
}

// Never earlier than the last stamp handed out, nor more than a second before it was taken.
int64_t Stamp(int64_t at, int64_t taken) {
    EventState &s = S();
    int64_t stamp = std::clamp(at, taken - 1'000'000'000, taken);
    // Applied after the clamp, so order wins over accuracy. With taken at 5.0 s and at 3.5 s, the
    // clamp gives 4.0 s; if the last stamp was 4.99 s, the result is 4.99 s.
    stamp = std::max(stamp, s.lastStamp);
    s.lastStamp = stamp;
    return stamp;
}

// Every window-system event with a server time is a sample of the server's clock; a key or
// button press keeps its own time for the SDL event made of it, which comes next.
void ReadWindowSystemEvent(const SDL_Event &sdl, int64_t taken) {
    uint32_t serverMs = 0;
    bool input = false;
    if (!X11EventTime(sdl, serverMs, input))
        return;
    EventState &s = S();
    // An input event's stamp waits in serverStamp until PollEvents uses it; a newer one replaces
    // it. Other events only feed the clock.
    if (input)
        s.serverStamp = s.xServer.Map(serverMs, taken);
    else
        s.xServer.Observe(serverMs, taken);
}

// The SDL events that may use up serverStamp. Motion, text, wheel and the rest keep the time they
// were taken.
bool IsKeyOrButton(const SDL_Event &sdl) {
    return sdl.type == SDL_KEYDOWN || sdl.type == SDL_KEYUP || sdl.type == SDL_MOUSEBUTTONDOWN ||
           sdl.type == SDL_MOUSEBUTTONUP;
}

} // namespace

void PollEvents(std::vector<Event> &events) {
    EventState &s = S();
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) != 0) {
        // Read before any handling, so the work done on this event does not count towards its
        // time.
        const int64_t taken = Taken(sdl);
        if (sdl.type == SDL_SYSWMEVENT) {
            ReadWindowSystemEvent(sdl, taken);
            continue;
        }
        int64_t at = taken;
        // A server stamp serves one event and is then cleared, so a later key or button without
        // its own falls back to taken instead of reusing an old time.
        if (IsKeyOrButton(sdl) && s.serverStamp != 0) {
            at = s.serverStamp;
            s.serverStamp = 0;
        }
        // Stamped before Translate decides, so an event that is then dropped still raises the
        // floor for later stamps.
        const int64_t stamp = Stamp(at, taken);
        Event e;
        if (Translate(sdl, e)) {
            e.timeNs = stamp;
            events.push_back(std::move(e));
        }
    }
}

// InitVideo turns this on only for SDL's x11 driver, and ShutdownVideo turns it off before
// quitting the subsystems. The clock and the waiting stamp are cleared either way, so nothing
// measured in one video session is applied in the next; lastStamp stays, which keeps stamps in
// order across both.
void UseServerEventTimes(bool on) {
    EventState &s = S();
    s.xServer.Reset();
    s.serverStamp = 0;
    // With these events disabled, ReadWindowSystemEvent is not reached, serverStamp stays 0 and
    // every event uses its taken time.
    SDL_EventState(SDL_SYSWMEVENT, on ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace Engine::Platform
