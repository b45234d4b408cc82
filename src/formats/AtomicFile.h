// Crash-safe file replacement shared by the game, mbtool and the content generator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

class AtomicFile final {
public:
    // Writes bytes to a temporary file beside path (a name no other writer can hold, opened
    // exclusively), flushes it to the disk, renames it over path and flushes the folder, so
    // that a crash or a concurrent writer leaves one complete version, never half of one.
    // The first write into a folder also removes there the temporary files that interrupted
    // writes of earlier runs left (as RemoveLeftovers, that folder only).
    // Returns the reason it failed ("<path>: <why>"), or empty text when it worked.
    static std::string Write(const std::string &path, std::string_view bytes);
    // The same for a file that must not exist yet: the complete file takes the name only if
    // no other file holds it (checked and taken in one step, so two writers of the same name
    // never overwrite each other). *taken is set when the name was held already (then
    // nothing is written and the text is empty).
    static std::string WriteNew(const std::string &path, std::string_view bytes, bool *taken);

    // True for the names Write gives its temporary files ("<name>.tmp-<pid>-<n>").
    static bool IsTemporaryName(std::string_view fileName);

    // Removes, anywhere below folder, the temporary files of interrupted writes: only names
    // of Write's own pattern and only files last changed before olderThan (so a write still
    // running in another process keeps its file). Returns how many were removed.
    static std::size_t RemoveLeftovers(const std::string &folder,
                                       std::filesystem::file_time_type olderThan);

    // Every file below folder with a temporary file's name (links aside), in path order: what
    // an interrupted write left there, or what one still running is writing.
    static std::vector<std::string> TemporaryFiles(const std::string &folder);

    // When this process started, by the file clock (taken as the program loads).
    static std::filesystem::file_time_type ProcessStart();
};

} // namespace Marrowbeat
