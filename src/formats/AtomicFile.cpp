/*
 * Writes files so that a reader finds either the complete new content or what was there before.
 * Write and WriteNew share WriteAndPlace, which fills and flushes a temporary file beside the
 * target, gives it the target's name by rename or link, and then flushes the folder. An
 * interrupted write can leave its temporary behind, so the names follow a pattern that
 * IsTemporaryName knows, and the cleanup removes only such files older than a given time. Failures
 * come back as text, with empty text for success.
 */
#include "formats/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Marrowbeat {

namespace {

constexpr std::string_view kMarker = ".tmp-";

// Divides this run's temporaries from those of earlier runs: CleanFolderOnce removes only files
// last changed before it.
const std::filesystem::file_time_type kProcessStart = std::filesystem::file_time_type::clock::now();

std::string Reason(const std::string &path, const std::string &why) {
    return path + ": " + why;
}

// write may take only part of the bytes, so the loop goes on from done, and a call interrupted by
// a signal (EINTR) is made again. On false, errno still holds the reason for the caller's message.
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
    // Without this an empty part would pass the loop below, and a name with nothing beside its
    // dash would count as a temporary.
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

namespace {

// A file of ours that an interrupted write of an earlier run left: removed.
bool RemoveIfLeftover(const std::filesystem::directory_entry &entry,
                      std::filesystem::file_time_type olderThan) {
    std::error_code entryError;
    // Links are never followed or removed: a leftover is always a plain file of ours.
    if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError)) {
        return false;
    }
    if (!AtomicFile::IsTemporaryName(entry.path().filename().string())) {
        return false;
    }
    const std::filesystem::file_time_type changed = entry.last_write_time(entryError);
    // On an error last_write_time gives the smallest time there is, which would pass for very old,
    // so the error is checked first and the file stays.
    if (entryError || changed >= olderThan) {
        return false;
    }
    return std::filesystem::remove(entry.path(), entryError);
}

// Once a run for each folder written to: what earlier runs left there goes.
void CleanFolderOnce(const std::string &folder) {
    // Never destroyed: saves may still run while the program's statics go away at exit.
    static std::mutex *const lock = new std::mutex;
    static std::set<std::string> *const cleaned = new std::set<std::string>;
    {
        std::lock_guard guard(*lock);
        // The folder is marked before it is walked and the lock covers only the set: a second
        // writer goes on at once instead of waiting for the walk, and a walk that failed is not
        // repeated.
        if (!cleaned->insert(folder).second) {
            return;
        }
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        RemoveIfLeftover(*it, kProcessStart);
    }
}

// Writes the temporary file and puts it in place: over the target, or only where none is.
std::string WriteAndPlace(const std::string &path, std::string_view bytes, bool *taken) {
    if (path.empty()) {
        return "cannot write a file with an empty path";
    }
    // Unique per process and per call; O_EXCL makes sure no other writer holds the name.
    static std::atomic<unsigned> counter{0};
    // For save.dat in process 4321 the first call gives save.dat.tmp-4321-0. It lies in the
    // target's folder because rename and link do not work across file systems.
    std::string temp = path + std::string(kMarker) + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Reason(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
    }
    // The callers build why, and so read errno, before this runs; close and unlink in here may
    // change it.
    auto abandon = [&](const std::string &why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Reason(path, why);
    };
    if (!WriteAll(fd, bytes)) {
        return abandon(std::string("write failed: ") + std::strerror(errno));
    }
    // The content has to reach the disk before the name points to it, or a power loss just after
    // the rename could leave an empty or partial file.
    if (::fsync(fd) != 0) {
        return abandon(std::string("flush to disk failed: ") + std::strerror(errno));
    }
    if (::close(fd) != 0) {
        // abandon is not used here, as it would close the descriptor a second time, when its
        // number may already belong to another file.
        int err = errno;
        ::unlink(temp.c_str());
        return Reason(path, std::string("close failed: ") + std::strerror(err));
    }
    // A null taken means the target may be replaced (Write); otherwise the name must be free
    // (WriteNew).
    if (taken == nullptr) {
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            int err = errno;
            ::unlink(temp.c_str());
            return Reason(path, std::string("cannot replace the file: ") + std::strerror(err));
        }
    } else {
        // A second name for the finished file fails when the name is held: no check first.
        *taken = false;
        const int linked = ::link(temp.c_str(), path.c_str());
        // Kept because unlink may change errno. The temporary name goes either way: after a
        // successful link the file lives on under the target's name.
        const int err = errno;
        ::unlink(temp.c_str());
        if (linked != 0) {
            if (err == EEXIST) {
                *taken = true;
                return {};
            }
            return Reason(path, std::string("cannot create the file: ") + std::strerror(err));
        }
    }
    // Make the rename itself durable; failing here does not undo a finished write.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty()) {
        folder = ".";
    }
    CleanFolderOnce(folder);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace

std::string AtomicFile::Write(const std::string &path, std::string_view bytes) {
    return WriteAndPlace(path, bytes, nullptr);
}

std::string AtomicFile::WriteNew(const std::string &path, std::string_view bytes, bool *taken) {
    // WriteAndPlace reads a null pointer as leave to overwrite, so it gets a local flag and a
    // caller that passes null still never replaces a file.
    bool held = false;
    std::string failed = WriteAndPlace(path, bytes, &held);
    if (taken != nullptr) {
        *taken = held;
    }
    return failed;
}

bool AtomicFile::IsTemporaryName(std::string_view fileName) {
    // The last marker counts, since the target's own name may contain one: a.tmp-b.tmp-12-3 leaves
    // the tail 12-3. A marker at the very start is refused, as no target name comes before it.
    std::size_t at = fileName.rfind(kMarker);
    if (at == std::string_view::npos || at == 0) {
        return false;
    }
    std::string_view tail = fileName.substr(at + kMarker.size());
    std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos) {
        return false;
    }
    // 4321-0 passes; 4321-x does not, nor does 1-2-3, whose second part still holds a dash.
    return AllDigits(tail.substr(0, dash)) && AllDigits(tail.substr(dash + 1));
}

std::size_t AtomicFile::RemoveLeftovers(const std::string &folder,
                                        std::filesystem::file_time_type olderThan) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec, so the loop never starts and the count is 0. An
    // error on the way ends the walk and the count so far is returned. Linked folders are not
    // entered.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (RemoveIfLeftover(*it, olderThan)) {
            ++removed;
        }
    }
    return removed;
}

std::vector<std::string> AtomicFile::TemporaryFiles(const std::string &folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, so that trouble with one entry does not end the whole walk.
        std::error_code entryError;
        if (it->is_regular_file(entryError) && !it->is_symlink(entryError) &&
            IsTemporaryName(it->path().filename().string())) {
            found.push_back(it->path().string());
        }
    }
    // A directory walk has no set order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::filesystem::file_time_type AtomicFile::ProcessStart() {
    return kProcessStart;
}

} // namespace Marrowbeat
