/*
 * Builds a character from a mod folder. LoadFolder parses character.dat into a record and passes
 * it to LoadAnimations, which reads the atlas, loads the sheet it names, cuts the frames, sorts
 * them into the five animations and adds the two icons. The steps run in that order because each
 * animation picks from frames that need both atlas and sheet. A failed step leaves through Skip,
 * which drops the partly filled character.
 */
#include "core/ZibCharacter.h"

#include "core/FrameRuns.h"
#include "core/IMG2Sprite.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/AtlasSprite.h"
#include "engine/render/Texture.h"
#include "formats/ExportableZibCharacter.h"
#include "formats/FormatError.h"
#include "formats/TextureAtlasXml.h"

namespace Marrowbeat {
namespace {

// Returning std::nullopt_t lets a caller log and leave in one statement, as it converts to an
// empty std::optional.
std::nullopt_t Skip(const std::string &folder, const std::string &why) {
    Engine::Log::Error("Character folder " + folder + " skipped: " + why);
    return std::nullopt;
}

} // namespace

std::optional<ZibCharacter> ZibCharacter::LoadAnimations(const ExportableZibCharacter &loadedThing,
                                                         const std::string &filePath,
                                                         const TextureSource &textures) {
    // An empty TextureSource falls back to the shared textures; calling an empty std::function
    // would throw. The lambda holds textures by reference, which is enough because it is used only
    // during this call.
    auto texture = [&textures](const std::string &path) {
        return textures ? textures(path) : Engine::Texture::LoadShared(path);
    };
    ZibCharacter c;
    c.characterName = loadedThing.characterName;
    c.xmlPath = loadedThing.xmlPath;
    for (const auto &[name, offsets] : loadedThing.piviots) {
        c.piviots.emplace(name, offsets); // a repeated key keeps its first list
    }

    const std::string atlasPath = Engine::Paths::Join(filePath, "character.xml");
    if (!Engine::FileExists(atlasPath)) {
        return Skip(filePath, "missing " + atlasPath);
    }
    TextureAtlasXml atlas;
    // Only FormatError is turned into a skipped folder here; an exception of another type goes on
    // to the caller.
    try {
        atlas = TextureAtlasXml::Load(atlasPath);
    } catch (const FormatError &e) {
        Engine::Log::Error(std::string("Exception importing xml file: ") + e.what());
        return Skip(filePath, "unreadable " + atlasPath);
    }
    // The sheet name is data from the mod's own XML, so it is resolved against the folder and
    // refused when no path inside it results.
    const std::optional<std::string> sheetPath =
        Engine::Paths::ResolveInside(filePath, atlas.imagePath);
    if (!sheetPath) {
        return Skip(filePath, "the atlas names the sheet \"" + atlas.imagePath +
                                  "\", which is not a file name inside the folder");
    }
    std::shared_ptr<Engine::Texture> sheet = texture(*sheetPath);
    if (!sheet) {
        return Skip(filePath, "missing or unreadable sheet image " + *sheetPath);
    }
    const std::vector<std::shared_ptr<Engine::Sprite>> frames =
        Engine::SpritesFromAtlas(sheet, atlas);
    // Entry i here is the name of atlas.frame[i]. The indices chosen by name below are used on
    // frames, so both lists must keep the atlas order.
    std::vector<std::string> frameNames;
    frameNames.reserve(atlas.frame.size());
    for (const SubTextureXml &entry : atlas.frame) {
        frameNames.push_back(entry.name);
    }

    for (const char *animation : kAnimationNames) {
        const std::vector<std::string> *names = loadedThing.FindAnimation(animation);
        // Null means the record lacks the name. A list that is present but empty is not refused
        // here.
        if (names == nullptr) {
            return Skip(filePath,
                        std::string("character.dat has no \"") + animation + "\" animation");
        }
        std::vector<std::shared_ptr<Engine::Sprite>> list;
        // If the selection gives 0, 1 and 4, the animation gets those three sprites in that order;
        // they are shared with frames, not copied.
        for (int index : SelectFramesByName(frameNames, *names)) {
            list.push_back(frames[static_cast<std::size_t>(index)]);
        }
        c.animations[animation] = std::move(list);
    }

    const std::string iconPath = Engine::Paths::Join(filePath, "icon.png");
    const std::string deadIconPath = Engine::Paths::Join(filePath, "icon-ded.png");
    // WholeSprite gives null for a null texture, so the single check below covers both a failed
    // load and a failed sprite.
    c.icons[0] = IMG2Sprite::WholeSprite(texture(iconPath), iconPath, 100.0f);
    if (!c.icons[0]) {
        return Skip(filePath, "missing or unreadable " + iconPath);
    }
    c.icons[1] = IMG2Sprite::WholeSprite(texture(deadIconPath), deadIconPath, 100.0f);
    if (!c.icons[1]) {
        return Skip(filePath, "missing or unreadable " + deadIconPath);
    }
    return c;
}

std::optional<ZibCharacter> ZibCharacter::LoadFolder(const std::string &filePath,
                                                     const TextureSource &textures) {
    const std::string recordPath = Engine::Paths::Join(filePath, "character.dat");
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes = Engine::ReadFileBytes(recordPath, &error);
    if (!bytes) {
        Engine::Log::Error("File not found");
        return Skip(filePath, "missing or unreadable " + recordPath);
    }
    ExportableZibCharacter record;
    try {
        // The path goes along with the bytes, which by themselves do not tell which file they came
        // from.
        record = ExportableZibCharacter::FromNrbf(*bytes, recordPath);
    } catch (const FormatError &e) {
        // The parser's message becomes the reason in the log line, next to the folder name that
        // Skip adds.
        return Skip(filePath, e.what());
    }
    return LoadAnimations(record, filePath, textures);
}

} // namespace Marrowbeat
