// Builds a built-in stage scene from its description in the assets: pieces, singers, songs.
#pragma once

#include <string>

namespace Engine {
class Scene;
} // namespace Engine

namespace Marrowbeat {

class StageSceneBuilder final {
public:
    StageSceneBuilder() = delete;

    // assets/stages/<sceneName>/stage.json into `scene`. A stage that cannot be read still
    // gets an (empty) StageSettings, so the gameplay finds one and reports what is missing.
    static void Build(Engine::Scene &scene, const std::string &sceneName);
    // Starts decoding, on worker threads, what Build(sceneName) will need: the stage's images
    // (without its scenery's when `scenery` is false: StageSettings::sceneryReplaced) and the
    // clips of its song `song` (-1: none). For a scene that keeps what it loads (Texture /
    // AudioClip BeginKeepingShared) and builds the stage soon after.
    static void LoadAhead(const std::string &sceneName, int song, bool scenery = true);
    // The same from an explicit stage folder and assets root (tests, tools).
    static void BuildFromFolder(Engine::Scene &scene, const std::string &stageFolder,
                                const std::string &assetsRoot);
};

} // namespace Marrowbeat
