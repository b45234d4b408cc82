/*
 * Reads a whole file or stream into memory and refuses content longer than maxBytes. ReadPath
 * reads a regular file in one go, into a buffer one byte larger than its reported size. Other
 * sources, and files that prove longer than reported, go block by block through Gather, which
 * Stream uses in the same way for an istream. Gather leaves room for one byte past the limit, and
 * the arrival of that byte is what tells too long from exactly full.
 */
#include "formats/BoundedRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Marrowbeat {

namespace {

// Pieces of a source whose size is not known beforehand (a pipe, a device, a stream): read
// into blocks, so that reaching the limit never holds more than the limit, and joined once.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// Each Room is followed by a read and then by Took with the number of bytes that came. The pointer
// from Room is good until the next Room, which may move the blocks. Once Over is true there is no
// room left, so the caller has to stop there.
template <class Out> class Gather final {
public:
    explicit Gather(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    // Room for the next read (never past maxBytes + 1 in all).
    char *Room(std::size_t &room) {
        if (blocks_.empty() || used_ == blocks_.back().size()) {
            // With a limit of 1.5 MiB the first block has 1 MiB and the second 512 KiB and one
            // byte.
            const std::size_t left = maxBytes_ + 1 - total_;
            blocks_.emplace_back(std::min(kBlock, left), '\0');
            used_ = 0;
        }
        room = std::min(blocks_.back().size() - used_, maxBytes_ + 1 - total_);
        return blocks_.back().data() + used_;
    }

    void Took(std::size_t n) {
        used_ += n;
        total_ += n;
    }

    bool Over() const { return total_ > maxBytes_; }

    Out Join() {
        Out out;
        out.resize(total_);
        std::size_t at = 0;
        for (std::string &block : blocks_) {
            // The last block may be partly filled, so total_ bounds the copy. A source of exactly
            // 1 MiB leaves a second block with nothing read into it; n is then 0 and the loop
            // ends.
            const std::size_t n = std::min(block.size(), total_ - at);
            if (n == 0) {
                break;
            }
            std::memcpy(reinterpret_cast<char *>(out.data()) + at, block.data(), n);
            at += n;
            block = {};
        }
        return out;
    }

private:
    std::size_t maxBytes_;
    std::size_t total_ = 0;
    std::size_t used_ = 0;
    std::vector<std::string> blocks_;
};

// Closes the descriptor on every way out of ReadPath. A negative value from a failed open is held
// but not closed, and copying is forbidden because two owners would close the same number twice.
class Fd final {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// read() until n bytes or the end; -1 with errno on an error.
ssize_t ReadFull(int fd, char *into, std::size_t n) {
    // One read of a pipe may give less than was asked for, so the loop goes on until the end.
    // Callers rely on this: a result below n means that the source is finished.
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, into + got, n - got);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (r == 0) {
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

template <class Out>
std::optional<Out> ReadPath(const std::string &path, std::string *error, std::size_t maxBytes) {
    auto fail = [&](const std::string &why) -> std::optional<Out> {
        if (error != nullptr) {
            *error = path + ": " + why;
        }
        return std::nullopt;
    };
    auto failErrno = [&](int err) {
        return fail(err == ENOENT ? std::string("file not found") : std::strerror(err));
    };
    // A named pipe waits here for its writer, as any reader of it does.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return failErrno(errno);
    }
    struct stat info {};
    // Asked of the open descriptor, not of the path, so the answer is about the file being read
    // even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0) {
        return failErrno(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return fail("is a folder, not a file");
    }
    if (S_ISREG(info.st_mode)) {
        // Refused by the reported size, before a buffer is made or a byte is read.
        if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
            return fail(BoundedRead::TooLargeText(maxBytes));
        }
        // Sized once; one byte more is asked for, so a file that grew since is seen.
        Out out;
        out.resize(static_cast<std::size_t>(info.st_size) + 1);
        const ssize_t got = ReadFull(fd.get(), reinterpret_cast<char *>(out.data()), out.size());
        if (got < 0) {
            return failErrno(errno);
        }
        // With 10 bytes reported, 11 are asked for: 10 or fewer are the whole file, also when it
        // has shrunk, while 11 mean there is more than reported. Files in /proc, which often
        // report size 0 but have content, go on to the block reading this way.
        if (static_cast<std::size_t>(got) < out.size()) {
            out.resize(static_cast<std::size_t>(got));
            return out;
        }
        // It grew while it was read: read again from the start as a stream is, held to the
        // limit.
        if (::lseek(fd.get(), 0, SEEK_SET) != 0) {
            return failErrno(errno);
        }
    }
    Gather<Out> gather(maxBytes);
    for (;;) {
        std::size_t room = 0;
        char *into = gather.Room(room);
        const ssize_t got = ReadFull(fd.get(), into, room);
        if (got < 0) {
            return failErrno(errno);
        }
        gather.Took(static_cast<std::size_t>(got));
        if (gather.Over()) {
            return fail(BoundedRead::TooLargeText(maxBytes));
        }
        // A short count is the end of the source. A full one within the limit may have more behind
        // it, so the next Room adds a block; as the total grows each time, the loop ends at the
        // limit at the latest.
        if (static_cast<std::size_t>(got) < room) {
            return gather.Join();
        }
    }
}

} // namespace

std::string BoundedRead::TooLargeText(std::size_t maxBytes) {
    // From 1 MiB up the limit is given in whole MiB, rounded down: 1572864 is shown as 1 MiB, 4096
    // as 4096 bytes.
    if (maxBytes >= (std::size_t{1} << 20)) {
        return "larger than the " + std::to_string(maxBytes >> 20) + " MiB this file may have";
    }
    return "larger than the " + std::to_string(maxBytes) + " bytes this file may have";
}

std::optional<std::string> BoundedRead::Text(const std::string &path, std::string *error,
                                             std::size_t maxBytes) {
    return ReadPath<std::string>(path, error, maxBytes);
}

std::optional<std::vector<std::uint8_t>>
BoundedRead::Bytes(const std::string &path, std::string *error, std::size_t maxBytes) {
    return ReadPath<std::vector<std::uint8_t>>(path, error, maxBytes);
}

std::optional<std::string> BoundedRead::Stream(std::istream &in, const std::string &name,
                                               std::string *error, std::size_t maxBytes) {
    Gather<std::string> gather(maxBytes);
    for (;;) {
        std::size_t room = 0;
        char *into = gather.Room(room);
        in.read(into, static_cast<std::streamsize>(room));
        // A read that meets the end sets the stream's fail state although its bytes are good, so
        // the count is used and not the state.
        const auto got = static_cast<std::size_t>(in.gcount());
        gather.Took(got);
        if (gather.Over()) {
            if (error != nullptr) {
                *error = name + ": " + TooLargeText(maxBytes);
            }
            return std::nullopt;
        }
        // Checked before the short count below, because a read error also brings fewer bytes and
        // would otherwise pass for the end, giving cut-off text as complete.
        if (in.bad()) {
            if (error != nullptr) {
                *error = name + ": read error";
            }
            return std::nullopt;
        }
        if (got < room) {
            return gather.Join();
        }
    }
}

} // namespace Marrowbeat
