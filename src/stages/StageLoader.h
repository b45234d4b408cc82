// Builds a stage folder's Level into scene objects: still pieces and beat-animated sheets.
#pragma once

#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Scene;
} // namespace Engine

namespace Marrowbeat {

struct Level;
struct ExportableLevelObject;

class StageLoader final : public Engine::Component {
public:
    static StageLoader *Instance; // set in Awake; the stage loaded last owns it

    // Builds every piece of `stage` from the images in the folder `path`, then moves the
    // current StageSettings' camera points to bfCamPos / enemyCamPos. A piece that cannot be
    // built (missing image or atlas, a name reaching outside the folder, a repeated run name)
    // is logged and removed, and ends the build there: earlier pieces stay, the camera points
    // are not moved. Returns whether the whole stage was built. The images decode on worker
    // threads at once before the pieces are built, as a built-in stage's do.
    static bool LoadStage(const Level &stage, const std::string &path);

    // One piece as LoadStage builds it, in `scene`: the object, or null (logged, nothing
    // left behind) when it cannot be built.
    static Engine::GameObject *BuildPiece(const ExportableLevelObject &piece,
                                          const std::string &path, Engine::Scene &scene);

    // The images BuildPiece of the same piece decodes (its image, and the sheet of its atlas
    // when it is beat-animated), for decoding ahead; nothing is logged.
    static std::vector<std::string> PieceImages(const ExportableLevelObject &piece,
                                                const std::string &path);

    // Every image LoadStage of the same stage decodes, piece by piece.
    static std::vector<std::string> LevelImages(const Level &stage, const std::string &path);

    void Awake() override;
};

} // namespace Marrowbeat
