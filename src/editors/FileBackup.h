// How the tools replace a file the user already has: the old file is first kept beside it as
// "<name>.bak" (one generation), then the new text is written in one step.
#pragma once

#include <string>
#include <string_view>

namespace Marrowbeat {

class FileBackup final {
public:
    FileBackup() = delete;

    // Keeps an existing file at path as path + ".bak", then writes text to path atomically.
    // Returns an error text (nothing is written when the old file cannot be kept), empty on
    // success.
    static std::string Replace(const std::string &path, std::string_view text);
    static std::string BackupPath(const std::string &path) { return path + ".bak"; }
};

} // namespace Marrowbeat
