// Key, mouse, wheel, finger and text state of the current frame.
#include "engine/input/Input.h"

#include "engine/input/InputState.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/scene/PointerEventData.h"
#include "engine/time/Clock.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Engine {

namespace {

// held lasts until the release, while down and up are edges that BeginFrame clears. A tap that
// starts and ends within one frame leaves both edges set and held false.
struct Button {
    bool held = false;
    bool down = false;
    bool up = false;
};

// What the getters read. Held flags, mouse positions and fingers still down carry over from frame
// to frame; edges, scroll, text, anyDown and the event lists last for one frame.
struct State {
    std::array<Button, KeyCode::Count> keys{};
    std::array<Button, 3> mouse{};
    std::array<Vec2, 3> mousePress{};
    Vec2 mousePosition;
    Vec2 scroll;
    std::vector<Touch> touches;
    std::string text;
    bool anyDown = false;
    // Counts held keys only, not mouse buttons, and must change together with the held flags in
    // keys, since anyKey looks at nothing else.
    int heldCount = 0;
    std::vector<KeyEvent> keyEvents;
    std::vector<PadEvent> padEvents;
};

State &S() {
    static State state;
    return state;
}

// Events arrive between frames (platform, scripts, tests) and are applied in order at the
// input step of the next frame, after the previous frame's edges are cleared.
struct Pending {
    // The type decides what the fields mean: code is a key, a mouse button or a finger id, and
    // position carries the wheel's delta for Wheel.
    enum class Type { Key, Pad, MouseButton, MouseMove, Wheel, Finger, Text, ReleaseAll } type;
    int code = 0;
    bool down = false;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
    std::string text;
    int64_t timeNs = 0;
    int pad = -1;
    GamepadButton button = GamepadButton::Other;
};

std::vector<Pending> &Queue() {
    static std::vector<Pending> queue;
    return queue;
}

// The batch being applied, kept apart from Queue() so that an event queued while it runs waits for
// the next batch instead of growing the vector under the loop.
std::vector<Pending> &Work() {
    static std::vector<Pending> work;
    return work;
}

// A press of something already held changes nothing, so key repeat does not raise the down edge
// again.
void Press(Button &b) {
    if (!b.held) {
        b.held = true;
        b.down = true;
    }
}

// Returns whether it really was held, so that callers record a release only for a real change.
bool ReleaseButton(Button &b) {
    if (b.held) {
        b.held = false;
        b.up = true;
        return true;
    }
    return false;
}

} // namespace

// The range check comes before the array access, so code 0, negative codes and codes past the
// table read as not pressed.
bool Input::GetKeyDown(int code) {
    return code > 0 && code < KeyCode::Count && S().keys[static_cast<size_t>(code)].down;
}
bool Input::GetKey(int code) {
    return code > 0 && code < KeyCode::Count && S().keys[static_cast<size_t>(code)].held;
}
bool Input::GetKeyUp(int code) {
    return code > 0 && code < KeyCode::Count && S().keys[static_cast<size_t>(code)].up;
}
// The down edge is included so that a key tapped and let go within one frame still counts, though
// it is no longer held.
bool Input::GetKeyThisFrame(int code) {
    return GetKey(code) || GetKeyDown(code);
}
bool Input::anyKeyDown() {
    return S().anyDown;
}
bool Input::anyKey() {
    return S().heldCount > 0;
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < 3 && S().mouse[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButton(int button) {
    return button >= 0 && button < 3 && S().mouse[static_cast<size_t>(button)].held;
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < 3 && S().mouse[static_cast<size_t>(button)].up;
}
// Where the button last went down, which stays readable during a drag and after the release.
Vec2 Input::mousePressPosition(int button) {
    return button >= 0 && button < 3 ? S().mousePress[static_cast<size_t>(button)] : Vec2{};
}

Vec2 Input::mousePosition() {
    return S().mousePosition;
}
Vec2 Input::mouseScrollDelta() {
    return S().scroll;
}

int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int index) {
    const auto &t = S().touches;
    if (index < 0 || static_cast<size_t>(index) >= t.size()) {
        return {};
    }
    return t[static_cast<size_t>(index)];
}

const std::string &Input::inputString() {
    return S().text;
}

const std::vector<KeyEvent> &Input::GetKeyEvents() {
    return S().keyEvents;
}
const std::vector<PadEvent> &Input::GetPadEvents() {
    return S().padEvents;
}

int64_t Input::clockNanoseconds() {
    // Split to stay exact and clear of overflow for long runs.
    const int64_t t = Clock::Ticks();
    const int64_t f = Clock::Frequency();
    // Whole seconds and the remainder are converted apart. At 10,000,000 ticks a second,
    // 25,000,000 ticks give 2 s plus 5,000,000 left over, so 2,000,000,000 + 500,000,000 ns.
    return t / f * 1'000'000'000 + (t % f) * 1'000'000'000 / f;
}

static void ApplyKey(int code, bool down, int64_t timeNs, int pad) {
    if (code <= 0 || code >= KeyCode::Count) {
        return;
    }
    State &s = S();
    Button &b = s.keys[static_cast<size_t>(code)];
    if (down) {
        // The count, anyDown and the event list change only on a real transition, tested before
        // Press sets held; afterwards a repeat would look the same as a first press.
        if (!b.held) {
            ++s.heldCount;
            s.anyDown = true;
            s.keyEvents.push_back({code, true, timeNs, pad});
        }
        Press(b);
    } else if (ReleaseButton(b)) {
        --s.heldCount;
        s.keyEvents.push_back({code, false, timeNs, pad});
    }
}

static void ApplyMouseButton(int button, bool down, Vec2 position, int64_t timeNs) {
    State &s = S();
    s.mousePosition = position;
    if (button >= 0 && button < 3) {
        Button &b = s.mouse[static_cast<size_t>(button)];
        if (down) {
            // Only a fresh press moves the press position, so a repeated down during a drag keeps
            // the place where it began.
            if (!b.held) {
                s.anyDown = true;
                s.mousePress[static_cast<size_t>(button)] = position;
            }
            Press(b);
        } else {
            ReleaseButton(b);
        }
    }
    // The dispatcher hears of each button event, including those of buttons beyond the three
    // tracked here.
    PointerDispatcher::Queue(kMousePointerId,
                             down ? PointerDispatcher::Kind::Down : PointerDispatcher::Kind::Up,
                             position, button, timeNs);
}

static void ApplyMouseMove(Vec2 position, int64_t timeNs) {
    S().mousePosition = position;
    PointerDispatcher::Queue(kMousePointerId, PointerDispatcher::Kind::Move, position, 0, timeNs);
}

static void ApplyWheel(Vec2 delta) {
    // Adds up, since several wheel events may arrive within one frame.
    S().scroll += delta;
}

static void ApplyFinger(int fingerId, TouchPhase phase, Vec2 position, int64_t timeNs) {
    State &s = S();
    auto it = std::find_if(s.touches.begin(), s.touches.end(),
                           [&](const Touch &t) { return t.fingerId == fingerId; });
    if (phase == TouchPhase::Began) {
        if (it == s.touches.end()) {
            s.touches.push_back(Touch{fingerId, position, {}, TouchPhase::Began});
        } else {
            // The finger is still listed, for instance when it lifted and touched again within one
            // frame, so its entry is reused and each id stays in the list once.
            it->deltaPosition = position - it->position;
            it->position = position;
            it->phase = TouchPhase::Began;
        }
        PointerDispatcher::Queue(fingerId, PointerDispatcher::Kind::Down, position, 0, timeNs);
        return;
    }
    if (it == s.touches.end()) {
        // A move or lift of a finger we never saw go down (it went down before start).
        return;
    }
    // Moves within a frame add up: from x 10 to 14 and then to 17 gives a delta of 7, not 3.
    it->deltaPosition += position - it->position;
    it->position = position;
    if (phase == TouchPhase::Moved) {
        // A finger that touches and moves in the same frame stays Began, or readers of the phase
        // would miss its start.
        if (it->phase != TouchPhase::Began) {
            it->phase = TouchPhase::Moved;
        }
        PointerDispatcher::Queue(fingerId, PointerDispatcher::Kind::Move, position, 0, timeNs);
    } else {
        it->phase = phase == TouchPhase::Canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        PointerDispatcher::Queue(fingerId,
                                 phase == TouchPhase::Canceled ? PointerDispatcher::Kind::Cancel
                                                               : PointerDispatcher::Kind::Up,
                                 position, 0, timeNs);
    }
}

static void ApplyText(const std::string &utf8) {
    S().text += utf8;
}

// Lets go of everything through the same edges and events as real releases, so that readers and
// the pointer dispatcher see each hold end.
static void ApplyReleaseAll(int64_t timeNs) {
    State &s = S();
    for (size_t i = 0; i < s.keys.size(); ++i) {
        // ReleaseButton is true only for keys that were held. The event carries pad -1 whichever
        // device pressed the key.
        if (ReleaseButton(s.keys[i]))
            s.keyEvents.push_back({static_cast<int>(i), false, timeNs, -1});
    }
    // ReleaseButton leaves the count alone, so it is set to zero once all keys are up.
    s.heldCount = 0;
    for (int b = 0; b < 3; ++b) {
        if (s.mouse[static_cast<size_t>(b)].held) {
            // Going through ApplyMouseButton also sends the dispatcher an Up at the last known
            // mouse position.
            ApplyMouseButton(b, false, s.mousePosition, timeNs);
        }
    }
    for (Touch &t : s.touches) {
        // Fingers that lifted earlier in this frame have already had their Up or Cancel and must
        // not get a second one.
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            t.phase = TouchPhase::Canceled;
            PointerDispatcher::Queue(t.fingerId, PointerDispatcher::Kind::Cancel, t.position, 0,
                                     timeNs);
        }
    }
}

void Input::QueueKey(int code, bool down) {
    QueueKey(code, down, clockNanoseconds());
}
namespace {
Input::KeyFilter &Filter() {
    static Input::KeyFilter filter = nullptr;
    return filter;
}
} // namespace

void Input::SetKeyFilter(KeyFilter filter) {
    Filter() = filter;
}

namespace {
Input::KeyCapture &Capture() {
    static Input::KeyCapture capture;
    return capture;
}

// A press while the keyboard is captured goes to the capture; a release still lets go of a
// key the game holds.
void ApplyCapturedKey(int code, bool down, int64_t timeNs, int pad) {
    if (!down) {
        ApplyKey(code, false, timeNs, pad);
        return;
    }
    // A repeat of a key the game already holds is not offered to the capture as a new press.
    if (code <= 0 || code >= KeyCode::Count || S().keys[static_cast<size_t>(code)].held) {
        return;
    }
    // A copy: the capture may give the keyboard back.
    Input::KeyCapture capture = Capture();
    // The key is never marked held, so game code does not see this press, and its later release
    // finds nothing to let go of.
    capture(code);
}
} // namespace

// An empty function ends the capture, and keys flow to the game again.
void Input::SetKeyCapture(KeyCapture capture) {
    Capture() = std::move(capture);
}

bool Input::keyCaptured() {
    return static_cast<bool>(Capture());
}

void Input::QueueKey(int code, bool down, int64_t timeNs, int pad) {
    // The filter is asked at queueing time and only for events without a pad number. Where it
    // answers false, the press or release never enters the queue.
    if (pad < 0 && Filter() != nullptr && !Filter()(code, down)) {
        return;
    }
    Pending p{Pending::Type::Key, code, down, {}, TouchPhase::Began, {}};
    p.timeNs = timeNs;
    p.pad = pad;
    Queue().push_back(std::move(p));
}
void Input::QueuePadButton(int pad, GamepadButton button, bool down, int64_t timeNs) {
    Pending p{Pending::Type::Pad, 0, down, {}, TouchPhase::Began, {}};
    p.timeNs = timeNs;
    p.pad = pad;
    p.button = button;
    Queue().push_back(std::move(p));
}
void Input::QueueMouseButton(int button, bool down, Vec2 position) {
    QueueMouseButton(button, down, position, clockNanoseconds());
}
void Input::QueueMouseButton(int button, bool down, Vec2 position, int64_t timeNs) {
    Pending p{Pending::Type::MouseButton, button, down, position, TouchPhase::Began, {}};
    p.timeNs = timeNs;
    Queue().push_back(std::move(p));
}
void Input::QueueMouseMove(Vec2 position) {
    QueueMouseMove(position, clockNanoseconds());
}
void Input::QueueMouseMove(Vec2 position, int64_t timeNs) {
    Pending p{Pending::Type::MouseMove, 0, false, position, TouchPhase::Began, {}};
    p.timeNs = timeNs;
    Queue().push_back(std::move(p));
}
void Input::QueueWheel(Vec2 delta) {
    // Wheel and text events carry no time; their timeNs stays 0 and is not read when they are
    // applied.
    Queue().push_back({Pending::Type::Wheel, 0, false, delta, TouchPhase::Began, {}});
}
void Input::QueueFinger(int fingerId, TouchPhase phase, Vec2 position) {
    QueueFinger(fingerId, phase, position, clockNanoseconds());
}
void Input::QueueFinger(int fingerId, TouchPhase phase, Vec2 position, int64_t timeNs) {
    Pending p{Pending::Type::Finger, fingerId, false, position, phase, {}};
    p.timeNs = timeNs;
    Queue().push_back(std::move(p));
}
void Input::QueueText(const std::string &utf8) {
    Queue().push_back({Pending::Type::Text, 0, false, {}, TouchPhase::Began, utf8});
}
void Input::ReleaseAll() {
    ReleaseAll(clockNanoseconds());
}
// Queued like any other event so that it keeps its place: presses queued before it are released,
// and presses queued after it stay held.
void Input::ReleaseAll(int64_t timeNs) {
    Pending p{Pending::Type::ReleaseAll, 0, false, {}, TouchPhase::Began, {}};
    p.timeNs = timeNs;
    Queue().push_back(std::move(p));
}

void InputState::ApplyPending() {
    std::vector<Pending> &work = Work();
    work.clear();
    // The swap empties the queue before anything is applied and lets the two vectors trade their
    // storage instead of allocating anew.
    work.swap(Queue());
    for (const Pending &p : work) {
        switch (p.type) {
        case Pending::Type::Key:
            // Asked anew for each event, because a capture may end itself halfway through. If the
            // first of two queued presses does so, the second already reaches the game.
            if (Capture()) {
                ApplyCapturedKey(p.code, p.down, p.timeNs, p.pad);
            } else {
                ApplyKey(p.code, p.down, p.timeNs, p.pad);
            }
            break;
        case Pending::Type::Pad:
            // Presses are hidden while the keyboard is captured, but releases pass, so that a
            // reader of pad events is not left with a button that seems held.
            if (!Capture() || !p.down) {
                S().padEvents.push_back({p.pad, p.button, p.down, p.timeNs});
            }
            break;
        case Pending::Type::MouseButton:
            ApplyMouseButton(p.code, p.down, p.position, p.timeNs);
            break;
        case Pending::Type::MouseMove:
            ApplyMouseMove(p.position, p.timeNs);
            break;
        case Pending::Type::Wheel:
            ApplyWheel(p.position);
            break;
        case Pending::Type::Finger:
            ApplyFinger(p.code, p.phase, p.position, p.timeNs);
            break;
        case Pending::Type::Text:
            // Text typed during a capture is dropped, so the captured key does not also appear in
            // inputString.
            if (!Capture()) {
                ApplyText(p.text);
            }
            break;
        case Pending::Type::ReleaseAll:
            ApplyReleaseAll(p.timeNs);
            break;
        }
    }
    work.clear();
}

// Wipes the state without up edges or release events, unlike ReleaseAll, and drops queued events
// and the capture. The key filter stays set.
void Input::ResetAll() {
    Queue().clear();
    Capture() = {};
    State &s = S();
    s.keys.fill({});
    s.mouse.fill({});
    s.mousePosition = {};
    s.scroll = {};
    s.touches.clear();
    s.text.clear();
    s.anyDown = false;
    s.heldCount = 0;
    s.keyEvents.clear();
    s.padEvents.clear();
    PointerDispatcher::Reset();
}

// Has to run before ApplyPending in a frame; the other way round it would wipe the new edges, text
// and events before anyone read them.
void InputState::BeginFrame() {
    State &s = S();
    for (Button &b : s.keys) {
        b.down = false;
        b.up = false;
    }
    for (Button &b : s.mouse) {
        b.down = false;
        b.up = false;
    }
    s.scroll = {};
    s.text.clear();
    s.anyDown = false;
    s.keyEvents.clear();
    s.padEvents.clear();
    // Lifted fingers are listed for the one frame in which they lifted.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch &t) {
                                       return t.phase == TouchPhase::Ended ||
                                              t.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    for (Touch &t : s.touches) {
        // Began and Moved thus last one frame, and the delta starts from zero because ApplyFinger
        // adds each move to it.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

} // namespace Engine
