// Writing a stage folder: stage.json plus every image and atlas its pieces name, so the
// folder is a whole stage that a mod's Stages folder takes as it is.
#pragma once

#include "stages/Level.h"

#include <string>
#include <vector>

namespace Marrowbeat {

// Where a piece's files come from (full paths); empty for a piece without an image.
struct StagePieceFiles {
    std::string imagePath;
    std::string atlasPath; // animated pieces: the atlas XML that was loaded
};

struct StageExportResult {
    std::string error;              // empty when the folder was written
    std::vector<std::string> files; // the files written, stage.json last
    bool ok() const { return error.empty(); }
};

// Copies each piece's image to folder/<imageName> and, for animated pieces, its atlas to
// folder/<imageName without extension>.xml (its imagePath set to imageName), then writes
// folder/stage.json. Two different images under one file name are refused before anything
// is written. A file that already is the target (exporting into the folder the images came
// from) is left as it is.
StageExportResult ExportStageFolder(const Level &level, const std::vector<StagePieceFiles> &files,
                                    const std::string &folder);

// The file-name part of a path ("a/b/c.png" -> "c.png").
std::string FileNamePart(const std::string &path);

} // namespace Marrowbeat
