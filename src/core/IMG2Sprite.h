// Image loading for content read from folders: textures, whole-image sprites, sheet sprites.
#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace Engine {
class Sprite;
class Texture;
} // namespace Engine

namespace Marrowbeat {

class IMG2Sprite final {
public:
    IMG2Sprite() = delete;

    // The decoded image (PNG or JPEG), or null when the file is missing or does not decode.
    static std::shared_ptr<Engine::Texture> LoadTexture(const std::string &FilePath);
    // The whole image as one sprite with its pivot at the bottom-left corner; null when the
    // image cannot be loaded.
    static std::shared_ptr<Engine::Sprite> LoadNewSprite(const std::string &FilePath,
                                                         float PixelsPerUnit = 100.0f);
    // The same for content the game shows (stages, characters): the texture is the shared
    // one (Texture::LoadShared), so a retry or another user of the image decodes nothing.
    static std::shared_ptr<Engine::Sprite> LoadSharedSprite(const std::string &FilePath,
                                                            float PixelsPerUnit = 100.0f);
    // The whole texture as one sprite (pivot bottom-left), named after the file it came
    // from; null when texture is null.
    static std::shared_ptr<Engine::Sprite>
    WholeSprite(const std::shared_ptr<Engine::Texture> &texture, const std::string &FilePath,
                float PixelsPerUnit = 100.0f);
    // One sprite cut from a loaded texture (rect in bottom-up pixels, pivot normalised).
    static std::shared_ptr<Engine::Sprite>
    LoadSpriteSheet(const std::shared_ptr<Engine::Texture> &SpriteTexture, Engine::Rect spriteRect,
                    Engine::Vec2 piviot, float PixelsPerUnit = 100.0f);
};

} // namespace Marrowbeat
