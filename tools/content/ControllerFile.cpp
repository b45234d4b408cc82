/*
 * Collects the parts of an animator controller in memory and turns them into one JSON document on
 * request. The adding methods append to lists without checking names against each other, so a
 * state may name a clip that is added later. Json walks those lists in insertion order and leaves
 * them unchanged, and Write sends its result to disk. The order of calls therefore shows in the
 * file, and it also picks the start state when none was set.
 */
#include "ControllerFile.h"

#include "ContentJson.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace Marrowbeat::Content {

void ControllerFile::Bool(const std::string &name, bool def) {
    // The default is kept as a double for each parameter type; Json looks at the type text to turn
    // it back into a bool or a whole number.
    params_.push_back({name, "bool", def ? 1.0 : 0.0});
}
void ControllerFile::Int(const std::string &name, int def) {
    params_.push_back({name, "int", double(def)});
}
void ControllerFile::Trigger(const std::string &name) {
    params_.push_back({name, "trigger", 0});
}
void ControllerFile::AddClip(Clip clip) {
    clips_.push_back(std::move(clip));
}

// The length stays at -1, so Json leaves it out and the frame count and rate decide it: 12 frames
// at 24 fps last half a second.
void ControllerFile::FrameClip(const std::string &name, const std::string &atlas,
                               std::vector<std::string> frames, double fps, bool loop,
                               double pixelsPerUnit) {
    Clip c;
    c.name = name;
    c.atlas = atlas;
    c.frames = std::move(frames);
    c.pixelsPerUnit = pixelsPerUnit;
    c.fps = fps;
    c.loop = loop;
    clips_.push_back(std::move(c));
}

// The clip is tied to the state by name only. An empty clip name is allowed and gives a state
// without a clip key.
void ControllerFile::State(const std::string &name, const std::string &clip) {
    states_.emplace_back(name, clip);
    stateNames_.push_back(name);
}

void ControllerFile::Transition(const std::string &from, const std::string &to,
                                std::vector<Condition> conditions, bool hasExitTime,
                                double exitTime) {
    // The closing true only fills canSelf, which Json writes for any-state transitions and not for
    // these.
    transitions_.push_back({from, to, std::move(conditions), hasExitTime, exitTime, true});
}

void ControllerFile::AnyState(const std::string &to, std::vector<Condition> conditions,
                              bool canTransitionToSelf) {
    // The empty source and the two exit values are fillers: Json writes just the target, the
    // conditions and the self flag for this list.
    anyState_.push_back({"", to, std::move(conditions), false, 1.0, canTransitionToSelf});
}

std::string ControllerFile::Json() const {
    JsonWriter j;
    j.StartObject();
    j.Key("parameters").StartArray();
    for (const auto &p : params_) {
        j.StartObject().Key("name").String(p.name).Key("type").String(p.type);
        // A trigger matches neither branch, so it is written with a name and a type but no
        // default.
        if (p.type == "bool")
            j.Key("default").Bool(p.def != 0);
        else if (p.type == "int")
            j.Key("default").Int64(static_cast<int64_t>(p.def));
        j.EndObject();
    }
    j.EndArray();
    j.Key("clips").StartArray();
    for (const auto &c : clips_) {
        j.StartObject().Key("name").String(c.name);
        // An atlas wins when both an atlas and an image are set, and the pivot is written for an
        // image only. A clip with neither is valid here and carries just its timing, events and
        // curves.
        if (!c.atlas.empty()) {
            j.Key("atlas").String(c.atlas);
            StringArray(j.Key("frames"), c.frames);
        } else if (!c.image.empty()) {
            j.Key("image").String(c.image);
            j.Key("pivot")
                .StartArray()
                .RawNumber(NumberText(c.pivotX))
                .RawNumber(NumberText(c.pivotY))
                .EndArray();
        }
        if (c.pixelsPerUnit != 100)
            j.Key("pixelsPerUnit").RawNumber(NumberText(c.pixelsPerUnit));
        j.Key("fps").RawNumber(NumberText(c.fps));
        j.Key("loop").Bool(c.loop);
        // Zero is a real length and is written; only a negative value means that none was given.
        if (c.length >= 0)
            j.Key("length").RawNumber(NumberText(c.length));
        if (!c.events.empty()) {
            j.Key("events").StartArray();
            for (const auto &e : c.events)
                j.StartObject()
                    .Key("time")
                    .RawNumber(NumberText(e.time))
                    .Key("function")
                    .String(e.function)
                    .EndObject();
            j.EndArray();
        }
        if (!c.curves.empty()) {
            j.Key("curves").StartArray();
            for (const auto &cv : c.curves) {
                j.StartObject();
                if (!cv.path.empty())
                    j.Key("path").String(cv.path);
                j.Key("property").String(cv.property);
                if (cv.step)
                    j.Key("step").Bool(true);
                j.Key("keys").StartArray();
                for (const auto &[t, v] : cv.keys)
                    j.StartArray().RawNumber(NumberText(t)).RawNumber(NumberText(v)).EndArray();
                j.EndArray().EndObject();
            }
            j.EndArray();
        }
        j.EndObject();
    }
    j.EndArray();
    // Shared by both transition lists. It adds a key to whatever object is open in the writer, so
    // it has to be called between the StartObject and EndObject of a transition.
    auto conditions = [&](const std::vector<Condition> &conds) {
        j.Key("conditions").StartArray();
        for (const auto &c : conds) {
            j.StartObject().Key("parameter").String(c.parameter).Key("mode").String(c.mode);
            // Only the comparing modes carry a number. A condition such as {"disappear",
            // "trigger", 0} is written without its 0.
            if (c.mode == "greater" || c.mode == "less" || c.mode == "equals" ||
                c.mode == "notequal")
                j.Key("threshold").RawNumber(NumberText(c.threshold));
            j.EndObject();
        }
        j.EndArray();
    };
    j.Key("layers").StartArray().StartObject();
    j.Key("name").String("Base");
    // Without a call to Default the first added state is the start; with no states either, the
    // text is empty.
    j.Key("defaultState")
        .String(defaultState_.empty() && !states_.empty() ? states_[0].first : defaultState_);
    j.Key("states").StartArray();
    for (const auto &[name, clip] : states_) {
        j.StartObject().Key("name").String(name);
        if (!clip.empty())
            j.Key("clip").String(clip);
        j.Key("speed").RawNumber(NumberText(1.0)).EndObject();
    }
    j.EndArray();
    j.Key("transitions").StartArray();
    for (const auto &t : transitions_) {
        j.StartObject().Key("from").String(t.from).Key("to").String(t.to);
        conditions(t.conditions);
        j.Key("hasExitTime")
            .Bool(t.hasExitTime)
            .Key("exitTime")
            .RawNumber(NumberText(t.exitTime))
            .EndObject();
    }
    j.EndArray();
    j.Key("anyStateTransitions").StartArray();
    for (const auto &t : anyState_) {
        j.StartObject().Key("to").String(t.to);
        conditions(t.conditions);
        j.Key("canTransitionToSelf").Bool(t.canSelf).EndObject();
    }
    j.EndArray();
    j.EndObject().EndArray();
    j.EndObject();
    return j.str();
}

// The parent folder must exist, since opening a stream does not create it. A failed open also ends
// in the exception, because the stream stays in its failed state through the output.
void ControllerFile::Write(const std::filesystem::path &path) const {
    std::ofstream out(path, std::ios::binary);
    out << Json();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace Marrowbeat::Content
