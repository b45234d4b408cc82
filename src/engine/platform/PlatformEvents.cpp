// SDL events into the engine's input state: keys, mouse, fingers, gamepads and text.
#include "engine/app/Screen.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlContext.h"

#include <map>
#include <string>

namespace Engine::Platform {

namespace {

int MapKey(SDL_Keycode k) {
    // Printable keys and the control characters keep their ASCII value, as in KeyCode.h.
    if (k >= 'A' && k <= 'Z') {
        return static_cast<int>(k - 'A' + 'a');
    }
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

GamepadButton MapButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return GamepadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_A:
        return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
        return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
        return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
        return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_START:
        return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return GamepadButton::Back;
    default:
        return GamepadButton::Other;
    }
}

struct EventState {
    std::map<SDL_JoystickID, SDL_GameController *> pads;
    // SDL finger ids are large numbers; the game sees small ones (0, 1, ...), reused
    // once a finger lifts.
    std::map<SDL_FingerID, int> fingers;
};

EventState &S() {
    static EventState state;
    return state;
}

int FingerIdFor(SDL_FingerID f, bool create) {
    auto &m = S().fingers;
    auto it = m.find(f);
    if (it != m.end()) {
        return it->second;
    }
    if (!create) {
        return -1;
    }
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

Vec2 FingerPosition(const SDL_TouchFingerEvent &e) {
    // With a logical size set, SDL already expresses finger coordinates relative to the
    // logical screen.
    return {e.x * static_cast<float>(Screen::kLogicalWidth),
            e.y * static_cast<float>(Screen::kLogicalHeight)};
}

void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    SDL_GameController *pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        Log::Warning(std::string("Gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (S().pads.count(id) != 0) {
        SDL_GameControllerClose(pad);
        return;
    }
    S().pads[id] = pad;
    const char *name = SDL_GameControllerName(pad);
    Log::Info(std::string("Gamepad connected: ") + (name != nullptr ? name : "unnamed"));
}

void ClosePad(SDL_JoystickID id) {
    auto it = S().pads.find(id);
    if (it == S().pads.end()) {
        return;
    }
    SDL_GameControllerClose(it->second);
    S().pads.erase(it);
    // Whatever that pad held is let go.
    GamepadMap::ReleaseAll(static_cast<int>(id));
    Log::Info("Gamepad disconnected");
}

} // namespace

void PollEvents(PollResult &result) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
        case SDL_QUIT:
            result.quitRequested = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat == 0) {
                int code = MapKey(e.key.keysym.sym);
                if (code != KeyCode::None) {
                    Input::QueueKey(code, e.type == SDL_KEYDOWN);
                }
            }
            break;
        case SDL_TEXTINPUT:
            Input::QueueText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                Input::QueueMouseMove(
                    {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID) {
                int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
                if (b >= 0) {
                    Input::QueueMouseButton(
                        b, e.type == SDL_MOUSEBUTTONDOWN,
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                }
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                float dy = e.wheel.preciseY;
                float dx = e.wheel.preciseX;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    dx = -dx;
                    dy = -dy;
                }
                Input::QueueWheel({dx, dy});
            }
            break;
        case SDL_FINGERDOWN: {
            int id = FingerIdFor(e.tfinger.fingerId, true);
            Input::QueueFinger(id, TouchPhase::Began, FingerPosition(e.tfinger));
            break;
        }
        case SDL_FINGERMOTION: {
            int id = FingerIdFor(e.tfinger.fingerId, false);
            if (id >= 0) {
                Input::QueueFinger(id, TouchPhase::Moved, FingerPosition(e.tfinger));
            }
            break;
        }
        case SDL_FINGERUP: {
            int id = FingerIdFor(e.tfinger.fingerId, false);
            if (id >= 0) {
                Input::QueueFinger(id, TouchPhase::Ended, FingerPosition(e.tfinger));
                S().fingers.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            GamepadMap::Button(static_cast<int>(e.cbutton.which), MapButton(e.cbutton.button),
                               e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Screen::SetWindowSize(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while the window is away would otherwise stay held.
                Input::ReleaseAll();
                GamepadMap::ReleaseAll(-1);
                result.focusLost = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                result.focusGained = true;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace Engine::Platform
