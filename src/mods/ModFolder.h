// The rules every file read from a mod follows: names stay inside the mod's folder (no
// absolute names, no "..", no symbolic link leading out), text files and images are bounded.
#pragma once

#include "formats/ImageHeader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// One reason a mod (or one of its songs) cannot be used, with the file it is about.
struct ModProblem {
    std::string file;
    std::string reason;
};

class ModFolder final {
public:
    // meta.json, charts, stage.json and the other text and record files of a mod.
    static constexpr std::uintmax_t kMaxFileBytes = 64ull * 1024 * 1024;
    // Images wider or taller than this are refused from their header, before decoding.
    static constexpr uint32_t kMaxImageSide = 16384;

    // `root` is the mod's folder as the game names it (<mods>/<name>).
    explicit ModFolder(std::string root);

    const std::string &root() const { return root_; }

    // Whether `path` (a file or folder under the root, existing or not) stays inside the
    // root once every symbolic link on the way is followed.
    bool Contains(const std::string &path) const;

    // base + "/" + name when the name is a plain relative name and the result stays inside;
    // otherwise nothing, with the reason in *problem (file = base + "/" + name as given).
    std::optional<std::string> Resolve(const std::string &base, std::string_view name,
                                       ModProblem *problem) const;

    // The whole file when it is inside, a regular file and at most kMaxFileBytes; otherwise
    // nothing with the reason.
    std::optional<std::string> ReadText(const std::string &path, ModProblem *problem) const;

    // Checks an image file before it is decoded: inside, present, a PNG or JPEG whose
    // header gives a size of at most kMaxImageSide a side.
    bool CheckImage(const std::string &path, ModProblem *problem, ImageSize *size = nullptr) const;

    // The sub-folders of `folder`, sorted by name (byte order), so that mods, and the
    // characters, weeks, songs and stages of a mod, load in the same order everywhere.
    static std::vector<std::string> SubFolders(const std::string &folder);

private:
    std::string root_;
    std::string canonicalRoot_; // empty when the root cannot be resolved
};

} // namespace Marrowbeat
