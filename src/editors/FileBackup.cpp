/*
 * Copies the bytes of a file already at the path to its backup before overwriting it, stopping at
 * the first step that fails.
 */
#include "editors/FileBackup.h"

#include "engine/core/Files.h"

#include <optional>

namespace Marrowbeat {

std::string FileBackup::Replace(const std::string &path, std::string_view text) {
    if (Engine::FileExists(path)) {
        std::string error;
        const std::optional<std::string> old = Engine::ReadFile(path, &error);
        if (!old) {
            return "cannot keep the file already there: " + error;
        }
        if (Engine::FileStatus kept = Engine::WriteFileAtomic(BackupPath(path), *old); !kept) {
            return "cannot keep the file already there: " + kept.error;
        }
    }
    // By now a previous .bak has been replaced, even if this write then fails.
    if (Engine::FileStatus written = Engine::WriteFileAtomic(path, text); !written) {
        return written.error;
    }
    return {};
}

} // namespace Marrowbeat
