/*
 * Turns image files into textures and textures into sprites. The two file-based sprite loaders
 * check that the file exists, fetch a texture and hand it to WholeSprite; they differ in whether
 * that texture comes from Load or from LoadShared. A null texture passes through as a null sprite,
 * so a caller has one result to test.
 */
#include "core/IMG2Sprite.h"

#include "engine/core/Files.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Marrowbeat {

std::shared_ptr<Engine::Texture> IMG2Sprite::LoadTexture(const std::string &FilePath) {
    if (!Engine::FileExists(FilePath)) {
        return nullptr;
    }
    return Engine::Texture::Load(FilePath);
}

std::shared_ptr<Engine::Sprite> IMG2Sprite::LoadNewSprite(const std::string &FilePath,
                                                          float PixelsPerUnit) {
    return WholeSprite(LoadTexture(FilePath), FilePath, PixelsPerUnit);
}

std::shared_ptr<Engine::Sprite> IMG2Sprite::LoadSharedSprite(const std::string &FilePath,
                                                             float PixelsPerUnit) {
    if (!Engine::FileExists(FilePath)) {
        return nullptr;
    }
    return WholeSprite(Engine::Texture::LoadShared(FilePath), FilePath, PixelsPerUnit);
}

std::shared_ptr<Engine::Sprite>
IMG2Sprite::WholeSprite(const std::shared_ptr<Engine::Texture> &texture,
                        const std::string &FilePath, float PixelsPerUnit) {
    if (!texture) {
        return nullptr;
    }
    // The rectangle spans the full texture: a 512 by 256 image gives 0, 0, 512, 256.
    const Engine::Rect whole(0.0f, 0.0f, static_cast<float>(texture->width()),
                             static_cast<float>(texture->height()));
    std::shared_ptr<Engine::Sprite> sprite =
        Engine::Sprite::Create(texture, whole, Engine::Vec2(0.0f, 0.0f), PixelsPerUnit);
    // Named after its file, so a log or a debugger shows which image a renderer holds.
    const std::size_t slash = FilePath.find_last_of('/');
    // Create's result is tested before the name is written, so a null sprite is returned as it is.
    if (sprite) {
        // "songs/a/icon.png" gives "icon.png"; a path without a slash is used whole.
        sprite->name = slash == std::string::npos ? FilePath : FilePath.substr(slash + 1);
    }
    return sprite;
}

std::shared_ptr<Engine::Sprite>
IMG2Sprite::LoadSpriteSheet(const std::shared_ptr<Engine::Texture> &SpriteTexture,
                            Engine::Rect spriteRect, Engine::Vec2 piviot, float PixelsPerUnit) {
    // The rectangle is passed on without a check against the texture's size, and the sprite gets
    // no name here.
    if (!SpriteTexture) {
        return nullptr;
    }
    return Engine::Sprite::Create(SpriteTexture, spriteRect, piviot, PixelsPerUnit);
}

} // namespace Marrowbeat
