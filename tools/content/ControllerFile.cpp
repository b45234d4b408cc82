#include "ControllerFile.h"

#include "JsonText.h"

#include <fstream>
#include <stdexcept>

namespace Marrowbeat::Content {

void ControllerFile::Bool(const std::string &name, bool def) {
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

void ControllerFile::FrameClip(const std::string &name, const std::string &atlas,
                               std::vector<std::string> frames, double fps, bool loop) {
    Clip c;
    c.name = name;
    c.atlas = atlas;
    c.frames = std::move(frames);
    c.fps = fps;
    c.loop = loop;
    clips_.push_back(std::move(c));
}

void ControllerFile::State(const std::string &name, const std::string &clip) {
    states_.emplace_back(name, clip);
    stateNames_.push_back(name);
}

void ControllerFile::Transition(const std::string &from, const std::string &to,
                                std::vector<Condition> conditions, bool hasExitTime,
                                double exitTime) {
    transitions_.push_back({from, to, std::move(conditions), hasExitTime, exitTime, true});
}

void ControllerFile::AnyState(const std::string &to, std::vector<Condition> conditions,
                              bool canTransitionToSelf) {
    anyState_.push_back({"", to, std::move(conditions), false, 1.0, canTransitionToSelf});
}

std::string ControllerFile::Json() const {
    JsonText j;
    j.BeginObject();
    j.Key("parameters").BeginArray();
    for (const auto &p : params_) {
        j.BeginObject().Key("name").String(p.name).Key("type").String(p.type);
        if (p.type == "bool")
            j.Key("default").Bool(p.def != 0);
        else if (p.type == "int")
            j.Key("default").Int(static_cast<long long>(p.def));
        j.EndObject();
    }
    j.EndArray();
    j.Key("clips").BeginArray();
    for (const auto &c : clips_) {
        j.BeginObject().Key("name").String(c.name);
        if (!c.atlas.empty()) {
            j.Key("atlas").String(c.atlas);
            j.Key("frames").StringArray(c.frames);
        } else if (!c.image.empty()) {
            j.Key("image").String(c.image);
            j.Key("pivot").BeginArray().Number(c.pivotX).Number(c.pivotY).EndArray();
        }
        j.Key("fps").Number(c.fps);
        j.Key("loop").Bool(c.loop);
        if (c.length >= 0)
            j.Key("length").Number(c.length);
        if (!c.events.empty()) {
            j.Key("events").BeginArray();
            for (const auto &e : c.events)
                j.BeginObject()
                    .Key("time")
                    .Number(e.time)
                    .Key("function")
                    .String(e.function)
                    .EndObject();
            j.EndArray();
        }
        if (!c.curves.empty()) {
            j.Key("curves").BeginArray();
            for (const auto &cv : c.curves) {
                j.BeginObject();
                if (!cv.path.empty())
                    j.Key("path").String(cv.path);
                j.Key("property").String(cv.property);
                if (cv.step)
                    j.Key("step").Bool(true);
                j.Key("keys").BeginArray();
                for (const auto &[t, v] : cv.keys)
                    j.BeginArray().Number(t).Number(v).EndArray();
                j.EndArray().EndObject();
            }
            j.EndArray();
        }
        j.EndObject();
    }
    j.EndArray();
    auto conditions = [&](const std::vector<Condition> &conds) {
        j.Key("conditions").BeginArray();
        for (const auto &c : conds) {
            j.BeginObject().Key("parameter").String(c.parameter).Key("mode").String(c.mode);
            if (c.mode == "greater" || c.mode == "less" || c.mode == "equals" ||
                c.mode == "notequal")
                j.Key("threshold").Number(c.threshold);
            j.EndObject();
        }
        j.EndArray();
    };
    j.Key("layers").BeginArray().BeginObject();
    j.Key("name").String("Base");
    j.Key("defaultState")
        .String(defaultState_.empty() && !states_.empty() ? states_[0].first : defaultState_);
    j.Key("states").BeginArray();
    for (const auto &[name, clip] : states_) {
        j.BeginObject().Key("name").String(name);
        if (!clip.empty())
            j.Key("clip").String(clip);
        j.Key("speed").Number(1.0).EndObject();
    }
    j.EndArray();
    j.Key("transitions").BeginArray();
    for (const auto &t : transitions_) {
        j.BeginObject().Key("from").String(t.from).Key("to").String(t.to);
        conditions(t.conditions);
        j.Key("hasExitTime").Bool(t.hasExitTime).Key("exitTime").Number(t.exitTime).EndObject();
    }
    j.EndArray();
    j.Key("anyStateTransitions").BeginArray();
    for (const auto &t : anyState_) {
        j.BeginObject().Key("to").String(t.to);
        conditions(t.conditions);
        j.Key("canTransitionToSelf").Bool(t.canSelf).EndObject();
    }
    j.EndArray();
    j.EndObject().EndArray();
    j.EndObject();
    return j.str();
}

void ControllerFile::Write(const std::filesystem::path &path) const {
    std::ofstream out(path, std::ios::binary);
    out << Json();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace Marrowbeat::Content
