// Reading input scripts and replaying them through the input state.
#include "engine/input/InputScript.h"

#include "engine/core/Files.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace Engine {

namespace {

// Turns the text of an input script into timed events and hands them to the input state as the
// clock reaches them. Parse throws on the first bad line, so a wrong script fails before playback
// starts, and then sorts the events by time. FeedUntil walks the sorted list with a cursor that
// only moves forward, passing keys, pointers, pads, wheel and text to Input or GamepadMap.
// Commands outside the built-in set sit in one table shared by all scripts: AddCommand fills it,
// Parse looks names up in it, and FeedUntil looks them up again to run them.
struct Custom {
    InputScript::CommandHandler handler;
    // May be empty; Parse then accepts whatever words follow the command.
    InputScript::CommandCheck check;
};

std::map<std::string, Custom> &Commands() {
    static std::map<std::string, Custom> commands;
    return commands;
}

// Succeeds only if the whole string is one decimal number that fits: "250" gives 250, while "12ms"
// stops at the 'm' and is refused. On failure out keeps its old value.
bool ToInt64(const std::string &s, int64_t &out) {
    if (s.empty()) {
        return false;
    }
    // strtoll reports overflow through errno but does not clear it on success, so an older error
    // would otherwise make a good number look bad.
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) {
        return false;
    }
    out = v;
    return true;
}

bool ToFloat(const std::string &s, float &out) {
    if (s.empty()) {
        return false;
    }
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused along with infinity and huge values.
    if (*end != '\0' || !(v > -1e7 && v < 1e7)) {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Lookup is case-sensitive, and several names may share a code, as "Return" and "Enter" do. Single
// characters are not listed because KeyCodeFromName works them out itself.
const std::map<std::string, int> &Names() {
    static const std::map<std::string, int> names = {
        {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},
        {"Return", KeyCode::Return},
        {"Enter", KeyCode::Return},
        {"Escape", KeyCode::Escape},
        {"Space", KeyCode::Space},
        {"Delete", KeyCode::Delete},
        {"UpArrow", KeyCode::UpArrow},
        {"DownArrow", KeyCode::DownArrow},
        {"RightArrow", KeyCode::RightArrow},
        {"LeftArrow", KeyCode::LeftArrow},
        {"Up", KeyCode::UpArrow},
        {"Down", KeyCode::DownArrow},
        {"Right", KeyCode::RightArrow},
        {"Left", KeyCode::LeftArrow},
        {"LeftShift", KeyCode::LeftShift},
        {"RightShift", KeyCode::RightShift},
        {"LeftControl", KeyCode::LeftControl},
        {"RightControl", KeyCode::RightControl},
        {"LeftAlt", KeyCode::LeftAlt},
        {"RightAlt", KeyCode::RightAlt},
        {"Home", KeyCode::Home},
        {"End", KeyCode::End},
        {"PageUp", KeyCode::PageUp},
        {"PageDown", KeyCode::PageDown},
        {"Insert", KeyCode::Insert},
        {"F1", KeyCode::F1},
        {"F2", KeyCode::F2},
        {"F3", KeyCode::F3},
        {"F4", KeyCode::F4},
        {"F5", KeyCode::F5},
        {"F6", KeyCode::F6},
        {"F7", KeyCode::F7},
        {"F8", KeyCode::F8},
        {"F9", KeyCode::F9},
        {"F10", KeyCode::F10},
        {"F11", KeyCode::F11},
        {"F12", KeyCode::F12},
    };
    return names;
}

} // namespace

int InputScript::KeyCodeFromName(const std::string &name) {
    // A single character names its own key: "7" is the 7 key (code 55), not key code 7.
    // Longer numbers are key codes ("55").
    int64_t n = 0;
    // A number that parses but lies outside the code range ends here with 0. Text that is no
    // number, or one too big for 64 bits, falls through to the name table.
    if (name.size() > 1 && ToInt64(name, n)) {
        return n > 0 && n < KeyCode::Count ? static_cast<int>(n) : 0;
    }
    if (name.size() == 1) {
        char c = name[0];
        // Key codes for letters are the lower-case ones, so "Q" and "q" both give 113.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        // Only printable ASCII passes. Bytes of a UTF-8 sequence fail whether char is signed (they
        // are negative) or unsigned (they are above 127).
        if (c > ' ' && c < 127) {
            return static_cast<unsigned char>(c);
        }
        return 0;
    }
    auto it = Names().find(name);
    return it != Names().end() ? it->second : 0;
}

void InputScript::AddCommand(const std::string &name, CommandHandler handler, CommandCheck check) {
    // Adding a name a second time replaces both functions. The built-in names are matched before
    // this table is searched, so an entry called "key" would not be reached.
    Commands()[name] = Custom{std::move(handler), std::move(check)};
}

InputScript InputScript::Parse(const std::string &text, const std::string &fileName) {
    InputScript script;
    std::istringstream in(text);
    std::string lineText;
    int lineNo = 0;
    while (std::getline(in, lineText)) {
        // Blank and comment lines are counted too, so the number in an error message matches the
        // one in a text editor.
        ++lineNo;
        // Files with CRLF line ends leave a '\r' here. Splitting into words would drop it, but the
        // text command takes the raw line and would type it.
        if (!lineText.empty() && lineText.back() == '\r') {
            lineText.pop_back();
        }
        // Always throws, so the code after a failed check can rely on that check having passed.
        auto fail = [&](const std::string &why) {
            throw InputScriptError(fileName + ":" + std::to_string(lineNo) + ": " + why);
        };
        std::istringstream words(lineText);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            // A '#' starts a comment only at the beginning of a word; "a#b" stays whole. For the
            // same reason the '#' key has to be given by its code, 35.
            if (word[0] == '#') {
                break;
            }
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        Event e;
        e.line = lineNo;
        if (!ToInt64(w[0], e.ms) || e.ms < 0) {
            fail("expected a time in milliseconds (a whole number, 0 or more), got \"" + w[0] +
                 "\"");
        }
        if (w.size() < 2) {
            fail("expected a command after the time (key, pad, pointer, wheel, text, close, quit)");
        }
        e.command = w[1];
        e.args.assign(w.begin() + 2, w.end());
        // Refers into e, so it must not be used once e has been moved into the list at the end of
        // the loop.
        const auto &a = e.args;
        if (e.command == "key") {
            if (a.size() != 2 || (a[0] != "down" && a[0] != "up")) {
                fail("expected \"key down CODE\" or \"key up CODE\"");
            }
            e.down = a[0] == "down";
            e.code = KeyCodeFromName(a[1]);
            if (e.code == 0) {
                fail("unknown key \"" + a[1] + "\" (a code from 1 to 511 or a key name)");
            }
        } else if (e.command == "pointer") {
            if (a.size() != 4 || (a[0] != "down" && a[0] != "move" && a[0] != "up")) {
                fail("expected \"pointer down|move|up ID X Y\"");
            }
            e.pointerKind = a[0] == "down" ? 0 : (a[0] == "move" ? 1 : 2);
            int64_t id = 0;
            // The conversion comes first in the condition, so the range is tested only on a number
            // that was really read.
            if (!ToInt64(a[1], id) || id < -1 || id > 63) {
                fail("pointer ID must be -1 (the mouse) or a finger number 0 to 63, got \"" + a[1] +
                     "\"");
            }
            e.pointerId = static_cast<int>(id);
            if (!ToFloat(a[2], e.position.x) || !ToFloat(a[3], e.position.y)) {
                fail("pointer X and Y must be numbers (window pixels)");
            }
        } else if (e.command == "pad") {
            // MS pad down|up BUTTON [PAD]: a gamepad button by its position.
            if ((a.size() != 2 && a.size() != 3) || (a[0] != "down" && a[0] != "up")) {
                fail("expected \"pad down BUTTON [PAD]\" or \"pad up BUTTON [PAD]\"");
            }
            e.down = a[0] == "down";
            const auto button = PadButtonFromName(a[1]);
            if (!button) {
                fail("unknown pad button \"" + a[1] +
                     "\" (DpadUp, DpadDown, DpadLeft, DpadRight, South, East, West, North, "
                     "Start, Back)");
            }
            e.button = *button;
            int64_t pad = 0;
            // Without a third word the pad stays 0, the first one.
            if (a.size() == 3 && (!ToInt64(a[2], pad) || pad < 0 || pad > 15)) {
                fail("pad number must be 0 to 15, got \"" + a[2] + "\"");
            }
            e.pad = static_cast<int>(pad);
        } else if (e.command == "wheel") {
            if (a.size() != 1 || !ToFloat(a[0], e.wheel)) {
                fail("expected \"wheel DY\" with a number");
            }
        } else if (e.command == "text") {
            // Taken from the raw line, not from the words, so inner spaces and '#' survive: "100
            // text a  # b" types "a  # b". The time before it is a plain number, so the first
            // "text" found is the command itself.
            size_t at = lineText.find("text");
            e.text = at == std::string::npos ? std::string() : lineText.substr(at + 4);
            // Only the one separating space goes; further leading spaces are part of the typed
            // text.
            if (!e.text.empty() && e.text[0] == ' ') {
                e.text.erase(0, 1);
            }
        } else if (e.command == "quit" || e.command == "close") {
            if (!a.empty()) {
                fail("\"" + e.command + "\" takes nothing after it");
            }
        } else {
            auto it = Commands().find(e.command);
            if (it == Commands().end()) {
                fail("unknown command \"" + e.command +
                     "\" (expected key, pad, pointer, wheel, text, close or quit)");
            }
            // Runs the command's own check now and rethrows its complaint with the file and line
            // in front.
            if (it->second.check) {
                try {
                    it->second.check(a);
                } catch (const std::exception &ex) {
                    fail(e.command + ": " + ex.what());
                }
            }
        }
        script.events_.push_back(std::move(e));
    }
    // Lines out of time order are played in time order; equal times keep file order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event &x, const Event &y) { return x.ms < y.ms; });
    return script;
}

// Names must match exactly, including case. An unknown name gives nothing rather than Other, so
// Parse can tell a misspelling from a button.
std::optional<Platform::PadButton> InputScript::PadButtonFromName(const std::string &name) {
    using B = Platform::PadButton;
    static const std::pair<const char *, B> kNames[] = {
        {"DpadUp", B::DpadUp},     {"DpadDown", B::DpadDown},
        {"DpadLeft", B::DpadLeft}, {"DpadRight", B::DpadRight},
        {"South", B::South},       {"East", B::East},
        {"West", B::West},         {"North", B::North},
        {"Start", B::Start},       {"Back", B::Back}};
    for (const auto &[n, b] : kNames) {
        if (name == n) {
            return b;
        }
    }
    return std::nullopt;
}

// Throws InputScriptError both when the file cannot be read and when a line is wrong; the path
// becomes the file name in Parse's messages.
InputScript InputScript::Load(const std::string &path) {
    // Scripts are bounded like every text file the game reads (64 MiB).
    std::string error;
    std::optional<std::string> text = ReadFile(path, &error, kTextFileLimit);
    if (!text) {
        throw InputScriptError("cannot read the input script " + error);
    }
    return Parse(*text, path);
}

void InputScript::FeedUntil(int64_t nowMs) {
    // Relies on the list being sorted: the first event still in the future ends the loop. With
    // events at 0, 100 and 250 ms, FeedUntil(100) feeds two and leaves the cursor on the third.
    while (next_ < events_.size() && events_[next_].ms <= nowMs) {
        // The cursor moves on before the event is acted on, so an event whose handler throws is
        // not played again.
        const Event &e = events_[next_++];
        if (e.command == "key") {
            // Stamped at the moment the script names, not the frame that reads it.
            Input::QueueKey(e.code, e.down, static_cast<int64_t>(e.ms) * 1'000'000);
        } else if (e.command == "pointer") {
            // Stamped at the moment the script names, as keys are.
            const auto at = static_cast<int64_t>(e.ms) * 1'000'000;
            // The mouse has ID -1 and its presses are always the left button; IDs from 0 up go in
            // as fingers.
            if (e.pointerId < 0) {
                if (e.pointerKind == 1) {
                    Input::QueueMouseMove(e.position, at);
                } else {
                    Input::QueueMouseButton(0, e.pointerKind == 0, e.position, at);
                }
            } else {
                Input::QueueFinger(e.pointerId,
                                   e.pointerKind == 0   ? TouchPhase::Began
                                   : e.pointerKind == 1 ? TouchPhase::Moved
                                                        : TouchPhase::Ended,
                                   e.position, at);
            }
        } else if (e.command == "pad") {
            // Goes through GamepadMap rather than straight to Input, so a scripted button takes
            // the same mapping to keys.
            GamepadMap::Button(e.pad, e.button, e.down, static_cast<int64_t>(e.ms) * 1'000'000);
        } else if (e.command == "wheel") {
            Input::QueueWheel({0.0f, e.wheel});
        } else if (e.command == "text") {
            Input::QueueText(e.text);
        } else if (e.command == "quit") {
            Log::Info("Input script: quit at " + std::to_string(e.ms) + " ms");
            // Only sets a flag. Events due in the same call are still fed after it.
            quit_ = true;
        } else if (e.command == "close") {
            Log::Info("Input script: the window is closed at " + std::to_string(e.ms) + " ms");
            // Stays set until TakeCloseRequest reads it, so two close lines fed before that count
            // as one request.
            close_ = true;
        } else {
            // Looked up by name at play time, so a handler replaced after parsing is the one that
            // runs.
            auto it = Commands().find(e.command);
            if (it != Commands().end() && it->second.handler) {
                try {
                    it->second.handler(e.args);
                } catch (const std::exception &ex) {
                    // A failing command is logged with its script line and playback goes on with
                    // the next event.
                    Log::Error("Input script line " + std::to_string(e.line) + ": " + ex.what());
                }
            }
        }
    }
}

} // namespace Engine
