// Pointer tracking, hit testing against registered targets and event bubbling.
#include "engine/input/PointerDispatcher.h"

#include "engine/input/Input.h"
#include "engine/input/PointerTarget.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PointerEventData.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace detail {
// Turns queued pointer events into enter, exit, down, up, click and drag calls on the components
// of scene objects. Queue only stores an event; Dispatch later takes the batch, finds the
// registered target with the greatest depth under each position, updates hover and then sends the
// press, drag or release. Down, drag and click climb the parents until some component handles
// them, and this flag is how SendTo learns that a call was left unhandled. Each pointer keeps its
// own state between events, holding objects by handle because handlers may destroy them.
extern bool pointerEventUnhandled;
}

namespace {

struct QueuedEvent {
    int pointerId;
    PointerDispatcher::Kind kind;
    Vec2 position;
    int button;
    int64_t timeNs;
};

struct PointerState {
    int id = 0;
    bool inUse = false;
    Vec2 position;
    Vec2 pressPosition;
    int button = 0;
    // The moment of the pointer's event being handled.
    int64_t timeNs = 0;
    // True between a down and its up or cancel; moves outside that span only change hover.
    bool pressed = false;
    bool dragging = false;
    // The object under the pointer comes first, followed by its parents up to the root.
    std::vector<Handle<GameObject>> hoverChain;
    // The object that was hit by the press, whether or not it handled it. Drags and clicks start
    // from here.
    Handle<GameObject> press;
    // The object that handled the down, possibly a parent of the one hit; it gets the matching up.
    Handle<GameObject> pressHandler;
};

// A target that is also a component is checked through its handle, so one destroyed
// without unregistering is skipped rather than called.
struct TargetEntry {
    IPointerTarget *target;
    Handle<Component> component;
    // Tells a target that never was a component from one whose component is gone, since the handle
    // is empty in both cases.
    bool isComponent;
    bool alive() const { return !isComponent || static_cast<bool>(component); }
};

struct DispatchState {
    std::vector<TargetEntry> targets;
    std::vector<QueuedEvent> queue;
    std::vector<QueuedEvent> work;
    std::vector<PointerState> pointers;
    std::vector<Handle<GameObject>> chainScratch;
};

// One state for the whole program, built on first use, so targets may register at any point of
// start-up.
DispatchState &S() {
    static DispatchState state;
    return state;
}

// Screen distance a held pointer must reach from its press point before moves count as a drag.
constexpr float kDragThreshold = 5.0f;

enum class Event { Enter, Exit, Down, Up, Click, Drag };

// True if a component of the object had its own handler.
bool SendTo(GameObject &object, Event ev, PointerEventData &data) {
    bool handled = false;
    Handle<GameObject> alive(object);
    // Indexed, with the size read again each time round, because a handler may add or remove
    // components and would invalidate an iterator.
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component *c = object.components()[i].get();
        if (!c->isActiveAndEnabled()) {
            continue;
        }
        // Lowered before each call, as the flag may still be up from the previous component. A
        // handler that throws before raising it therefore counts as having handled the event.
        detail::pointerEventUnhandled = false;
        try {
            switch (ev) {
            case Event::Enter:
                c->OnPointerEnter(data);
                break;
            case Event::Exit:
                c->OnPointerExit(data);
                break;
            case Event::Down:
                c->OnPointerDown(data);
                break;
            case Event::Up:
                c->OnPointerUp(data);
                break;
            case Event::Click:
                c->OnPointerClick(data);
                break;
            case Event::Drag:
                c->OnDrag(data);
                break;
            }
        } catch (...) {
            detail::World::ReportException("a pointer event handler");
        }
        if (!detail::pointerEventUnhandled) {
            handled = true;
        }
        // The object itself may have been destroyed by its handler, so its component list must not
        // be read again.
        if (!alive) {
            break;
        }
    }
    return handled;
}

// From the object up through its parents to the first that handles the event.
GameObject *Bubble(GameObject *start, Event ev, PointerEventData &data) {
    for (GameObject *o = start; o != nullptr;) {
        Handle<GameObject> alive(*o);
        Transform *parent = o->transform().parent();
        // The parent is noted before the handlers run, because afterwards the object may be gone
        // and could no longer be asked for it.
        Handle<GameObject> parentAlive(parent != nullptr ? &parent->gameObject() : nullptr);
        if (SendTo(*o, ev, data)) {
            // Null if the handler destroyed its own object, so callers cannot tell that from
            // nobody handling the event.
            return alive.get();
        }
        o = parentAlive.get();
    }
    return nullptr;
}

// Finds the pointer's state, or takes a free slot, or grows the list. Growing moves the states, so
// a reference from an earlier call must not be kept across this one.
PointerState &StateFor(int id) {
    DispatchState &s = S();
    for (PointerState &p : s.pointers) {
        if (p.inUse && p.id == id) {
            return p;
        }
    }
    for (PointerState &p : s.pointers) {
        if (!p.inUse) {
            p.inUse = true;
            p.id = id;
            return p;
        }
    }
    s.pointers.emplace_back();
    s.pointers.back().inUse = true;
    s.pointers.back().id = id;
    return s.pointers.back();
}

PointerEventData MakeData(const PointerState &p, Vec2 delta) {
    PointerEventData d;
    d.pointerId = p.id;
    d.position = p.position;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.button = p.button;
    d.timeNs = p.timeNs;
    d.pointerPress = p.press.get();
    d.dragging = p.dragging;
    if (!p.hoverChain.empty()) {
        d.pointerEnter = p.hoverChain.front().get();
    }
    return d;
}

bool Contains(const std::vector<Handle<GameObject>> &chain, const Handle<GameObject> &h) {
    return std::find(chain.begin(), chain.end(), h) != chain.end();
}

// Enter and exit go to each object of the chain (the hit object and its parents) that
// the pointer came into or left, without bubbling, as a pointer moving within a button
// onto its label stays "in" the button.
void UpdateHover(PointerState &p, GameObject *hit) {
    DispatchState &s = S();
    std::vector<Handle<GameObject>> &next = s.chainScratch;
    next.clear();
    for (GameObject *o = hit; o != nullptr;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        next.emplace_back(*o);
    }
    // The usual case of a pointer staying on the same object ends here, with no calls made.
    if (next == p.hoverChain) {
        return;
    }
    PointerEventData data = MakeData(p, {});
    // MakeData took the old object from hoverChain, which is replaced only after the calls;
    // handlers are told the new one.
    data.pointerEnter = hit;
    for (const Handle<GameObject> &h : p.hoverChain) {
        if (!Contains(next, h)) {
            if (GameObject *o = h.get()) {
                SendTo(*o, Event::Exit, data);
            }
        }
    }
    // Exits run from the innermost object outward, enters from the outermost inward. Going from a
    // label in button A to button B on the same panel gives exit label, exit A, enter B, and
    // nothing for the panel.
    for (auto it = next.rbegin(); it != next.rend(); ++it) {
        if (!Contains(p.hoverChain, *it)) {
            if (GameObject *o = it->get()) {
                SendTo(*o, Event::Enter, data);
            }
        }
    }
    // The old chain's buffer becomes the next scratch, so nothing is allocated.
    p.hoverChain.swap(next);
}

// True if one object lies above the other in the hierarchy, so a press on a button's label
// released on the button's edge still clicks. Two siblings do not match.
bool SameBranch(GameObject *a, GameObject *b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return a->transform().IsChildOf(b->transform()) || b->transform().IsChildOf(a->transform());
}

// Sends the remaining exits, then frees the slot for StateFor to hand to another pointer.
void Release(PointerState &p) {
    UpdateHover(p, nullptr);
    p.inUse = false;
    p.pressed = false;
    p.dragging = false;
    p.press.reset();
    p.pressHandler.reset();
}

void Handle1(const QueuedEvent &e) {
    PointerState &p = StateFor(e.pointerId);
    Vec2 delta = e.position - p.position;
    p.position = e.position;
    p.timeNs = e.timeNs;
    GameObject *hit = PointerDispatcher::HitTest(e.position);
    // Comes before the switch, so an object gets its enter before the down that lands on it.
    UpdateHover(p, hit);
    switch (e.kind) {
    case PointerDispatcher::Kind::Down: {
        p.pressed = true;
        p.dragging = false;
        p.button = e.button;
        p.pressPosition = e.position;
        // Must be set before MakeData, which copies it into the event as pointerPress.
        p.press = Handle<GameObject>(hit);
        PointerEventData data = MakeData(p, delta);
        p.pressHandler = Handle<GameObject>(Bubble(hit, Event::Down, data));
        break;
    }
    case PointerDispatcher::Kind::Move: {
        if (p.pressed) {
            // Once set, dragging stays on even if the pointer returns to its press point. Pressed
            // at (100, 100), a move to (103, 104) is exactly 5 away and starts the drag.
            if (!p.dragging && Vec2::Distance(p.position, p.pressPosition) >= kDragThreshold) {
                p.dragging = true;
            }
            if (p.dragging) {
                PointerEventData data = MakeData(p, delta);
                // Goes to the pressed object, not the one now under the pointer, so a drag
                // continues outside its bounds. The delta covers this move alone; the full
                // distance follows from pressPosition.
                Bubble(p.press.get(), Event::Drag, data);
            }
        }
        break;
    }
    case PointerDispatcher::Kind::Up:
    case PointerDispatcher::Kind::Cancel: {
        if (p.pressed) {
            PointerEventData data = MakeData(p, delta);
            // The handler of the down gets the up directly, wherever the pointer is by now. If
            // there was none, or it is gone, the up climbs from the pressed object instead.
            if (GameObject *handler = p.pressHandler.get()) {
                SendTo(*handler, Event::Up, data);
            } else {
                Bubble(p.press.get(), Event::Up, data);
            }
            // Read from the handle only after the up was sent: if that destroyed the object this
            // is null, and no click follows.
            GameObject *pressed = p.press.get();
            // A cancel sends the up but no click. A drag does not prevent a click; the event's
            // dragging field lets a handler tell the two apart.
            if (e.kind == PointerDispatcher::Kind::Up && SameBranch(hit, pressed)) {
                PointerEventData click = MakeData(p, delta);
                Bubble(pressed, Event::Click, click);
            }
        }
        p.pressed = false;
        p.dragging = false;
        p.press.reset();
        p.pressHandler.reset();
        // A finger that lifts leaves; the mouse stays where it is.
        if (e.pointerId != kMousePointerId) {
            Release(p);
        }
        break;
    }
    }
}

} // namespace

void IPointerTarget::Register(IPointerTarget *target) {
    auto &t = S().targets;
    if (target == nullptr) {
        return;
    }
    for (const TargetEntry &e : t) {
        // A dead entry with the same address does not count as a duplicate, since a new object may
        // have been created where the old one was.
        if (e.target == target && e.alive()) {
            return;
        }
    }
    auto *component = dynamic_cast<Component *>(target);
    t.push_back({target, Handle<Component>(component), component != nullptr});
}

void IPointerTarget::Unregister(IPointerTarget *target) {
    auto &t = S().targets;
    t.erase(std::remove_if(t.begin(), t.end(),
                           [target](const TargetEntry &e) { return e.target == target; }),
            t.end());
}

void PointerDispatcher::Queue(int pointerId, Kind kind, Vec2 position, int button, int64_t timeNs) {
    // A time stamp of 0 stands for none given and is replaced by the current clock.
    S().queue.push_back(
        {pointerId, kind, position, button, timeNs != 0 ? timeNs : Input::clockNanoseconds()});
}

GameObject *PointerDispatcher::HitTest(Vec2 screenPosition) {
    IPointerTarget *best = nullptr;
    int64_t bestDepth = 0;
    auto &targets = S().targets;
    bool dead = false;
    for (const TargetEntry &e : targets) {
        // Must come before any call on the target, whose memory may already be gone. Removal waits
        // until after the loop, as erasing here would upset the iteration.
        if (!e.alive()) {
            dead = true;
            continue;
        }
        IPointerTarget *t = e.target;
        GameObject &o = t->PointerObject();
        if (!o.activeInHierarchy() || !t->PointerHitTest(screenPosition)) {
            continue;
        }
        int64_t d = t->PointerDepth();
        // With equal depth the target registered later wins.
        if (best == nullptr || d >= bestDepth) {
            best = t;
            bestDepth = d;
        }
    }
    if (dead) {
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [](const TargetEntry &e) { return !e.alive(); }),
                      targets.end());
    }
    return best != nullptr ? &best->PointerObject() : nullptr;
}

void PointerDispatcher::Dispatch() {
    DispatchState &s = S();
    s.work.clear();
    // Events queued by handlers during the loop land in the other buffer and wait for the next
    // Dispatch, so the list being walked does not change.
    s.work.swap(s.queue);
    for (const QueuedEvent &e : s.work) {
        Handle1(e);
    }
    s.work.clear();
    // Hover follows UI that moves or appears under a still pointer, now.
    for (PointerState &p : s.pointers) {
        // That is the mouse, once it has sent an event, and fingers still touching; a lifted
        // finger has given up its slot.
        if (p.inUse) {
            p.timeNs = Input::clockNanoseconds();
            UpdateHover(p, HitTest(p.position));
        }
    }
}

bool PointerDispatcher::IsPointerOverTarget(int pointerId) {
    for (const PointerState &p : S().pointers) {
        if (p.inUse && p.id == pointerId) {
            // Answers from the hover found by the last update, without a new hit test; an object
            // destroyed since then counts as not there.
            return !p.hoverChain.empty() && p.hoverChain.front();
        }
    }
    return false;
}

size_t PointerDispatcher::targetCount() {
    // Includes entries whose component has died until the next HitTest drops them.
    return S().targets.size();
}

// Forgets queued events and pointers without sending exits or ups. Registered targets stay, as
// they remove themselves through Unregister.
void PointerDispatcher::Reset() {
    DispatchState &s = S();
    s.queue.clear();
    s.pointers.clear();
}

} // namespace Engine
