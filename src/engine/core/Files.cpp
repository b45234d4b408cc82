#include "engine/core/Files.h"

#include <atomic>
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
template <class Bytes> std::optional<Bytes> ReadInto(const std::string &path, std::string *error) {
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
        int err = errno;
        ::close(fd);
        return fail(ErrnoText(err));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail("is a folder, not a file");
    }
    Bytes bytes;
    std::size_t used = 0;
    bytes.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 4096);
    for (;;) {
        if (used == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        ssize_t got =
            ::read(fd, reinterpret_cast<char *>(bytes.data()) + used, bytes.size() - used);
        if (got < 0) {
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
    bytes.resize(used);
    return bytes;
}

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

} // namespace

std::optional<std::string> ReadFile(const std::string &path, std::string *error) {
    return ReadInto<std::string>(path, error);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string &path,
                                                       std::string *error) {
    return ReadInto<std::vector<std::uint8_t>>(path, error);
}

FileStatus WriteFileAtomic(const std::string &path, std::string_view bytes) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        return {"cannot write a file with an empty path"};
    }
    fs::path target(path);
    fs::path folder = target.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return {
                Reason(path, "cannot create the folder " + folder.string() + ": " + ec.message())};
        }
    }
    // The temporary name is unique per process and per call, so two writers never share one.
    static std::atomic<unsigned> counter{0};
    std::string temp =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {Reason(path, "cannot create a temporary file: " + ErrnoText(errno))};
    }
    auto abandon = [&](const std::string &why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return FileStatus{Reason(path, why)};
    };
    if (!WriteAll(fd, bytes)) {
        return abandon("write failed: " + ErrnoText(errno));
    }
    if (::fsync(fd) != 0) {
        return abandon("flush to disk failed: " + ErrnoText(errno));
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return {Reason(path, "close failed: " + ErrnoText(err))};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return {Reason(path, "cannot replace the file: " + ErrnoText(err))};
    }
    // Make the rename itself durable; failure here does not undo a finished write.
    std::string folderName = folder.empty() ? std::string(".") : folder.string();
    int dir = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

bool FileExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace Engine
