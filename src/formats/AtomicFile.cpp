/*
 * Replaces a file by filling a temporary sibling and renaming it over the target, and cleans up
 * the siblings that interrupted runs leave behind. Write builds the temporary name, and
 * IsTemporaryName accepts that same shape, so the two must change together. RemoveLeftovers walks
 * a folder tree and deletes what IsTemporaryName accepts, if it is old enough. ProcessStart
 * supplies a time that can serve as that age limit.
 */
#include "formats/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Marrowbeat {

namespace {

constexpr std::string_view kMarker = ".tmp-";

// Taken from the file clock so that it compares directly with last_write_time.
const std::filesystem::file_time_type kProcessStart = std::filesystem::file_time_type::clock::now();

std::string Reason(const std::string &path, const std::string &why) {
    return path + ": " + why;
}

// write may accept only part of the bytes, so the loop resumes at done, and a call interrupted by
// a signal is repeated. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string AtomicFile::Write(const std::string &path, std::string_view bytes) {
    if (path.empty()) {
        return "cannot write a file with an empty path";
    }
    // Unique per process and per call; O_EXCL makes sure no other writer holds the name.
    static std::atomic<unsigned> counter{0};
    // For "save.json", process 412 and the first call this gives "save.json.tmp-412-0". Staying in
    // the target's folder matters, since rename cannot cross file systems.
    std::string temp = path + std::string(kMarker) + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Reason(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
    }
    // Callers build why, strerror text included, before close and unlink run and can change errno.
    auto abandon = [&](const std::string &why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Reason(path, why);
    };
    if (!WriteAll(fd, bytes)) {
        return abandon(std::string("write failed: ") + std::strerror(errno));
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (::fsync(fd) != 0) {
        return abandon(std::string("flush to disk failed: ") + std::strerror(errno));
    }
    // abandon is not used from here on, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Reason(path, std::string("close failed: ") + std::strerror(err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Reason(path, std::string("cannot replace the file: ") + std::strerror(err));
    }
    // Make the rename itself durable; failing here does not undo a finished write.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "save.json" has no parent path, so its folder is the current one.
    if (folder.empty()) {
        folder = ".";
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

bool AtomicFile::IsTemporaryName(std::string_view fileName) {
    // The last marker counts, since the target's own name may contain one. At position 0 there
    // would be no target name before it.
    std::size_t at = fileName.rfind(kMarker);
    if (at == std::string_view::npos || at == 0) {
        return false;
    }
    std::string_view tail = fileName.substr(at + kMarker.size());
    std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos) {
        return false;
    }
    return AllDigits(tail.substr(0, dash)) && AllDigits(tail.substr(dash + 1));
}

std::size_t AtomicFile::RemoveLeftovers(const std::string &folder,
                                        std::filesystem::file_time_type olderThan) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec, so the loop is skipped and the result is 0.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry &entry = *it;
        std::error_code entryError;
        // Links are never followed or removed: a leftover is always a plain file of ours.
        if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError)) {
            continue;
        }
        if (!IsTemporaryName(entry.path().filename().string())) {
            continue;
        }
        fs::file_time_type changed = entry.last_write_time(entryError);
        // A file whose time cannot be read, or equals olderThan, is kept.
        if (entryError || changed >= olderThan) {
            continue;
        }
        if (fs::remove(entry.path(), entryError)) {
            ++removed;
        }
    }
    return removed;
}

std::filesystem::file_time_type AtomicFile::ProcessStart() {
    return kProcessStart;
}

} // namespace Marrowbeat
