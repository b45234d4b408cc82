// A sprite sheet as both editors load it: the atlas beside its image, one sprite per entry,
// and the entries grouped into animations by the frame grouping rule.
#pragma once

#include "formats/TextureAtlasXml.h"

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

struct LoadedSheet {
    std::string xmlPath;   // folder + "/" + name + ".xml"
    std::string imagePath; // folder + "/" + the atlas's imagePath
    TextureAtlasXml atlas;
    std::shared_ptr<Engine::Texture> texture;
    // One sprite per atlas entry, in document order, named by the entry.
    std::vector<std::shared_ptr<Engine::Sprite>> frames;
};

// Reads folder/name.xml (an unreadable atlas is logged as "Exception importing xml file: "
// and gives nothing) and the image it names, which must be a file inside the folder.
// Failures give nothing, with the reason in *error.
std::optional<LoadedSheet> LoadSheet(const std::string &folder, const std::string &name,
                                     std::string *error);

// Frames grouped into animations: consecutive frames with one animation name are one run.
struct SheetAnimations {
    int nAnims = 1;
    std::vector<std::string> anims; // run names in sheet order, repeats included
    std::vector<int> nFramesPerAnim;
    // Row r holds run r's frames from column 0; rows are as wide as the longest run.
    std::vector<std::vector<std::shared_ptr<Engine::Sprite>>> animations;
    // The runs by name; a name that comes back keeps its first run.
    std::map<std::string, std::vector<std::shared_ptr<Engine::Sprite>>> sprites;
    // Names that come back after another name (the stage loader refuses such sheets).
    std::vector<std::string> repeated;

    static SheetAnimations Group(const std::vector<std::shared_ptr<Engine::Sprite>> &frames);
    // Run r's frames (exactly nFramesPerAnim[r] of them); empty for an index out of range.
    std::vector<std::shared_ptr<Engine::Sprite>> Row(int r) const;
};

} // namespace Marrowbeat
