/*
 * Builds a BuiltInCharacter from its content folder in stages of rising cost. ReadRecord parses
 * character.json and resolves the files it names, LoadRecord adds the two icons, and
 * LoadController reads the controller from the path kept in the record; Load runs all of them.
 * ImageFiles goes through the same ReadRecord but only lists paths. MakeOverride comes last, as it
 * takes its clips from the loaded controller.
 */
#include "characters/BuiltInCharacter.h"

#include "core/IMG2Sprite.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "formats/FormatError.h"
#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"

namespace Marrowbeat {
namespace {

// A file named inside a character folder; names reaching outside it are refused.
std::optional<std::string> Inside(const std::string &folder, const std::string &name,
                                  const char *what) {
    std::optional<std::string> path = Engine::Paths::ResolveInside(folder, name);
    if (!path) {
        Engine::Log::Error("Character " + folder + ": the " + what + " \"" + name +
                           "\" is not a file name inside the folder; refused");
    }
    return path;
}

} // namespace

namespace {

// What character.json says, and the three files it names resolved inside the folder.
struct CharacterRecord {
    BuiltInCharacter out;
    // Kept beside out, which has no icons or controller yet: LoadRecord copies the first path into
    // it and loads the icons from the other two.
    std::string controllerPath, iconPath, deadIconPath;
};

// Nothing (logged when `report`) for a broken record or a name reaching outside the folder.
std::optional<CharacterRecord> ReadRecord(const std::string &folder, bool report) {
    const std::string recordPath = Engine::Paths::Join(folder, "character.json");
    CharacterRecord r;
    BuiltInCharacter &out = r.out;
    out.folder = folder;
    // These names stand unless the record gives others.
    std::string controllerName = "controller.json";
    std::string iconName = "icon.png";
    std::string deadIconName = "icon-ded.png";
    // One FormatError from any read in this block drops the whole record, including what was
    // already filled in.
    try {
        const JsonDocument doc = JsonDocument::Load(recordPath);
        const JsonValue root = doc.root();
        root.RequireObject();
        out.character.Name = root["Name"].AsString();
        out.character.flipX = root["flipX"].AsBool(false);
        // Each axis falls back by itself: a record with only x = 200 gives 200 by 150.
        out.character.iconSize = Engine::Vec2(root["iconSize"]["x"].AsFloat(150.0f),
                                              root["iconSize"]["y"].AsFloat(150.0f));
        controllerName = root["controller"].AsString(controllerName);
        iconName = root["icon"].AsString(iconName);
        deadIconName = root["deadIcon"].AsString(deadIconName);
        for (const JsonValue &clip : root["overrideClips"].Items()) {
            out.overrideClips.push_back(clip.RequireString());
        }
    } catch (const FormatError &e) {
        if (report) {
            Engine::Log::Error(std::string("Character skipped: ") + e.what());
        }
        return std::nullopt;
    }
    // Both branches make the same check of the folder's limits; report only decides whether a
    // refusal is logged.
    auto inside = [&](const std::string &name, const char *what) {
        return report ? Inside(folder, name, what) : Engine::Paths::ResolveInside(folder, name);
    };
    const auto controllerPath = inside(controllerName, "controller");
    const auto iconPath = inside(iconName, "icon");
    const auto deadIconPath = inside(deadIconName, "losing icon");
    // Tested after all three names are resolved, so when reporting, each bad name gets its own
    // message.
    if (!controllerPath || !iconPath || !deadIconPath) {
        return std::nullopt;
    }
    r.controllerPath = *controllerPath;
    r.iconPath = *iconPath;
    r.deadIconPath = *deadIconPath;
    return r;
}

} // namespace

std::optional<BuiltInCharacter> BuiltInCharacter::Load(const std::string &folder) {
    std::optional<BuiltInCharacter> out = LoadRecord(folder);
    // The controller comes last, so a broken record or a missing icon costs no decoding of the
    // sheet.
    if (out && !out->LoadController()) {
        return std::nullopt;
    }
    return out;
}

std::optional<BuiltInCharacter> BuiltInCharacter::LoadRecord(const std::string &folder) {
    std::optional<CharacterRecord> record = ReadRecord(folder, true);
    if (!record) {
        return std::nullopt;
    }
    BuiltInCharacter &out = record->out;
    // Stored so that LoadController can run later without reading character.json again.
    out.controllerPath = record->controllerPath;
    out.character.icon = IMG2Sprite::LoadSharedSprite(record->iconPath);
    out.character.deadIcon = IMG2Sprite::LoadSharedSprite(record->deadIconPath);
    // The message below names one file: the losing icon if the normal one loaded, otherwise the
    // normal one, even when both are missing.
    if (!out.character.icon || !out.character.deadIcon) {
        Engine::Log::Error("Character skipped: missing icon " +
                           (out.character.icon ? record->deadIconPath : record->iconPath));
        return std::nullopt;
    }
    // out is a reference into record, so without the explicit move the character would be copied.
    return std::move(out);
}

bool BuiltInCharacter::LoadController() {
    // Repeated calls cost nothing once the controller is there. After a failure it stays null, so
    // the next call tries the file again.
    if (controller) {
        return true;
    }
    controller = Engine::AnimatorController::Load(controllerPath);
    if (!controller) {
        Engine::Log::Error("Character skipped: its controller could not be read: " +
                           controllerPath);
        return false;
    }
    return true;
}

std::vector<std::string> BuiltInCharacter::ImageFiles(const std::string &folder, bool sheets) {
    // Read without reporting; a broken record simply gives an empty list.
    std::optional<CharacterRecord> record = ReadRecord(folder, false);
    if (!record) {
        return {};
    }
    std::vector<std::string> images;
    // The controller's images come before the icons in the list. With sheets false the controller
    // file is not opened.
    if (sheets) {
        images = Engine::AnimatorController::ImageFiles(record->controllerPath);
    }
    images.push_back(record->iconPath);
    images.push_back(record->deadIconPath);
    return images;
}

// After LoadRecord alone, call LoadController first: controller is used below without a null check
// as soon as overrideClips has an entry.
std::shared_ptr<Engine::AnimatorController>
BuiltInCharacter::MakeOverride(const std::shared_ptr<Engine::AnimatorController> &base) const {
    if (!base) {
        // With nothing to override, the character's own controller is returned as it is.
        return controller;
    }
    // Each call makes a new set. With three names in overrideClips of which the controller lacks
    // one, it gets two overrides and the third clip still comes from base.
    auto set = std::make_shared<Engine::AnimatorOverrideController>(base);
    for (const std::string &clipName : overrideClips) {
        std::shared_ptr<Engine::AnimationClip> clip = controller->FindClip(clipName);
        if (!clip) {
            Engine::Log::Warning("Character " + folder + " has no clip \"" + clipName +
                                 "\" to show; the stage's own stays");
            continue;
        }
        set->SetOverride(clipName, clip);
    }
    return set;
}

} // namespace Marrowbeat
