// Builds an animator controller file: parameters, clips, one layer of states and transitions.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Marrowbeat::Content {

class ControllerFile final {
public:
    struct Condition {
        std::string parameter;
        std::string mode; // "if", "ifnot", "trigger", "greater", "less", "equals", "notequal"
        double threshold = 0;
    };
    struct Curve {
        std::string property;
        std::vector<std::pair<double, double>> keys;
        std::string path = {}; // a child object ("Panel/Text"), empty for the animated object
        bool step = false;
    };
    struct Event {
        double time = 0;
        std::string function;
    };
    struct Clip {
        std::string name;
        std::string atlas;               // with frames
        std::vector<std::string> frames; // in play order
        std::string image;               // instead of an atlas
        double pivotX = 0.5, pivotY = 0.5;
        double pixelsPerUnit = 100; // of the sheet or image; 100 is left out of the file
        double fps = 24;
        bool loop = false;
        double length = -1; // < 0: frames / fps
        std::vector<Event> events;
        std::vector<Curve> curves;
    };

    void Bool(const std::string &name, bool def);
    void Int(const std::string &name, int def);
    void Trigger(const std::string &name);
    void AddClip(Clip clip);
    // A clip from sheet frames (a sheet painted at `pixelsPerUnit` texels a world unit).
    void FrameClip(const std::string &name, const std::string &atlas,
                   std::vector<std::string> frames, double fps, bool loop,
                   double pixelsPerUnit = 100);
    void State(const std::string &name, const std::string &clip);
    void Transition(const std::string &from, const std::string &to,
                    std::vector<Condition> conditions, bool hasExitTime = false,
                    double exitTime = 1.0);
    void AnyState(const std::string &to, std::vector<Condition> conditions,
                  bool canTransitionToSelf = true);
    void Default(const std::string &state) { defaultState_ = state; }

    std::string Json() const;
    void Write(const std::filesystem::path &path) const;

    const std::vector<std::string> &stateNames() const { return stateNames_; }

private:
    struct Param {
        std::string name, type;
        double def = 0;
    };
    struct Trans {
        std::string from, to;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        double exitTime = 1.0;
        bool canSelf = true;
    };
    std::vector<Param> params_;
    std::vector<Clip> clips_;
    std::vector<std::pair<std::string, std::string>> states_;
    std::vector<std::string> stateNames_;
    std::vector<Trans> transitions_;
    std::vector<Trans> anyState_;
    std::string defaultState_;
};

} // namespace Marrowbeat::Content
