// A built-in character folder of the content: its controller, its Character record, its clips.
#pragma once

#include "characters/Character.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class AnimatorController;
} // namespace Engine

namespace Marrowbeat {

struct BuiltInCharacter {
    std::string folder;
    std::shared_ptr<Engine::AnimatorController> controller;
    // The record; overrideAnimator stays null until MakeOverride gives it one.
    Character character;
    // Clip names of the shared opponent controller this character replaces.
    std::vector<std::string> overrideClips;

    // The controller file character.json names (checked to lie inside the folder).
    std::string controllerPath;

    // Reads folder/character.json, the controller it names and both icons. A missing or
    // broken piece is logged with the file it concerns and gives nothing.
    static std::optional<BuiltInCharacter> Load(const std::string &folder);
    // The same without the controller (and so without decoding the sheet): the record and
    // its icons, for a look that may never be shown. LoadController reads it later.
    static std::optional<BuiltInCharacter> LoadRecord(const std::string &folder);
    // Reads the controller (and its sheet) if it is not read yet; false, logged, when it
    // cannot be read.
    bool LoadController();

    // Every image Load of the same folder decodes (sheets and icons), for decoding ahead;
    // without `sheets`, only what LoadRecord decodes (the icons). Nothing is logged (Load
    // reports what is wrong).
    static std::vector<std::string> ImageFiles(const std::string &folder, bool sheets = true);

    // An override set on `base` (the opponent object's controller) that shows this
    // character's clip for each of its overrideClips. Clips this controller lacks are logged
    // and left as the base has them.
    std::shared_ptr<Engine::AnimatorController>
    MakeOverride(const std::shared_ptr<Engine::AnimatorController> &base) const;
};

} // namespace Marrowbeat
