// An editable object of the stage editor: an image or a sprite sheet, its animations and
// its default animation; or one of the editor's fixed markers.
#pragma once

#include "editors/SheetFrames.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
class SpriteRenderer;
} // namespace Engine

namespace Marrowbeat {

class LevelObject final : public Engine::Component {
public:
    static constexpr double kFrameSeconds = 0.025; // preview frames, 40 a second

    std::string objName;
    bool dragging = false;
    // The editor's markers: position only, never exported as pieces, never deleted.
    bool isStaticObject = false;
    Engine::SpriteRenderer *spriteRenderer = nullptr;
    std::string imagePath;
    std::vector<std::shared_ptr<Engine::Sprite>> frames;
    std::vector<std::vector<std::shared_ptr<Engine::Sprite>>> animations;
    std::map<std::string, std::vector<std::shared_ptr<Engine::Sprite>>> sprites;
    int nAnims = 1;
    std::vector<int> nFramesPerAnim;
    int defAnim = 0;
    bool hasAnimation = false;
    std::vector<std::string> anims;
    Engine::RoutineHandle lastRoutine{};

    // Not in the stage file: the editor's own bookkeeping.
    int uid = 0;                           // stable across undo and redo
    std::string sheetFolder;               // the folder a sheet was loaded from
    std::string sheetName;                 // its atlas name, without ".xml"
    std::string xmlPath;                   // the atlas file
    std::vector<std::string> repeatedRuns; // run names that come back in the sheet

    void Awake() override;

    // Stops the running preview and plays anims[anim] once.
    void Play(int anim);
    // Groups frames into animations, fills anims, nFramesPerAnim, animations and sprites.
    void OrderAnimations();
    Engine::Routine PlayAnimation(std::string animName, bool _shouldLoop);

    // Shows a whole image (pivot at its bottom-left corner) and forgets any sheet.
    void ShowImage(std::shared_ptr<Engine::Sprite> sprite, std::string path);
    // Takes a loaded sheet: its frames, grouped; shows the default animation's first frame.
    void TakeSheet(const LoadedSheet &sheet, const std::string &folder, const std::string &name);
};

} // namespace Marrowbeat
