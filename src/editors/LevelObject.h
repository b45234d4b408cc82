// An editable object of the stage editor: an image or a sprite sheet, its animations and
// its default animation; or one of the editor's fixed markers.
#pragma once

#include "editors/SheetFrames.h"
#include "stages/SheetAnimation.h"

#include <memory>
#include <string>
#include <vector>

namespace Marrowbeat {

// Its runs preview as a stage piece plays them (SheetAnimation).
class LevelObject final : public SheetAnimation {
public:
    std::string objName;
    bool dragging = false;
    // The editor's markers: position only, never exported as pieces, never deleted.
    bool isStaticObject = false;
    std::string imagePath;
    bool hasAnimation = false;

    // Not in the stage file: the editor's own bookkeeping.
    int uid = 0;                           // stable across undo and redo
    std::string sheetFolder;               // the folder a sheet was loaded from
    std::string sheetName;                 // its atlas name, without ".xml"
    std::string xmlPath;                   // the atlas file
    std::vector<std::string> repeatedRuns; // run names that come back in the sheet

    // Groups frames into animations, fills anims, nFramesPerAnim, animations and sprites.
    void OrderAnimations();
    // Logs "NAME True" (or False when the sheet has no such run) before the run plays.
    Engine::Routine PlayAnimation(std::string animName, bool _shouldLoop) override;

    // Shows a whole image (pivot at its bottom-left corner) and forgets any sheet.
    void ShowImage(std::shared_ptr<Engine::Sprite> sprite, std::string path);
    // Takes a loaded sheet: its frames, grouped; shows the default animation's first frame.
    void TakeSheet(const LoadedSheet &sheet, const std::string &folder, const std::string &name);
};

} // namespace Marrowbeat
