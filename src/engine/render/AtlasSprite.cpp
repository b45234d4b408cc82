/*
 * Turns sprite-atlas entries into named sprites on a shared texture, converting the atlas's
 * top-down rows to bottom-up texture coordinates.
 */
#include "engine/render/AtlasSprite.h"

namespace Engine {

std::shared_ptr<Sprite> SpriteFromAtlasEntry(const std::shared_ptr<Texture> &texture,
                                             int imageHeight,
                                             const Marrowbeat::SubTextureXml &entry,
                                             float pixelsPerUnit) {
    // The negative height runs down from the region's top edge: in an image 512 high, y 20 and
    // height 32 give a start of 492 and an end of 460, where pivot y 1 lies.
    const Rect rect(static_cast<float>(entry.x), static_cast<float>(imageHeight - entry.y),
                    static_cast<float>(entry.width), -static_cast<float>(entry.height));
    auto sprite = Sprite::Create(texture, rect, {0.5f, 1.0f}, pixelsPerUnit);
    sprite->name = entry.name;
    return sprite;
}

std::vector<std::shared_ptr<Sprite>> SpritesFromAtlas(const std::shared_ptr<Texture> &texture,
                                                      const Marrowbeat::TextureAtlasXml &atlas,
                                                      float pixelsPerUnit) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    // A missing texture gives an empty list, as its height is needed below.
    if (!texture)
        return sprites;
    sprites.reserve(atlas.frame.size());
    for (const auto &entry : atlas.frame) {
        sprites.push_back(SpriteFromAtlasEntry(texture, texture->height(), entry, pixelsPerUnit));
    }
    return sprites;
}

} // namespace Engine
