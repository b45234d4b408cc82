/*
 * Switches a stage editor object between a plain image and a sprite sheet. TakeSheet copies in the
 * loaded frames, has OrderAnimations group them into runs, then fills in the sheet's paths and
 * shows a first frame; ShowImage empties the same fields again. Both stop the running routine
 * before they touch the animation lists.
 */
#include "editors/LevelObject.h"

#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace Marrowbeat {

void LevelObject::OrderAnimations() {
    hasAnimation = true;
    SheetAnimations grouped = SheetAnimations::Group(frames);
    nAnims = grouped.nAnims;
    anims = std::move(grouped.anims);
    nFramesPerAnim = std::move(grouped.nFramesPerAnim);
    animations = std::move(grouped.animations);
    sprites = std::move(grouped.sprites);
    repeatedRuns = std::move(grouped.repeated);
    // The frames now live in the grouped lists. Another call without refilling frames would group
    // an empty list.
    frames.clear();
}

Engine::Routine LevelObject::PlayAnimation(std::string animName, bool _shouldLoop) {
    // Looked up before the return statement moves animName away.
    const bool known = sprites.count(animName) != 0;
    Engine::Log::Info(animName + (known ? " True" : " False"));
    return SheetAnimation::PlayAnimation(std::move(animName), _shouldLoop);
}

void LevelObject::ShowImage(std::shared_ptr<Engine::Sprite> sprite, std::string path) {
    StopRoutine(lastRoutine);
    lastRoutine = {};
    if (spriteRenderer != nullptr) {
        spriteRenderer->sprite = std::move(sprite);
    }
    imagePath = std::move(path);
    hasAnimation = false;
    frames.clear();
    animations.clear();
    sprites.clear();
    anims.clear();
    nFramesPerAnim.clear();
    repeatedRuns.clear();
    // One, although animations is now empty, so nAnims is no safe bound for indexing it.
    nAnims = 1;
    defAnim = 0;
    sheetFolder.clear();
    sheetName.clear();
    xmlPath.clear();
}

void LevelObject::TakeSheet(const LoadedSheet &sheet, const std::string &folder,
                            const std::string &name) {
    StopRoutine(lastRoutine);
    lastRoutine = {};
    frames = sheet.frames;
    OrderAnimations();
    imagePath = sheet.imagePath;
    sheetFolder = folder;
    sheetName = name;
    xmlPath = sheet.xmlPath;
    // A default chosen earlier survives a new sheet if it still fits: with three runs, 2 stays and
    // 3 falls back to 0.
    if (defAnim < 0 || defAnim >= static_cast<int>(anims.size())) {
        defAnim = 0;
    }
    if (spriteRenderer != nullptr && !animations.empty()) {
        const auto row = static_cast<std::size_t>(defAnim);
        spriteRenderer->sprite = animations[row].empty() ? nullptr : animations[row][0];
    }
    for (const std::string &run : repeatedRuns) {
        Engine::Log::Warning("sheet " + xmlPath + ": the animation \"" + run +
                             "\" comes back after another one; the stage loader refuses a "
                             "sheet whose animations are not each in one piece");
    }
}

} // namespace Marrowbeat
