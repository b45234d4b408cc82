/*
 * Reads whole files into memory under a size limit and writes them through AtomicFile, creating
 * the parent folder first. Both readers share one template that differs only in the container it
 * fills. File errors come back as values with a text that names the path, not as exceptions.
 */
#include "engine/core/Files.h"

#include "formats/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

std::string Reason(const std::string &path, const std::string &why) {
    return path + ": " + why;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Reads the whole file into any byte container with resize() and data().
template <class Bytes>
std::optional<Bytes> ReadInto(const std::string &path, std::string *error, std::size_t maxBytes) {
    // The error text is optional: callers that pass null just get the empty result.
    auto fail = [&](const std::string &why) -> std::optional<Bytes> {
        if (error != nullptr) {
            *error = Reason(path, why);
        }
        return std::nullopt;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(ErrnoText(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved before close(), which may overwrite errno.
        int err = errno;
        ::close(fd);
        return fail(ErrnoText(err));
    }
    // Opening a folder read-only succeeds, so it has to be caught here to give a clear message.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail("is a folder, not a file");
    }
    // Closes the descriptor itself, so it may be called only while fd is open; the check after the
    // loop uses fail() instead.
    auto tooLarge = [&] {
        ::close(fd);
        return fail("larger than the " + std::to_string(maxBytes >> 20) +
                    " MiB this file may have");
    };
    // Refuses a file known to be too big before any memory is set aside for it.
    if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return tooLarge();
    }
    Bytes bytes;
    std::size_t used = 0;
    // Pipes and some special files report size 0, so the size is only a first guess.
    bytes.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 4096);
    for (;;) {
        // A full buffer must grow before the next read, since a read of zero bytes returns 0 and
        // would look like the end. A 10-byte file fills 10, grows to 20, reads 0 and is trimmed
        // back to 10.
        if (used == bytes.size()) {
            // A pipe or a file that grows while it is read is held to the same limit.
            if (used > maxBytes) {
                return tooLarge();
            }
            bytes.resize(bytes.size() * 2);
        }
        ssize_t got =
            ::read(fd, reinterpret_cast<char *>(bytes.data()) + used, bytes.size() - used);
        if (got < 0) {
            // A signal interrupted the read before any data arrived; nothing is lost, so try
            // again.
            if (errno == EINTR) {
                continue;
            }
            int err = errno;
            ::close(fd);
            return fail(ErrnoText(err));
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // The check in the loop runs only when the buffer is full. With a limit of 5000, a 6000-byte
    // pipe grows the buffer from 4096 to 8192 and ends inside it, so it is caught here.
    if (used > maxBytes) {
        return fail("larger than the " + std::to_string(maxBytes >> 20) +
                    " MiB this file may have");
    }
    bytes.resize(used);
    return bytes;
}

} // namespace

std::optional<std::string> ReadFile(const std::string &path, std::string *error,
                                    std::size_t maxBytes) {
    return ReadInto<std::string>(path, error, maxBytes);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string &path, std::string *error,
                                                       std::size_t maxBytes) {
    return ReadInto<std::vector<std::uint8_t>>(path, error, maxBytes);
}

FileStatus WriteFileAtomic(const std::string &path, std::string_view bytes) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        return {"cannot write a file with an empty path"};
    }
    fs::path target(path);
    fs::path folder = target.parent_path();
    std::error_code ec;
    // A bare file name has no parent path, and there is then no folder to create. A folder that
    // already exists is not an error.
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return {
                Reason(path, "cannot create the folder " + folder.string() + ": " + ec.message())};
        }
    }
    // An empty string means the write succeeded; otherwise it is the error text, passed on
    // unchanged.
    std::string failed = Marrowbeat::AtomicFile::Write(path, bytes);
    if (!failed.empty()) {
        return {failed};
    }
    return {};
}

std::size_t RemoveLeftoverTemporaryFiles(const std::string &folder) {
    if (folder.empty() || !DirectoryExists(folder)) {
        return 0;
    }
    return Marrowbeat::AtomicFile::RemoveLeftovers(folder, Marrowbeat::AtomicFile::ProcessStart());
}

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
// Links are followed, and a folder also gives false.
bool FileExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace Engine
