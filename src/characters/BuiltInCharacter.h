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

    // Reads folder/character.json, the controller it names and both icons. A missing or
    // broken piece is logged with the file it concerns and gives nothing.
    static std::optional<BuiltInCharacter> Load(const std::string &folder);

    // Every image Load of the same folder decodes (sheets and icons), for decoding ahead;
    // nothing is logged (Load reports what is wrong).
    static std::vector<std::string> ImageFiles(const std::string &folder);

    // An override set on `base` (the opponent object's controller) that shows this
    // character's clip for each of its overrideClips. Clips this controller lacks are logged
    // and left as the base has them.
    std::shared_ptr<Engine::AnimatorController>
    MakeOverride(const std::shared_ptr<Engine::AnimatorController> &base) const;
};

} // namespace Marrowbeat
