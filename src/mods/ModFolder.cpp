/*
 * Keeps reads of mod files inside one mod's folder and within size limits. Contains compares
 * link-resolved paths with the root, which is resolved once at construction; Resolve, ReadText and
 * CheckImage depend on it and give either a result or a reason in the caller's optional
 * ModProblem. Paths handed back or reported keep their unresolved form. SubFolders stands apart:
 * it lists directories without a containment check, so its callers have to test the entries
 * themselves.
 */
#include "mods/ModFolder.h"

#include "formats/BoundedRead.h"

#include "engine/core/Paths.h"
#include "formats/ImageHeader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Marrowbeat {

namespace fs = std::filesystem;

namespace {

// weakly_canonical also accepts a path whose last parts do not exist, so a missing file can still
// be judged. The generic form uses '/' as separator, which the prefix test in Contains relies on.
// An empty result means the path could not be resolved.
std::string Canonical(const std::string &path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (ec) {
        return {};
    }
    return resolved.generic_string();
}

ModProblem Problem(std::string file, std::string reason) {
    return ModProblem{std::move(file), std::move(reason)};
}

} // namespace

// canonicalRoot_ is computed from root_, not from the moved-from parameter; this works because
// root_ is declared first and so is initialised first.
ModFolder::ModFolder(std::string root) : root_(std::move(root)), canonicalRoot_(Canonical(root_)) {}

bool ModFolder::Contains(const std::string &path) const {
    if (canonicalRoot_.empty()) {
        return false;
    }
    const std::string resolved = Canonical(path);
    if (resolved.empty()) {
        return false;
    }
    // The '/' after the prefix tells a child from a sibling: with root /mods/ab, /mods/ab/x
    // passes, while /mods/abc/x shares the prefix but has 'c' at that place.
    return resolved == canonicalRoot_ ||
           (resolved.size() > canonicalRoot_.size() &&
            resolved.compare(0, canonicalRoot_.size(), canonicalRoot_) == 0 &&
            resolved[canonicalRoot_.size()] == '/');
}

std::optional<std::string> ModFolder::Resolve(const std::string &base, std::string_view name,
                                              ModProblem *problem) const {
    const std::string shown = Engine::Paths::Join(base, name);
    // The name is judged before the disk is asked, because Contains alone would accept a name such
    // as a/../b that ends up inside.
    if (!Engine::Paths::IsSafeRelative(name)) {
        if (problem != nullptr) {
            *problem = Problem(shown, "the name \"" + std::string(name) +
                                          "\" is not a relative name inside the mod folder "
                                          "(absolute, \"..\" or empty); refused");
        }
        return std::nullopt;
    }
    if (!Contains(shown)) {
        if (problem != nullptr) {
            *problem = Problem(shown, "leads outside the mod folder (a symbolic link?); refused");
        }
        return std::nullopt;
    }
    return shown;
}

std::optional<std::string> ModFolder::ReadText(const std::string &path, ModProblem *problem) const {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (problem != nullptr) {
            *problem = Problem(path, std::move(why));
        }
        return std::nullopt;
    };
    if (!Contains(path)) {
        return fail("leads outside the mod folder (a symbolic link?); refused");
    }
    std::error_code ec;
    // An error from this query also gives false, so a file that cannot be examined is reported as
    // missing too.
    if (!fs::is_regular_file(path, ec)) {
        return fail("missing");
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return fail("cannot be read: " + ec.message());
    }
    if (size > kMaxFileBytes) {
        return fail("is " + std::to_string(size) + " bytes, over the limit of " +
                    std::to_string(kMaxFileBytes) + "; refused");
    }
    std::string error;
    std::optional<std::string> text = BoundedRead::Text(path, &error, kMaxFileBytes);
    if (!text) {
        // Drops path.size() + 2 characters from the front of the error, as the problem already
        // names the file. With a 20-character path that is 22; min keeps substr from throwing when
        // the error is shorter.
        return fail("cannot be read (" + error.substr(std::min(error.size(), path.size() + 2)) +
                    ")");
    }
    return text;
}

bool ModFolder::CheckImage(const std::string &path, ModProblem *problem, ImageSize *sizeOut) const {
    auto fail = [&](std::string why) {
        if (problem != nullptr) {
            *problem = Problem(path, std::move(why));
        }
        return false;
    };
    if (!Contains(path)) {
        return fail("leads outside the mod folder (a symbolic link?); refused");
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return fail("missing");
    }
    // A JPEG's frame header may follow its metadata segments; a megabyte is plenty.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(1 << 20);
    in.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    // Cut to what was read, so that the buffer's zero padding is not parsed as part of a short
    // file. A file that fails to open leaves no bytes.
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::optional<ImageSize> size = ImageHeader::ReadSize(head);
    if (!size) {
        return fail("is not a PNG or JPEG image");
    }
    if (size->width == 0 || size->height == 0) {
        return fail("has no pixels");
    }
    if (size->width > kMaxImageSide || size->height > kMaxImageSide) {
        return fail("is " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                    " pixels, over the limit of " + std::to_string(kMaxImageSide) +
                    " a side; refused");
    }
    // Written only on success; after a refusal the caller's size is unchanged.
    if (sizeOut != nullptr) {
        *sizeOut = *size;
    }
    return true;
}

std::vector<std::string> ModFolder::SubFolders(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return names;
    }
    for (const fs::directory_entry &entry : it) {
        std::error_code typeError;
        // is_directory follows links, so a link to a folder is listed like a real one.
        if (entry.is_directory(typeError) && !typeError) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Marrowbeat
