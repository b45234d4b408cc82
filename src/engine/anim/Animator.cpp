/*
 * Plays an AnimatorController on a game object. UpdateAll ticks the registered animators; Tick
 * advances each layer's clock, queues the events it passed, tries the transitions, then writes
 * frames and curve values to the object and only after that calls event handlers. Bind comes
 * before controller data is used: it fits values_ and layers_ to the controller, and the rest of
 * the code indexes them by the positions that Link stored. Parameters of every type are floats in
 * values_, which all layers share.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// The list UpdateAll walks. It holds plain pointers, so the constructor and destructor must keep
// it in step with the living animators.
std::vector<Animator *> &Animators() {
    // Never freed: components may outlive static destruction order at exit.
    static auto *animators = new std::vector<Animator *>();
    return *animators;
}

// A loop of a clip passed within one frame is at most this many times (a frame after a
// long stall on a very short looping clip must not fire thousands of events).
constexpr int kMaxLoopsPerTick = 64;

// Writes one curve value to the field named by curve.property. A name not listed here, or a
// component the target lacks, changes nothing and logs nothing. Only "active" looks at isSelf.
void ApplyCurve(GameObject &target, const AnimationCurve &curve, float value, bool isSelf) {
    const std::string &p = curve.property;
    Transform &t = target.transform();
    auto colorOf = [&](auto setter) {
        // An object with both a SpriteRenderer and a Graphic gets the value on both. The setter
        // changes one channel, so the other three keep theirs.
        if (auto *sr = target.GetComponent<SpriteRenderer>())
            setter(sr->color);
        if (auto *g = target.GetComponent<Graphic>())
            setter(g->color);
    };
    if (p == "position.x")
        t.localPosition.x = value;
    else if (p == "position.y")
        t.localPosition.y = value;
    else if (p == "position.z")
        t.localPosition.z = value;
    else if (p == "scale.x")
        t.localScale.x = value;
    else if (p == "scale.y")
        t.localScale.y = value;
    else if (p == "scale.z")
        t.localScale.z = value;
    else if (p == "rotation.z")
        t.localEulerZ = value;
    else if (p == "color.r")
        colorOf([&](Color &c) { c.r = value; });
    else if (p == "color.g")
        colorOf([&](Color &c) { c.g = value; });
    else if (p == "color.b")
        colorOf([&](Color &c) { c.b = value; });
    else if (p == "color.a")
        colorOf([&](Color &c) { c.a = value; });
    else if (p == "anchoredPosition.x") {
        if (auto *rt = target.GetComponent<RectTransform>())
            rt->anchoredPosition.x = value;
    } else if (p == "anchoredPosition.y") {
        if (auto *rt = target.GetComponent<RectTransform>())
            rt->anchoredPosition.y = value;
    } else if (p == "sizeDelta.x") {
        if (auto *rt = target.GetComponent<RectTransform>())
            rt->sizeDelta.x = value;
    } else if (p == "sizeDelta.y") {
        if (auto *rt = target.GetComponent<RectTransform>())
            rt->sizeDelta.y = value;
    } else if (p == "fillAmount") {
        if (auto *img = target.GetComponent<Image>())
            img->fillAmount = value;
    } else if (p == "active" && !isSelf) {
        // The value is read as a switch: 0.49 is off, 0.5 is on. The animator's own object is
        // excluded because UpdateAll skips inactive animators, so a clip that switched its own
        // object off could not switch it on again.
        const bool on = value >= 0.5f;
        if (target.activeSelf() != on)
            target.SetActive(on);
    }
}

} // namespace

Animator::Animator() {
    Animators().push_back(this);
}
// Unregisters, so that a later UpdateAll does not copy a pointer to a destroyed animator.
Animator::~Animator() {
    std::erase(Animators(), this);
}

// Logs each distinct text once per animator. A fault such as a curve path without a child is met
// again on every tick and would flood the log.
void Animator::Warn(const std::string &text) {
    if (std::find(warnedNames_.begin(), warnedNames_.end(), text) != warnedNames_.end())
        return;
    warnedNames_.push_back(text);
    Log::Warning("Animator on " + gameObject().name + ": " + text);
}

// Brings the runtime state in line with the assigned controller and returns whether it can be
// played. When it returns true, each layer's current state index is in range, so callers index
// states without a check. It is const so that getters can call it, which is why the members it
// changes are mutable.
bool Animator::Bind() const {
    if (bound_ != runtimeAnimatorController) {
        bound_ = runtimeAnimatorController;
        boundRevision_ = 0;
        // Values and layer clocks go by the old controller's positions and mean nothing in the new
        // one, so both start afresh.
        values_.clear();
        layers_.clear();
        if (bound_) {
            for (const auto &p : bound_->parameters)
                values_.push_back(p.defaultValue);
            layers_.resize(bound_->layers.size());
            for (size_t i = 0; i < layers_.size(); ++i) {
                layers_[i].state = bound_->layers[i].defaultStateIndex;
            }
        }
    }
    if (bound_ && boundRevision_ != bound_->revision()) {
        // Parameters or layers may have been added to a controller built in code.
        boundRevision_ = bound_->revision();
        // Existing values stay and only the tail is filled: with 3 values and 5 parameters, the
        // defaults of 3 and 4 are appended. Values go by position, so new parameters belong at the
        // end of the controller's list.
        for (size_t i = values_.size(); i < bound_->parameters.size(); ++i) {
            values_.push_back(bound_->parameters[i].defaultValue);
        }
        const size_t before = layers_.size();
        layers_.resize(bound_->layers.size());
        for (size_t i = before; i < layers_.size(); ++i) {
            layers_[i].state = bound_->layers[i].defaultStateIndex;
        }
        for (size_t i = 0; i < layers_.size(); ++i) {
            const auto &states = bound_->layers[i].states;
            // An index that no longer fits falls back to the default state; a layer whose index
            // still fits plays on undisturbed.
            if (layers_[i].state < 0 || layers_[i].state >= static_cast<int>(states.size())) {
                layers_[i].state = bound_->layers[i].defaultStateIndex;
            }
        }
    }
    if (bound_ != nullptr) {
        // A controller built in code may have skipped Link: never index past its states.
        for (size_t i = 0; i < layers_.size(); ++i) {
            // A single layer without states makes the whole animator unplayable, as it would have
            // no current state to index.
            const int n = static_cast<int>(bound_->layers[i].states.size());
            if (n == 0)
                return false;
            if (layers_[i].state < 0 || layers_[i].state >= n)
                layers_[i].state = 0;
        }
    }
    return bound_ != nullptr && !layers_.empty();
}

// Does not call Apply, so the object keeps its last sprite and curve values until the next tick or
// Play. The fresh LayerRuntime has entered false, so events at the start of the default state fire
// again.
void Animator::ResetToDefaults() {
    if (!Bind())
        return;
    for (size_t i = 0; i < values_.size(); ++i)
        values_[i] = bound_->parameters[i].defaultValue;
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_[i] = LayerRuntime{};
        layers_[i].state = bound_->layers[i].defaultStateIndex;
    }
}

void Animator::OnEnable() {}
void Animator::OnDisable() {
    ResetToDefaults();
}

// Binds first, so that the index returned fits values_. Without a playable controller it returns
// -1 and logs nothing even with warn set; setters then do nothing and getters give false or 0.
int Animator::ParameterIndex(std::string_view parameter, bool warn) const {
    if (!Bind())
        return -1;
    const int index = bound_->FindParameter(parameter);
    if (index < 0 && warn) {
        const_cast<Animator *>(this)->Warn("parameter \"" + std::string(parameter) +
                                           "\" does not exist");
    }
    return index;
}

// The setters do not look at the parameter's type: SetBool on a float parameter stores 1 or 0.
void Animator::SetBool(std::string_view parameter, bool value) {
    const int i = ParameterIndex(parameter, true);
    if (i >= 0)
        values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
void Animator::SetInteger(std::string_view parameter, int value) {
    const int i = ParameterIndex(parameter, true);
    if (i >= 0)
        values_[static_cast<size_t>(i)] = static_cast<float>(value);
}
void Animator::SetFloat(std::string_view parameter, float value) {
    const int i = ParameterIndex(parameter, true);
    if (i >= 0)
        values_[static_cast<size_t>(i)] = value;
}
// Stays at 1 until a taken transition uses it up, ResetTrigger is called or the animator returns
// to its defaults. Setting it twice before that counts once.
void Animator::SetTrigger(std::string_view parameter) {
    const int i = ParameterIndex(parameter, true);
    if (i >= 0)
        values_[static_cast<size_t>(i)] = 1.0f;
}
void Animator::ResetTrigger(std::string_view parameter) {
    const int i = ParameterIndex(parameter, true);
    if (i >= 0)
        values_[static_cast<size_t>(i)] = 0.0f;
}
bool Animator::GetBool(std::string_view parameter) const {
    const int i = ParameterIndex(parameter, true);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.0f;
}
int Animator::GetInteger(std::string_view parameter) const {
    const int i = ParameterIndex(parameter, true);
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return i >= 0 ? static_cast<int>(std::lround(values_[static_cast<size_t>(i)])) : 0;
}
float Animator::GetFloat(std::string_view parameter) const {
    const int i = ParameterIndex(parameter, true);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}
bool Animator::HasParameter(std::string_view parameter) const {
    return ParameterIndex(parameter, false) >= 0;
}

bool Animator::HasState(std::string_view stateName, int layer) const {
    if (!Bind())
        return false;
    for (size_t l = 0; l < bound_->layers.size(); ++l) {
        if (layer >= 0 && static_cast<int>(l) != layer)
            continue;
        if (bound_->layers[l].FindState(stateName) >= 0)
            return true;
    }
    return false;
}

int Animator::layerCount() const {
    return Bind() ? static_cast<int>(layers_.size()) : 0;
}

std::string Animator::GetCurrentStateName(int layer) const {
    if (!Bind() || layer < 0 || layer >= static_cast<int>(layers_.size()))
        return {};
    const int s = layers_[static_cast<size_t>(layer)].state;
    return s >= 0 ? bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name
                  : std::string();
}

bool Animator::IsInState(std::string_view stateName, int layer) const {
    return Bind() && GetCurrentStateName(layer) == stateName;
}

// A state without a clip, or with a clip of zero length, reports 1 and so counts as played
// through. Nothing caps the value: 3 seconds into a 2-second clip gives 1.5, looping or not.
float Animator::GetCurrentNormalizedTime(int layer) const {
    if (!Bind() || layer < 0 || layer >= static_cast<int>(layers_.size()))
        return 0.0f;
    const LayerRuntime &rt = layers_[static_cast<size_t>(layer)];
    const auto &state =
        bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.state)];
    const float length = state.clip ? state.clip->length() : 0.0f;
    return length > 0.0f ? rt.time / length : 1.0f;
}

int Animator::GetCurrentFrameIndex(int layer) const {
    if (!Bind() || layer < 0 || layer >= static_cast<int>(layers_.size()))
        return -1;
    const LayerRuntime &rt = layers_[static_cast<size_t>(layer)];
    const auto &state =
        bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.state)];
    return state.clip ? state.clip->FrameAt(rt.time) : -1;
}

// The parameter multiplies the state's own speed: 1.5 with a parameter of 2 gives 3. At 0 the clip
// stands still.
float Animator::StateSpeed(const AnimatorState &s) const {
    float k = s.speed;
    if (s.speedParameterIndex >= 0 && s.speedParameterIndex < static_cast<int>(values_.size())) {
        k *= values_[static_cast<size_t>(s.speedParameterIndex)];
    }
    return k;
}

// Enters the state without testing conditions or using up triggers. If no searched layer has the
// name, the playing state is left as it was.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!Bind()) {
        Warn("Play(\"" + std::string(stateName) + "\") without a controller");
        return;
    }
    int found = -1;
    int state = -1;
    for (size_t l = 0; l < bound_->layers.size(); ++l) {
        if (layer >= 0 && static_cast<int>(l) != layer)
            continue;
        state = bound_->layers[l].FindState(stateName);
        if (state >= 0) {
            found = static_cast<int>(l);
            break;
        }
    }
    if (found < 0) {
        Warn("state \"" + std::string(stateName) + "\" does not exist");
        return;
    }
    const auto &st = bound_->layers[static_cast<size_t>(found)].states[static_cast<size_t>(state)];
    const float length = st.clip ? st.clip->length() : 0.0f;
    // A negative start is raised to 0 but one above 1 is kept: 1.5 on a 2-second clip begins at 3
    // seconds. A state without a clip begins at 0.
    EnterState(found, state, std::max(0.0f, normalizedTime) * length);
    Apply();
}

void Animator::EnterState(int layer, int state, float clipTime) {
    LayerRuntime &rt = layers_[static_cast<size_t>(layer)];
    rt.state = state;
    rt.time = clipTime;
    // Events at the starting point fire on the next tick (or right away inside a tick).
    rt.entered = false;
}

// All conditions must hold, so a transition without any passes and is left to its exit time. A
// parameter index out of range counts as not met.
bool Animator::ConditionsHold(const AnimatorTransition &t) const {
    for (const auto &c : t.conditions) {
        if (c.parameterIndex < 0 || c.parameterIndex >= static_cast<int>(values_.size()))
            return false;
        const float v = values_[static_cast<size_t>(c.parameterIndex)];
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::Trigger:
            ok = v != 0.0f;
            break;
        case AnimatorConditionMode::IfNot:
            ok = v == 0.0f;
            break;
        case AnimatorConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = v < c.threshold;
            break;
        case AnimatorConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            ok = v != c.threshold;
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition &t) {
    for (const auto &c : t.conditions) {
        if (c.parameterIndex < 0)
            continue;
        // The parameter's type decides, not the condition's mode, so an If test on a trigger uses
        // it up too. The index needs no upper check because ConditionsHold has already passed this
        // transition.
        if (bound_->parameters[static_cast<size_t>(c.parameterIndex)].type ==
            AnimatorParameterType::Trigger) {
            values_[static_cast<size_t>(c.parameterIndex)] = 0.0f;
        }
    }
}

// Tells whether this tick reached the exit time, counted in play-throughs of the current clip.
// rt.time must already be advanced, with prevTime the time before that. Without a clip length
// there is nothing to wait for.
bool Animator::ExitTimeReached(const AnimatorTransition &t, int layer, float prevTime) const {
    if (!t.hasExitTime)
        return true;
    const LayerRuntime &rt = layers_[static_cast<size_t>(layer)];
    const auto &state =
        bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.state)];
    const float length = state.clip ? state.clip->length() : 0.0f;
    if (length <= 0.0f)
        return true;
    // Example with a 2-second looping clip and exitTime 0.75: going from 1.4 to 1.6 seconds gives
    // prev 0.7 and n 0.8, and the floors -1 and 0 differ, so the exit is passed. From 1.6 to 1.8
    // both floors are 0 and it is not. The conditions must therefore hold in the very tick that
    // passes it.
    const double n = rt.time / length;
    const double prev = prevTime / length;
    // In these cases the test stays true as time goes on, so a condition met later can still use
    // the exit. The 1e-6 absorbs rounding in the division.
    if (t.exitTime >= 1.0f || !state.clip->loop)
        return n + 1e-6 >= t.exitTime;
    // A looping state passes a fractional exit time once per loop.
    return std::floor(prev - t.exitTime + 1e-6) < std::floor(n - t.exitTime + 1e-6);
}

// Queues the events after from, up to and including to; includeStart adds from itself. Successive
// ticks use touching windows, so an event on the border is not fired twice. When time runs
// backwards the window is empty.
void Animator::CollectEvents(int layer, float from, float to, bool includeStart) {
    const LayerRuntime &rt = layers_[static_cast<size_t>(layer)];
    const auto &state =
        bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.state)];
    if (!state.clip || state.clip->events.empty())
        return;
    const AnimationClip &clip = *state.clip;
    const float length = clip.length();
    auto passes = [&](float at) { return (includeStart ? at >= from : at > from) && at <= to; };
    if (!clip.loop || length <= 0.0f) {
        for (const auto &e : clip.events) {
            if (passes(e.time))
                fired_.push_back({e});
        }
        return;
    }
    // The layer clock is not wrapped, so each event is tested at its own time plus k lengths. For
    // a 0.5-second clip going from 0.4 to 1.2, first is 0 and last is 2, and an event at 0.1 fires
    // for 0.6 and 1.1.
    const int first = static_cast<int>(std::floor(from / length));
    const int last = std::min(static_cast<int>(std::floor(to / length)), first + kMaxLoopsPerTick);
    for (int k = first; k <= last; ++k) {
        for (const auto &e : clip.events) {
            const float at = e.time + static_cast<float>(k) * length;
            if (passes(at))
                fired_.push_back({e});
        }
    }
}

// Calls the handlers registered for this name, then each receiver component whatever the name. A
// receiver counts as handling the event even if it ignores it, so the warning needs an object
// without receivers and no matching handler.
void Animator::Dispatch(const AnimationEvent &e) {
    bool handled = false;
    // Copies: a handler may add or remove handlers, or components.
    const auto handlers = handlers_;
    for (const auto &h : handlers) {
        if (h.functionName == e.functionName) {
            h.fn(e);
            handled = true;
        }
    }
    std::vector<IAnimationEventReceiver *> receivers;
    for (const auto &c : gameObject().components()) {
        if (auto *r = dynamic_cast<IAnimationEventReceiver *>(c.get()))
            receivers.push_back(r);
    }
    for (auto *r : receivers) {
        r->OnAnimationEvent(e);
        handled = true;
    }
    if (!handled)
        Warn("animation event \"" + e.functionName + "\" has no receiver");
}

void Animator::DispatchCollected() {
    if (fired_.empty())
        return;
    std::vector<Fired> events;
    // Empties fired_ before any handler runs, so a handler that calls Tick fills a fresh list
    // instead of changing the one walked here or sending these events again.
    events.swap(fired_);
    const Handle<Component> self = handle();
    for (const auto &f : events) {
        // An earlier event may have destroyed this animator. The list and the handle are locals,
        // so the loop can leave without touching a member.
        if (!self)
            return;
        Dispatch(f.event);
    }
}

// Ids count up and are not handed out again after a removal. One function name may have several
// handlers, called in the order they were added.
int Animator::AddEventHandler(std::string functionName,
                              std::function<void(const AnimationEvent &)> handler) {
    const int id = nextHandlerId_++;
    handlers_.push_back({id, std::move(functionName), std::move(handler)});
    return id;
}

// An unknown id changes nothing. A handler removed during a dispatch may still hear the current
// event, since Dispatch walks a copy.
void Animator::RemoveEventHandler(int id) {
    std::erase_if(handlers_, [id](const Handler &h) { return h.id == id; });
}

void Animator::Tick(float deltaSeconds) {
    if (!Bind())
        return;
    const float dt = std::max(0.0f, deltaSeconds) * speed;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const int layer = static_cast<int>(l);
        const AnimatorLayer &def = bound_->layers[l];
        LayerRuntime &rt = layers_[l];
        // A state entered by Play, at the start or after a reset still owes the events at its
        // exact starting time, because the window below leaves out its own start.
        if (!rt.entered) {
            rt.entered = true;
            CollectEvents(layer, rt.time, rt.time, true);
        }
        const AnimatorState &state = def.states[static_cast<size_t>(rt.state)];
        const float prev = rt.time;
        rt.time += dt * StateSpeed(state);
        if (rt.time < 0.0f)
            rt.time = 0.0f;
        // Done before the transitions are tried, so the old state's events up to now are kept even
        // if the layer leaves it in this tick.
        CollectEvents(layer, prev, rt.time, false);

        const AnimatorTransition *taken = nullptr;
        // Any-state transitions come first, and in each list the first match wins, so the order in
        // the controller is the priority.
        for (const auto &t : def.anyStateTransitions) {
            // Without this, a transition whose bool stays true would enter its state again on each
            // tick and hold the clip at time 0.
            if (!t.canTransitionToSelf && t.toIndex == rt.state)
                continue;
            if (ConditionsHold(t) && ExitTimeReached(t, layer, prev)) {
                taken = &t;
                break;
            }
        }
        if (taken == nullptr) {
            for (const auto &t : def.transitions) {
                if (t.fromIndex != rt.state)
                    continue;
                if (ConditionsHold(t) && ExitTimeReached(t, layer, prev)) {
                    taken = &t;
                    break;
                }
            }
        }
        if (taken != nullptr) {
            // Triggers tested only by other transitions stay set. Layers run in order on shared
            // values, so a trigger used up here is already 0 for the layers after this one.
            ConsumeTriggers(*taken);
            // Time left over from the old clip is dropped. Marking the state entered and
            // collecting its events at 0 right here keeps the next tick from firing them a second
            // time.
            EnterState(layer, taken->toIndex, 0.0f);
            rt.entered = true;
            CollectEvents(layer, 0.0f, 0.0f, true);
        }
    }
    // Handlers run last, when the loop's references into layers_ and the controller are gone,
    // because they may call Play or assign another controller. They also find the object already
    // showing the new frame.
    Apply();
    DispatchCollected();
}

// Writes the layers' current moment to the object without moving time, so Play can use it too.
// Where several layers set a sprite or the same curve property, the last one wins.
void Animator::Apply() {
    if (!Bind())
        return;
    std::shared_ptr<Sprite> frame;
    bool hasFrame = false;
    GameObject &self = gameObject();
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerRuntime &rt = layers_[l];
        const auto &state = bound_->layers[l].states[static_cast<size_t>(rt.state)];
        if (!state.clip)
            continue;
        const AnimationClip &clip = *state.clip;
        const int index = clip.FrameAt(rt.time);
        if (index >= 0) {
            frame = clip.frames[static_cast<size_t>(index)];
            hasFrame = true;
        }
        if (!clip.curves.empty()) {
            const float length = clip.length();
            // Brings the clock into the clip: on a 2-second clip, 5 seconds becomes 1 if it loops
            // and 2 if it does not.
            float t = rt.time;
            if (length > 0.0f)
                t = clip.loop ? std::fmod(t, length) : std::min(t, length);
            for (const auto &curve : clip.curves) {
                GameObject *target = &self;
                if (!curve.path.empty()) {
                    Transform *child = self.transform().Find(curve.path);
                    if (child == nullptr) {
                        Warn("curve path \"" + curve.path + "\" names no child");
                        continue;
                    }
                    target = &child->gameObject();
                }
                ApplyCurve(*target, curve, curve.Evaluate(t), target == &self);
            }
        }
    }
    // Clips that have only curves leave the object's sprite alone.
    if (!hasFrame)
        return;
    if (auto *sr = self.GetComponent<SpriteRenderer>()) {
        sr->sprite = frame;
    } else if (auto *img = self.GetComponent<Image>()) {
        img->sprite = frame;
    }
}

void Animator::UpdateAll() {
    // A copy: events may add animators. None is freed during the frame (destruction waits
    // for its end), and one switched off by an earlier animator's event is skipped.
    const std::vector<Animator *> snapshot = Animators();
    for (Animator *a : snapshot) {
        if (!a->isActiveAndEnabled())
            continue;
        a->Tick(a->updateUnscaled ? Time::unscaledDeltaTime : Time::deltaTime);
    }
}

} // namespace Engine
