/*
 * Reads a sprite sheet, an XML atlas plus the image it names, into sprites, and separately sorts a
 * list of sprites into animations. Loading stops at the first step that fails and returns no
 * partial sheet. Grouping works from the sprites' names alone and builds a padded table of rows,
 * from which the lookup by name is then filled.
 */
#include "editors/SheetFrames.h"

#include "core/FrameRuns.h"
#include "core/GlobalDataRudiv.h"
#include "core/IMG2Sprite.h"
#include "engine/core/Paths.h"
#include "engine/render/AtlasSprite.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace Marrowbeat {

// On failure the result is empty and *error says why; error must not be null, and success leaves
// it untouched.
std::optional<LoadedSheet> LoadSheet(const std::string &folder, const std::string &name,
                                     std::string *error) {
    LoadedSheet sheet;
    sheet.xmlPath = folder + "/" + name + ".xml";
    std::optional<TextureAtlasXml> atlas =
        GlobalDataRudiv::ImportXml<TextureAtlasXml>(sheet.xmlPath);
    if (!atlas) {
        *error = "cannot read the atlas " + sheet.xmlPath;
        return std::nullopt;
    }
    sheet.atlas = std::move(*atlas);
    // The image name comes from the XML, not from name, so it must resolve to a file inside folder
    // before it is loaded.
    const std::optional<std::string> image =
        Engine::Paths::ResolveInside(folder, sheet.atlas.imagePath);
    if (!image) {
        *error = "the atlas " + sheet.xmlPath + " names the image \"" + sheet.atlas.imagePath +
                 "\", which is not a file inside " + folder;
        return std::nullopt;
    }
    sheet.imagePath = *image;
    sheet.texture = IMG2Sprite::LoadTexture(sheet.imagePath);
    if (!sheet.texture) {
        *error = "cannot load the sheet image " + sheet.imagePath;
        return std::nullopt;
    }
    sheet.frames = Engine::SpritesFromAtlas(sheet.texture, sheet.atlas);
    return sheet;
}

SheetAnimations SheetAnimations::Group(const std::vector<std::shared_ptr<Engine::Sprite>> &frames) {
    SheetAnimations out;
    std::vector<std::string> names;
    names.reserve(frames.size());
    for (const auto &frame : frames) {
        // A null frame still adds an empty name, keeping names and frames index for index, which
        // run.first relies on below.
        names.push_back(frame ? frame->name : std::string());
    }
    const std::vector<FrameRun> runs = GroupFrameRuns(names);
    int longest = 0;
    for (const FrameRun &run : runs) {
        out.anims.push_back(run.name);
        out.nFramesPerAnim.push_back(run.count);
        longest = std::max(longest, run.count);
    }
    out.nAnims = static_cast<int>(runs.size());
    for (const FrameRun &run : runs) {
        // Rows are padded with null to the longest run: runs of 3 and 5 frames give two rows of 5,
        // the first ending in two nulls.
        std::vector<std::shared_ptr<Engine::Sprite>> row(static_cast<std::size_t>(longest));
        for (int i = 0; i < run.count; ++i) {
            row[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(run.first + i)];
        }
        out.animations.push_back(std::move(row));
    }
    for (int r = 0; r < out.nAnims; ++r) {
        const std::string &name = out.anims[static_cast<std::size_t>(r)];
        // emplace keeps the first run of a name; a later one stays in anims and animations, and
        // its name goes into repeated once.
        if (!out.sprites.emplace(name, out.Row(r)).second &&
            std::find(out.repeated.begin(), out.repeated.end(), name) == out.repeated.end()) {
            out.repeated.push_back(name);
        }
    }
    return out;
}

// Cuts the null padding off using nFramesPerAnim; a row out of range gives an empty list.
std::vector<std::shared_ptr<Engine::Sprite>> SheetAnimations::Row(int r) const {
    if (r < 0 || r >= static_cast<int>(animations.size())) {
        return {};
    }
    const auto &row = animations[static_cast<std::size_t>(r)];
    const auto count = static_cast<std::ptrdiff_t>(nFramesPerAnim[static_cast<std::size_t>(r)]);
    return {row.begin(), row.begin() + count};
}

} // namespace Marrowbeat
