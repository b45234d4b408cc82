// Timed input read from a text file and fed to the game on the engine clock.
#pragma once

#include "engine/platform/Platform.h"

#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

// A line that cannot be read: the message starts with "file:line: ".
class InputScriptError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One event a line, times in milliseconds of the engine clock since start:
//   MS key down|up CODE          CODE: a key code number or a name (a, Return, LeftArrow...)
//   MS pointer down|move|up ID X Y   ID -1 is the mouse, 0 and up are fingers; X Y are
//                                    window pixels of the 1280x720 screen
//   MS wheel DY
//   MS text WORDS                typed text (the rest of the line)
//   MS close                     closes the window as the user would (the game may ask first)
//   MS quit                      ends the run with exit code 0
//   # a comment; blank lines are ignored
// More commands can be added by game code (AddCommand) before the script is parsed.
class InputScript final {
public:
    struct Event {
        int64_t ms = 0;
        int line = 0;
        std::string command;
        std::vector<std::string> args;
        // Filled for the built-in commands.
        int code = 0;
        bool down = false;
        int pointerId = 0;
        int pointerKind = 0; // 0 down, 1 move, 2 up
        Vec2 position;
        float wheel = 0.0f;
        std::string text;
        int pad = 0;
        Platform::PadButton button = Platform::PadButton::Other;
    };

    // Throws InputScriptError.
    static InputScript Parse(const std::string &text, const std::string &fileName);
    static InputScript Load(const std::string &path);

    // Handler gets the words after the command; check throws std::invalid_argument with a
    // reason if the words are wrong, and is called at parse time.
    using CommandHandler = std::function<void(const std::vector<std::string> &args)>;
    using CommandCheck = std::function<void(const std::vector<std::string> &args)>;
    static void AddCommand(const std::string &name, CommandHandler handler,
                           CommandCheck check = {});

    // Key code for a name ("a", "7", "Return", "UpArrow", "Escape", "Space", "F1") or a key
    // code of two digits or more ("97"); a single character is its own key. 0 if unknown.
    static int KeyCodeFromName(const std::string &name);
    // A pad button by its position name (DpadUp, DpadDown, DpadLeft, DpadRight, South, East,
    // West, North, Start, Back); nothing if unknown.
    static std::optional<Platform::PadButton> PadButtonFromName(const std::string &name);

    // Feeds every event due at or before nowMs to the input state, in file order.
    void FeedUntil(int64_t nowMs);
    bool finished() const { return next_ >= events_.size(); }
    // Whether a "quit" line has been fed: the frame loop then ends the run with exit code 0.
    bool quitRequested() const { return quit_; }
    // Whether a "close" line has been fed since the last call (it is taken once).
    bool TakeCloseRequest() {
        const bool close = close_;
        close_ = false;
        return close;
    }
    const std::vector<Event> &events() const { return events_; }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
    bool quit_ = false;
    bool close_ = false;
};

} // namespace Engine
