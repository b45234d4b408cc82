/*
 * Builds the pieces of a stage folder as scene objects, and lists the images they need so that
 * these can be decoded beforehand. LoadStage collects the list through LevelImages and
 * PieceImages, preloads it, then calls BuildPiece in the level's order. File names from the level
 * or an atlas are resolved against the stage folder before they are opened. The static functions
 * work without a StageLoader object; Instance only records the one that woke last.
 */
#include "stages/StageLoader.h"

#include <algorithm>

#include "core/IMG2Sprite.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/AtlasSprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "formats/FormatError.h"
#include "formats/TextureAtlasXml.h"
#include "stages/Level.h"
#include "stages/RuntimeLevelObject.h"
#include "stages/StageSettings.h"

namespace Marrowbeat {

StageLoader *StageLoader::Instance = nullptr;

void StageLoader::Awake() {
    Instance = this;
}

namespace {

// Cuts at the last dot, and only when that dot belongs to the file name: "bg.v2.png" gives
// "bg.v2", while "pack.1/bg" comes back unchanged because its dot lies before the slash.
std::string WithoutExtension(const std::string &name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return name;
    }
    return name.substr(0, dot);
}

// A beat-animated piece's frames are in the atlas named after its image.
std::string AtlasBeside(const std::string &imagePath) {
    return WithoutExtension(imagePath) + ".xml";
}

} // namespace

// Follows the same steps as BuildPiece to reach the same paths, so a change to how one finds its
// files belongs in the other too. A refused image name gives an empty list; an unreadable atlas
// still leaves the piece's own image in it.
std::vector<std::string> StageLoader::PieceImages(const ExportableLevelObject &piece,
                                                  const std::string &path) {
    std::vector<std::string> images;
    const std::optional<std::string> imagePath =
        Engine::Paths::ResolveInside(path, piece.imageName);
    if (!imagePath) {
        return images;
    }
    images.push_back(*imagePath);
    if (piece.hasAnimation) {
        try {
            const TextureAtlasXml atlas = TextureAtlasXml::Load(AtlasBeside(*imagePath));
            if (auto sheet = Engine::Paths::ResolveInside(path, atlas.imagePath)) {
                images.push_back(std::move(*sheet));
            }
        } catch (const FormatError &) {
            // BuildPiece reports it.
        }
    }
    return images;
}

// The image name is checked before the object is created, so a refusal there has nothing to undo.
// Later failures go through fail, which destroys the half-built object.
Engine::GameObject *StageLoader::BuildPiece(const ExportableLevelObject &piece,
                                            const std::string &path, Engine::Scene &scene) {
    const std::optional<std::string> imagePath =
        Engine::Paths::ResolveInside(path, piece.imageName);
    if (!imagePath) {
        Engine::Log::Error("Stage piece image \"" + piece.imageName + "\" in " + path +
                           " is not a file name inside the stage folder; refused");
        return nullptr;
    }
    Engine::GameObject &object = scene.CreateObject("No Name Sad");
    auto &renderer = object.AddComponent<Engine::SpriteRenderer>();
    auto fail = [&object](const std::string &message) {
        Engine::Log::Error(message);
        Engine::Destroy(object);
        return static_cast<Engine::GameObject *>(nullptr);
    };
    renderer.sprite = IMG2Sprite::LoadSharedSprite(*imagePath, 100.0f);
    if (!renderer.sprite) {
        return fail("Stage piece image not found or not an image: " + *imagePath);
    }
    // A layer of 150 becomes 99; lower and negative layers pass through unchanged.
    renderer.sortingOrder = std::min(piece.layer, kStageFrontLayer);
    object.transform().localPosition = Engine::Vec3(piece._position.x, piece._position.y, 0.0f);
    object.transform().localScale = Engine::Vec3(piece._scale.x, piece._scale.y, 1.0f);
    // A still piece is finished here and gets no RuntimeLevelObject, which callers can use to tell
    // the two kinds apart.
    if (!piece.hasAnimation) {
        return &object;
    }

    auto &animated = object.AddComponent<RuntimeLevelObject>();
    animated.spriteRenderer = &renderer;
    // The index is taken unchecked, as the number of runs is not known until OrderAnimations has
    // grouped the frames.
    animated.defAnim = piece.defID;
    const std::string atlasPath = AtlasBeside(*imagePath);
    std::optional<TextureAtlasXml> atlas;
    try {
        atlas = TextureAtlasXml::Load(atlasPath);
    } catch (const FormatError &e) {
        // The parse error is logged here for its detail; the empty atlas then takes the common
        // failure path below, which removes the object.
        Engine::Log::Error(std::string("Exception importing xml file: ") + e.what());
    }
    if (!atlas) {
        return fail("Stage piece atlas could not be read: " + atlasPath);
    }
    // The sheet's name comes from the atlas text, not from the level, so it needs its own check
    // against the folder.
    const std::optional<std::string> sheetPath =
        Engine::Paths::ResolveInside(path, atlas->imagePath);
    if (!sheetPath) {
        return fail("Atlas " + atlasPath + " names the sheet \"" + atlas->imagePath +
                    "\", which is not a file name inside the stage folder; refused");
    }
    std::shared_ptr<Engine::Texture> sheet = Engine::Texture::LoadShared(*sheetPath);
    if (!sheet) {
        return fail("Stage piece sheet not found or not an image: " + *sheetPath);
    }
    animated.frames.reserve(atlas->frame.size());
    for (const SubTextureXml &entry : atlas->frame) {
        // Entries keep their file order, since a run is made of consecutive frames. They are all
        // cut from the one shared sheet.
        animated.frames.push_back(Engine::SpriteFromAtlasEntry(sheet, sheet->height(), entry));
    }
    if (!animated.OrderAnimations()) {
        return fail("Stage piece " + piece.imageName + " was not built");
    }
    return &object;
}

std::vector<std::string> StageLoader::LevelImages(const Level &stage, const std::string &path) {
    std::vector<std::string> images;
    for (const ExportableLevelObject &piece : stage.levelObjects) {
        // A file used by several pieces is listed once for each of them.
        for (std::string &image : PieceImages(piece, path)) {
            images.push_back(std::move(image));
        }
    }
    return images;
}

bool StageLoader::LoadStage(const Level &stage, const std::string &path) {
    Engine::Scene &scene = Engine::SceneManager::GetActiveScene();
    // Held until every piece has its texture.
    const std::vector<std::shared_ptr<Engine::Texture>> images =
        Engine::Texture::PreloadShared(LevelImages(stage, path));
    for (const ExportableLevelObject &piece : stage.levelObjects) {
        if (BuildPiece(piece, path, scene) == nullptr) {
            return false;
        }
    }
    // Without a current StageSettings, or with one of its camera handles unset, the move is
    // skipped and the stage still counts as built.
    if (StageSettings *settings = StageSettings::instance) {
        if (settings->playerCam) {
            settings->playerCam->transform().SetPosition(
                Engine::Vec3(stage.bfCamPos.x, stage.bfCamPos.y, 0.0f));
        }
        if (settings->enemyCam) {
            settings->enemyCam->transform().SetPosition(
                Engine::Vec3(stage.enemyCamPos.x, stage.enemyCamPos.y, 0.0f));
        }
    }
    return true;
}

} // namespace Marrowbeat
