/*
 * Builds animator controllers from JSON. Load reads the file and hands it to Parse, which fills in
 * parameters, clips and layers and then calls Link to turn the names between them into the indexes
 * Animator works with. A name that does not resolve rejects the whole controller, while an
 * unusable sheet or image only costs its clip the frames. Clips share sheets through a cache that
 * lives for one Parse call. ImageFiles walks the same clips for their image paths without making
 * sprites.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/AtlasSprite.h"
#include "formats/FormatError.h"
#include "formats/JsonDocument.h"
#include "formats/TextureAtlasXml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

namespace Engine {

using Marrowbeat::FormatError;
using Marrowbeat::JsonValue;

namespace {

// One sheet read once per controller: its sprites by frame name and in atlas order.
struct LoadedAtlas {
    // Stays false when the sheet or its texture could not be read. The entry is cached all the
    // same, so later clips do not try it again.
    bool ok = false;
    // A clip's "prefix" plays frames in sheet order, which the map would lose because it sorts by
    // name.
    std::vector<std::shared_ptr<Sprite>> ordered;
    std::map<std::string, std::shared_ptr<Sprite>> byName;
};

// "anim/hero.json" gives "anim", and a bare "hero.json" gives ".", the working folder.
std::string FolderOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// "run0012" gives "run", while "walk2_01" gives "walk2_", since only digits at the very end go.
// The cast is needed because isdigit is undefined for negative char values.
std::string WithoutTrailingDigits(const std::string &name) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    return name.substr(0, end);
}

// An atlas named by a clip and the sheet image it names, both resolved inside their folders;
// nothing with the reason in error when either leaves its folder or the atlas is unreadable.
struct AtlasSheet {
    Marrowbeat::TextureAtlasXml xml;
    std::string image;
};
// Reads the XML and resolves paths but loads no texture, so ImageFiles can share it with
// ReadAtlas. It does not log; the caller decides what becomes of error.
std::optional<AtlasSheet> ReadAtlasSheet(const std::string &folder, const std::string &relative,
                                         const std::string &sourceName, std::string &error) {
    auto path = Paths::ResolveInside(folder, relative);
    if (!path) {
        error = sourceName + ": atlas path \"" + relative +
                "\" leaves the controller's folder; the clip has no frames";
        return std::nullopt;
    }
    try {
        AtlasSheet sheet{Marrowbeat::TextureAtlasXml::Load(*path), {}};
        // The image path counts from the atlas, not from the controller: an atlas in a subfolder
        // "hero" names its image relative to "hero".
        auto image = Paths::ResolveInside(FolderOf(*path), sheet.xml.imagePath);
        if (!image) {
            error = *path + ": image path \"" + sheet.xml.imagePath +
                    "\" leaves the atlas's folder; the clip has no frames";
            return std::nullopt;
        }
        sheet.image = std::move(*image);
        return sheet;
    } catch (const FormatError &e) {
        error = std::string("Cannot read atlas for ") + sourceName + ": " + e.what();
        return std::nullopt;
    }
}

// Sheets are told apart by path and density: the same sheet at two densities makes two sets
// of sprites over one texture.
using AtlasKey = std::pair<std::string, float>;

// Returns the cached sheet or reads it now. The reference stays valid while further sheets are
// added, because std::map does not move its entries. pixelsPerUnit must not be NaN, which would
// break the ordering of the keys; ParseClip replaces such values beforehand.
const LoadedAtlas &ReadAtlas(std::map<AtlasKey, LoadedAtlas> &cache, const std::string &folder,
                             const std::string &relative, float pixelsPerUnit,
                             const std::string &sourceName) {
    const AtlasKey key{relative, pixelsPerUnit};
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    // Creates the entry before reading, so the early returns below leave a cached failure with ok
    // still false.
    LoadedAtlas &atlas = cache[key];
    std::string error;
    const std::optional<AtlasSheet> sheet = ReadAtlasSheet(folder, relative, sourceName, error);
    if (!sheet) {
        Log::Error(error);
        return atlas;
    }
    auto texture = Texture::LoadShared(sheet->image);
    if (!texture)
        return atlas; // the loader logged why
    atlas.ordered = SpritesFromAtlas(texture, sheet->xml, pixelsPerUnit);
    // When a name occurs twice, emplace keeps the first sprite; both remain in ordered.
    for (const auto &s : atlas.ordered)
        atlas.byName.emplace(s->name, s);
    atlas.ok = true;
    return atlas;
}

AnimatorParameterType ParseType(const JsonValue &v) {
    const std::string t = v.RequireString();
    if (t == "bool")
        return AnimatorParameterType::Bool;
    if (t == "int")
        return AnimatorParameterType::Int;
    if (t == "float")
        return AnimatorParameterType::Float;
    if (t == "trigger")
        return AnimatorParameterType::Trigger;
    // No return follows, so this relies on Fail not coming back. There is no fallback type.
    v.Fail("a parameter type \"bool\", \"int\", \"float\" or \"trigger\"");
}

// Spelling must match exactly, in lower case. "if" and "trigger" give different modes, which
// ConditionsHold tests in the same way.
AnimatorConditionMode ParseMode(const JsonValue &v) {
    const std::string m = v.RequireString();
    if (m == "if")
        return AnimatorConditionMode::If;
    if (m == "ifnot")
        return AnimatorConditionMode::IfNot;
    if (m == "trigger")
        return AnimatorConditionMode::Trigger;
    if (m == "greater")
        return AnimatorConditionMode::Greater;
    if (m == "less")
        return AnimatorConditionMode::Less;
    if (m == "equals")
        return AnimatorConditionMode::Equals;
    if (m == "notequal")
        return AnimatorConditionMode::NotEqual;
    v.Fail("a condition mode (if, ifnot, trigger, greater, less, equals, notequal)");
}

// Keeps states and parameters as names; Link finds their indexes once the layer is complete, so a
// transition may name any state of its layer. For an any-state transition "from" is not read. The
// exit time has no effect unless "hasExitTime" is true.
AnimatorTransition ParseTransition(const JsonValue &v, bool anyState) {
    v.RequireObject();
    AnimatorTransition t;
    if (!anyState)
        t.from = v["from"].RequireString();
    t.to = v["to"].RequireString();
    for (const JsonValue &c : v["conditions"].Items()) {
        c.RequireObject();
        AnimatorCondition cond;
        cond.parameter = c["parameter"].RequireString();
        cond.mode = ParseMode(c["mode"]);
        cond.threshold = c["threshold"].AsFloat(0.0f);
        t.conditions.push_back(std::move(cond));
    }
    t.hasExitTime = v["hasExitTime"].AsBool(false);
    t.exitTime = v["exitTime"].AsFloat(1.0f);
    t.canTransitionToSelf = v["canTransitionToSelf"].AsBool(true);
    return t;
}

// Takes the frames from an atlas or else from a single image; with both given, the image is not
// looked at. Trouble with finding frames is logged and leaves the clip with fewer or none, but its
// events and curves are still read.
std::shared_ptr<AnimationClip> ParseClip(const JsonValue &v, const std::string &folder,
                                         const std::string &sourceName,
                                         std::map<AtlasKey, LoadedAtlas> &atlases) {
    v.RequireObject();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = v["name"].RequireString();
    clip->fps = v["fps"].AsFloat(24.0f);
    // Written as a negation so that NaN is caught along with zero and negative rates.
    if (!(clip->fps > 0.0f))
        clip->fps = 24.0f;
    clip->loop = v["loop"].AsBool(false);
    clip->explicitLength = v["length"].AsFloat(0.0f);
    const std::string where = sourceName + " clip \"" + clip->name + "\"";
    // Texels per world unit of the clip's frames: a sheet painted at the size it is shown
    // says so here and is drawn as large as a 100-pixels-per-unit one.
    float pixelsPerUnit = v["pixelsPerUnit"].AsFloat(100.0f);
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) {
        Log::Warning(where + ": pixelsPerUnit must be a positive number; 100 is used");
        pixelsPerUnit = 100.0f;
    }
    if (v.Has("atlas")) {
        const LoadedAtlas &atlas =
            ReadAtlas(atlases, folder, v["atlas"].RequireString(), pixelsPerUnit, where);
        if (atlas.ok) {
            if (v.Has("prefix")) {
                const std::string prefix = v["prefix"].RequireString();
                // Frames are taken in sheet order, not sorted by number. The prefix "run" picks
                // "run0000" and "run0001" but not "runFast0001", because the whole name before the
                // digits must match.
                for (const auto &s : atlas.ordered) {
                    if (WithoutTrailingDigits(s->name) == prefix)
                        clip->frames.push_back(s);
                }
                if (clip->frames.empty()) {
                    Log::Warning(where + ": no atlas frame is named \"" + prefix + "\" + digits");
                }
            }
            // Listed frames follow those found by prefix. A name may be listed more than once, and
            // its uses share one sprite. An unknown name is left out, so the frames after it move
            // up.
            for (const JsonValue &f : v["frames"].Items()) {
                const std::string frameName = f.RequireString();
                auto it = atlas.byName.find(frameName);
                if (it == atlas.byName.end()) {
                    Log::Warning(where + ": the atlas has no frame \"" + frameName + "\"");
                    continue;
                }
                clip->frames.push_back(it->second);
            }
        }
    } else if (v.Has("image")) {
        const std::string relative = v["image"].RequireString();
        auto path = Paths::ResolveInside(folder, relative);
        Vec2 pivot{0.5f, 0.5f};
        const JsonValue p = v["pivot"];
        // A pivot is given as two numbers, x then y; without one the centre is used.
        if (!p.IsMissing())
            pivot = {p[std::size_t{0}].RequireFloat(), p[std::size_t{1}].RequireFloat()};
        if (!path) {
            Log::Error(where + ": image path \"" + relative + "\" leaves the controller's folder");
        } else if (auto texture = Texture::LoadShared(*path)) {
            auto sprite = Sprite::FromTexture(texture, pivot, pixelsPerUnit);
            sprite->name = clip->name;
            clip->frames.push_back(sprite);
        }
    }
    for (const JsonValue &e : v["events"].Items()) {
        e.RequireObject();
        AnimationEvent ev;
        ev.time = e["time"].RequireFloat();
        ev.functionName = e["function"].RequireString();
        ev.stringParameter = e["parameter"].AsString();
        clip->events.push_back(std::move(ev));
    }
    // CollectEvents queues events in list order, so sorting here makes them fire by time within a
    // loop. The stable sort leaves events at the same time in file order.
    std::stable_sort(
        clip->events.begin(), clip->events.end(),
        [](const AnimationEvent &a, const AnimationEvent &b) { return a.time < b.time; });
    for (const JsonValue &c : v["curves"].Items()) {
        c.RequireObject();
        AnimationCurve curve;
        // An empty path means the animator's own object; otherwise Apply looks for the child it
        // names.
        curve.path = c["path"].AsString();
        curve.property = c["property"].RequireString();
        curve.step = c["step"].AsBool(false);
        for (const JsonValue &k : c["keys"].RequireArray().Items()) {
            // A key is a pair: the time in seconds, then the value.
            k.RequireArray();
            curve.keys.emplace_back(k[std::size_t{0}].RequireFloat(),
                                    k[std::size_t{1}].RequireFloat());
        }
        // Keys may be written in any order; two with the same time keep their file order.
        std::stable_sort(curve.keys.begin(), curve.keys.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        clip->curves.push_back(std::move(curve));
    }
    return clip;
}

} // namespace

// The first match wins, so a second state of the same name cannot be reached by name. Callers must
// handle -1.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName)
            return static_cast<int>(i);
    }
    return -1;
}

// The index also addresses an animator's values_, which Bind fills in the same order as
// parameters.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<AnimationClip> AnimatorController::FindClip(std::string_view clipName) const {
    for (const auto &c : clips) {
        // A controller put together in code may hold null clips; they are passed over.
        if (c && c->name == clipName)
            return c;
    }
    return nullptr;
}

// Resolves names once, so that ticking needs no string search. Each call starts again from the
// names, so it can be repeated after a change; parameters, clips and states must be in place
// first. It throws std::invalid_argument at the first name that does not resolve, and what came
// before that is then already linked.
void AnimatorController::Link() {
    auto fail = [](const std::string &what) { throw std::invalid_argument(what); };
    if (layers.empty())
        fail("the controller has no layer");
    for (auto &layer : layers) {
        if (layer.states.empty())
            fail("layer \"" + layer.name + "\" has no state");
        for (auto &s : layer.states) {
            // The name decides: a clip set directly on a state without a clipName is cleared here.
            s.clip.reset();
            if (!s.clipName.empty()) {
                s.clip = FindClip(s.clipName);
                if (!s.clip)
                    fail("state \"" + s.name + "\" names a clip \"" + s.clipName +
                         "\" that does not exist");
            }
            // With -1, StateSpeed uses the state's own speed alone.
            s.speedParameterIndex = -1;
            if (!s.speedParameter.empty()) {
                s.speedParameterIndex = FindParameter(s.speedParameter);
                if (s.speedParameterIndex < 0)
                    fail("state \"" + s.name + "\" names a speed parameter \"" + s.speedParameter +
                         "\" that does not exist");
            }
        }
        // Without a named default the layer starts in its first state, which exists because empty
        // layers were refused above.
        layer.defaultStateIndex = 0;
        if (!layer.defaultState.empty()) {
            layer.defaultStateIndex = layer.FindState(layer.defaultState);
            if (layer.defaultStateIndex < 0)
                fail("layer \"" + layer.name + "\" has no default state \"" + layer.defaultState +
                     "\"");
        }
        // State names are looked up in this layer only, so a transition cannot lead into another
        // layer. An any-state transition keeps -1 as its fromIndex.
        auto linkTransition = [&](AnimatorTransition &t, bool any) {
            t.fromIndex = -1;
            if (!any) {
                t.fromIndex = layer.FindState(t.from);
                if (t.fromIndex < 0)
                    fail("a transition starts from a state \"" + t.from + "\" that does not exist");
            }
            t.toIndex = layer.FindState(t.to);
            if (t.toIndex < 0)
                fail("a transition goes to a state \"" + t.to + "\" that does not exist");
            for (auto &c : t.conditions) {
                c.parameterIndex = FindParameter(c.parameter);
                if (c.parameterIndex < 0)
                    fail("a transition to \"" + t.to + "\" tests a parameter \"" + c.parameter +
                         "\" that does not exist");
            }
        };
        for (auto &t : layer.transitions)
            linkTransition(t, false);
        for (auto &t : layer.anyStateTransitions)
            linkTransition(t, true);
    }
    // Raised last, so a Link that throws leaves the number unchanged. Animator::Bind compares it
    // on its next call, then adds defaults for new parameters and layers and checks its state
    // indexes.
    ++revision_;
}

// Turns JSON text into a linked controller. Clip paths are resolved inside folder; sourceName
// appears in messages and becomes the controller's name.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view json,
                                                              const std::string &folder,
                                                              const std::string &sourceName) {
    const auto doc = Marrowbeat::JsonDocument::Parse(json, sourceName);
    const JsonValue root = doc.root();
    root.RequireObject();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = sourceName;
    for (const JsonValue &p : root["parameters"].Items()) {
        p.RequireObject();
        AnimatorParameter param;
        param.name = p["name"].RequireString();
        param.type = ParseType(p["type"]);
        // Defaults are kept as floats, as in an animator's values_: true becomes 1 and the integer
        // 3 becomes 3.0. A trigger starts unset whatever the file gives as its default.
        const JsonValue d = p["default"];
        switch (param.type) {
        case AnimatorParameterType::Bool:
            param.defaultValue = d.AsBool(false) ? 1.0f : 0.0f;
            break;
        case AnimatorParameterType::Int:
            param.defaultValue = static_cast<float>(d.AsInt(0));
            break;
        case AnimatorParameterType::Float:
            param.defaultValue = d.AsFloat(0.0f);
            break;
        case AnimatorParameterType::Trigger:
            param.defaultValue = 0.0f;
            break;
        }
        controller->parameters.push_back(std::move(param));
    }
    // Needed only while clips are read: their frames hold shared pointers, so the sprites outlive
    // the cache.
    std::map<AtlasKey, LoadedAtlas> atlases;
    for (const JsonValue &c : root["clips"].Items()) {
        controller->clips.push_back(ParseClip(c, folder, sourceName, atlases));
    }
    const JsonValue layers = root["layers"];
    layers.RequireArray();
    for (const JsonValue &l : layers.Items()) {
        l.RequireObject();
        AnimatorLayer layer;
        layer.name = l["name"].AsString("Base");
        layer.defaultState = l["defaultState"].AsString();
        const JsonValue states = l["states"];
        // An empty list passes here and is refused by Link.
        states.RequireArray();
        for (const JsonValue &s : states.Items()) {
            s.RequireObject();
            AnimatorState state;
            state.name = s["name"].RequireString();
            state.clipName = s["clip"].AsString();
            state.speed = s["speed"].AsFloat(1.0f);
            state.speedParameter = s["speedParameter"].AsString();
            layer.states.push_back(std::move(state));
        }
        for (const JsonValue &t : l["transitions"].Items()) {
            layer.transitions.push_back(ParseTransition(t, false));
        }
        for (const JsonValue &t : l["anyStateTransitions"].Items()) {
            layer.anyStateTransitions.push_back(ParseTransition(t, true));
        }
        controller->layers.push_back(std::move(layer));
    }
    // Link reports to callers in code with std::invalid_argument. Here it becomes a FormatError
    // that names the source, which is the type Load catches.
    try {
        controller->Link();
    } catch (const std::invalid_argument &e) {
        throw FormatError(sourceName, 0, e.what());
    }
    return controller;
}

// Lists the images that the clips of a controller file name, so they can be decoded ahead of Load.
// An unreadable file gives an empty list and a path that does not resolve is left out, both
// without a log entry. A plain image used by two clips is listed twice.
std::vector<std::string> AnimatorController::ImageFiles(const std::string &path) {
    std::vector<std::string> images;
    auto text = ReadFile(path);
    if (!text)
        return images;
    const std::string folder = FolderOf(path);
    try {
        const auto doc = Marrowbeat::JsonDocument::Parse(*text, path);
        // Keyed by path alone, unlike the cache in Parse, since two densities of a sheet share one
        // image.
        std::map<std::string, bool> atlasesSeen;
        for (const JsonValue &c : doc.root()["clips"].Items()) {
            if (c.Has("atlas")) {
                const std::string relative = c["atlas"].RequireString();
                std::string error;
                // An atlas whose first reading failed is marked as seen too, so it is not read
                // again.
                if (!atlasesSeen.emplace(relative, true).second)
                    continue;
                if (auto sheet = ReadAtlasSheet(folder, relative, path, error))
                    images.push_back(std::move(sheet->image));
            } else if (c.Has("image")) {
                if (auto image = Paths::ResolveInside(folder, c["image"].RequireString()))
                    images.push_back(std::move(*image));
            }
        }
    } catch (const FormatError &) {
        // Load reports it; what was found so far is still worth decoding.
    }
    return images;
}

// Returns nullptr, after logging the reason, when the file cannot be read or is not a valid
// controller, so callers must check the result. Clip paths start from the folder that holds the
// file.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string &path) {
    std::string error;
    auto text = ReadFile(path, &error);
    if (!text) {
        Log::Error("Cannot load animator controller: " + error);
        return nullptr;
    }
    try {
        return Parse(*text, FolderOf(path), path);
    } catch (const FormatError &e) {
        Log::Error(std::string("Invalid animator controller: ") + e.what());
        return nullptr;
    }
}

} // namespace Engine
