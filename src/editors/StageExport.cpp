/*
 * Gathers the files a stage's pieces need, checks them for name clashes, then writes them into one
 * folder. ExportStageFolder first fills two maps keyed by target file name, so a shared image or
 * atlas is handled once and a clash returns before the first write. Images are then copied,
 * atlases go through AtlasFor to get the flat image name, and stage.json follows last. The first
 * failure ends the export, and result.files then lists what had been written up to that point.
 */
#include "editors/StageExport.h"

#include "editors/FileBackup.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

namespace Marrowbeat {

namespace fs = std::filesystem;

namespace {

// A b that doesn't exist yet gives false, so a new target is written. The error_code overloads
// turn file system errors into false instead of exceptions.
bool SameFile(const std::string &a, const std::string &b) {
    std::error_code ec;
    return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

std::string StemOf(const std::string &name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The atlas text with its imagePath set to imageName (atlases naming an image in a
// sub-folder are given the flat name the copied image has).
std::optional<std::string> AtlasFor(const std::string &atlasPath, const std::string &imageName,
                                    std::string *error) {
    // ReadFile fills *error itself, while the two failures below set their own message.
    std::optional<std::string> text = Engine::ReadFile(atlasPath, error);
    if (!text) {
        return std::nullopt;
    }
    pugi::xml_document doc;
    if (!doc.load_string(text->c_str())) {
        *error = atlasPath + ": not an atlas";
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("TextureAtlas");
    if (!root) {
        *error = atlasPath + ": no TextureAtlas element";
        return std::nullopt;
    }
    // Returning the text as read keeps its formatting byte for byte, which lets the caller see
    // that an atlas already in place needs no write.
    if (root.attribute("imagePath").value() == imageName) {
        return text;
    }
    // A missing attribute reads as an empty value above, so it gets here and is created before
    // being set.
    pugi::xml_attribute attribute = root.attribute("imagePath");
    if (!attribute) {
        attribute = root.append_attribute("imagePath");
    }
    attribute.set_value(imageName.c_str());
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace

std::string FileNamePart(const std::string &path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

StageExportResult ExportStageFolder(const Level &level, const std::vector<StagePieceFiles> &files,
                                    const std::string &folder) {
    StageExportResult result;
    // Target file name -> the source it comes from; one source per name.
    std::map<std::string, std::string> images;
    std::map<std::string, std::pair<std::string, std::string>> atlases; // xml -> (source, image)
    // Pieces and files are matched by index, so the two lists must be in the same order; entries
    // past the shorter one are ignored.
    for (std::size_t i = 0; i < level.levelObjects.size() && i < files.size(); ++i) {
        const ExportableLevelObject &piece = level.levelObjects[i];
        const StagePieceFiles &source = files[i];
        if (piece.imageName.empty() || source.imagePath.empty()) {
            continue;
        }
        // emplace keeps the entry already there. A second piece with "bg.png" from the same path
        // adds nothing, while one from another path goes on to SameFile, which accepts two
        // spellings of one file.
        auto [it, added] = images.emplace(piece.imageName, source.imagePath);
        if (!added && it->second != source.imagePath && !SameFile(it->second, source.imagePath)) {
            result.error = "two different images are both named " + piece.imageName + " (" +
                           it->second + " and " + source.imagePath + "); rename one of them";
            return result;
        }
        if (piece.hasAnimation && !source.atlasPath.empty()) {
            // The atlas is named after the image, not after its own source: "crowd.png" gives
            // "crowd.xml" even if "dancers.xml" was loaded.
            const std::string xml = StemOf(piece.imageName) + ".xml";
            auto [at, fresh] =
                atlases.emplace(xml, std::make_pair(source.atlasPath, piece.imageName));
            if (!fresh && at->second.first != source.atlasPath) {
                result.error = "two different atlases would both be written as " + xml + " (" +
                               at->second.first + " and " + source.atlasPath + ")";
                return result;
            }
        }
    }
    for (const auto &[name, source] : images) {
        const std::string target = Engine::Paths::Join(folder, name);
        // Skipped files are not added to result.files, which holds only what was really written.
        if (SameFile(source, target)) {
            continue;
        }
        std::string error;
        std::optional<std::string> bytes = Engine::ReadFile(source, &error);
        if (!bytes) {
            result.error = "cannot read " + error;
            return result;
        }
        if (Engine::FileStatus status = Engine::WriteFileAtomic(target, *bytes); !status) {
            result.error = status.error;
            return result;
        }
        result.files.push_back(target);
    }
    for (const auto &[xml, source] : atlases) {
        const std::string target = Engine::Paths::Join(folder, xml);
        std::string error;
        std::optional<std::string> text = AtlasFor(source.first, source.second, &error);
        if (!text) {
            result.error = error;
            return result;
        }
        // Exporting into the source folder rewrites the atlas only when its imagePath had to
        // change. If the target can't be read, current is empty, differs from text, and the write
        // below goes ahead.
        if (SameFile(source.first, target)) {
            if (std::optional<std::string> current = Engine::ReadFile(target); current == text) {
                continue;
            }
        }
        if (Engine::FileStatus status = Engine::WriteFileAtomic(target, *text); !status) {
            result.error = status.error;
            return result;
        }
        result.files.push_back(target);
    }
    // Every earlier failure has returned by now, so an existing stage.json is replaced only after
    // the images and atlases are in place.
    const std::string stageJson = Engine::Paths::Join(folder, "stage.json");
    // A stage.json already there is kept as stage.json.bak.
    if (const std::string error = FileBackup::Replace(stageJson, level.ToJson()); !error.empty()) {
        result.error = error;
        return result;
    }
    result.files.push_back(stageJson);
    return result;
}

} // namespace Marrowbeat
