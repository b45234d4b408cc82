// A mod character loaded from its folder: frames of the five animations, offsets and icons.
#pragma once

#include "formats/SerializableVector2.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
class Texture;
} // namespace Engine

namespace Marrowbeat {

struct ExportableZibCharacter;

class ZibCharacter final {
public:
    // The animation names a character folder must provide, in loading order.
    static constexpr std::array<const char *, 5> kAnimationNames = {
        "idle", "Sing Left", "Sing Down", "Sing Up", "Sing Right"};

    std::string characterName; // what a chart's player2 names
    std::string xmlPath;       // kept from the file; loading always reads character.xml
    std::array<std::shared_ptr<Engine::Sprite>, 2> icons{}; // [0] health bar, [1] losing
    std::map<std::string, std::vector<std::shared_ptr<Engine::Sprite>>> animations;
    std::map<std::string, std::vector<SerializableVector2>> piviots; // editor offsets

    // Where the sheet and icons come from: a path to a texture, or null when the image
    // cannot be had. Empty means IMG2Sprite::LoadTexture (decoded from the file at once);
    // the mod loader hands in images already decoded on its worker threads.
    using TextureSource = std::function<std::shared_ptr<Engine::Texture>(const std::string &)>;

    // Builds a character from a loaded record and its folder (character.xml, the sheet it
    // names, icon.png, icon-ded.png). Every piece is needed: a missing or unreadable one,
    // a sheet name reaching outside the folder, or a record without one of the five names
    // is logged (naming the file) and gives nothing.
    static std::optional<ZibCharacter> LoadAnimations(const ExportableZibCharacter &loadedThing,
                                                      const std::string &filePath,
                                                      const TextureSource &textures = {});
    // Reads filePath/character.dat first, then as LoadAnimations.
    static std::optional<ZibCharacter> LoadFolder(const std::string &filePath,
                                                  const TextureSource &textures = {});
};

} // namespace Marrowbeat
