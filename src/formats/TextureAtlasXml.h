// Sprite-sheet atlas records (TextureAtlas / SubTexture XML) and their reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// One named frame of a sheet. Positions are pixels from the image's top-left corner; an
// attribute missing from the file reads as 0 (or an empty name).
struct SubTextureXml {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Trim data of the packer: read and kept, never used for drawing.
    int32_t frameX = 0;
    int32_t frameY = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};

// A whole atlas: the sheet image beside the XML file and its frames in document order.
struct TextureAtlasXml {
    std::string imagePath;
    std::vector<SubTextureXml> frame;

    // Reads atlas XML text; sourceName names the file in error messages. Throws FormatError
    // (with line and column) on malformed XML, a root other than TextureAtlas, or an
    // attribute that is not a 32-bit integer.
    static TextureAtlasXml Parse(std::string_view xml, const std::string &sourceName = "<atlas>");
    // Reads the file at path; a missing or unreadable file throws FormatError too.
    static TextureAtlasXml Load(const std::string &path);

    // The atlas as XML text (UTF-8, with declaration, two-space indent) that Parse reads
    // back to the same record; trim attributes that are 0 are left out (missing reads as 0).
    std::string ToXml() const;
};

} // namespace Marrowbeat
