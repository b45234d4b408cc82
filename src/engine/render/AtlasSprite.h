// The one rule that turns a sprite-atlas entry into a sprite, shared by everything that
// draws from sheets (animator clips, characters, stages, editors).
#pragma once

#include "engine/render/Sprite.h"
#include "formats/TextureAtlasXml.h"

#include <memory>
#include <vector>

namespace Engine {

// For an entry e of an image imageHeight pixels high: rectangle (e.x, imageHeight - e.y,
// e.width, -e.height) in texture coordinates (the atlas region measured from the top-left),
// pivot (0.5, 1) (the centre of the region's bottom edge), 100 pixels per unit, named
// e.name. The frameX/frameY/frameWidth/frameHeight trim values change nothing. A sheet made
// at another density (a controller clip's pixelsPerUnit) passes its own pixels per unit.
std::shared_ptr<Sprite> SpriteFromAtlasEntry(const std::shared_ptr<Texture> &texture,
                                             int imageHeight,
                                             const Marrowbeat::SubTextureXml &entry,
                                             float pixelsPerUnit = 100.0f);

// Every entry of an atlas, in document order.
std::vector<std::shared_ptr<Sprite>> SpritesFromAtlas(const std::shared_ptr<Texture> &texture,
                                                      const Marrowbeat::TextureAtlasXml &atlas,
                                                      float pixelsPerUnit = 100.0f);

} // namespace Engine
