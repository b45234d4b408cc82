// Every whole-file read is bounded, whatever the file is: a regular file, a pipe, a device or
// standard input past the limit is refused without being read whole.
#include "formats/BoundedRead.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace Marrowbeat {
namespace {

// Files and pipes live in a temporary folder made for each test, and Path gives their full names,
// which the error messages are expected to repeat.
class BoundedReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mb-boundedread-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string &name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(BoundedReadTest, RegularFilesUpToTheLimit) {
    std::ofstream(Path("a.txt"), std::ios::binary) << "hello";
    std::string error;
    // The limit is inclusive: five bytes pass at 5 and are refused at 4.
    EXPECT_EQ(BoundedRead::Text(Path("a.txt"), &error, 5), "hello");
    EXPECT_EQ(BoundedRead::Text(Path("a.txt"), &error, 4), std::nullopt);
    EXPECT_EQ(error, Path("a.txt") + ": larger than the 4 bytes this file may have");
    const auto bytes = BoundedRead::Bytes(Path("a.txt"), &error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello");
    std::ofstream(Path("empty"));
    // An empty file is a successful read of an empty text, distinct from the nullopt of a failure.
    EXPECT_EQ(BoundedRead::Text(Path("empty"), &error), "");

    EXPECT_EQ(BoundedRead::Text(Path("missing"), &error), std::nullopt);
    EXPECT_EQ(error, Path("missing") + ": file not found");
    // On Linux a folder can be opened for reading, so it needs an answer of its own.
    EXPECT_EQ(BoundedRead::Text(dir_, &error), std::nullopt);
    EXPECT_EQ(error, dir_ + ": is a folder, not a file");
}

TEST_F(BoundedReadTest, EndlessDevicesAreRefusedAtTheLimit) {
    std::string error;
    for (const char *device : {"/dev/zero", "/dev/urandom"}) {
        // These devices have no end and no useful size, so the limit has to be applied to the
        // bytes as they arrive.
        EXPECT_EQ(BoundedRead::Text(device, &error, std::size_t{3} << 20), std::nullopt) << device;
        EXPECT_EQ(error, std::string(device) + ": larger than the 3 MiB this file may have");
    }
    EXPECT_EQ(BoundedRead::Text("/dev/null", &error), "");
}

TEST_F(BoundedReadTest, PipesAndStreamsAreHeldToTheLimit) {
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // At 2097162 bytes this is more than a pipe holds by default, so writer and reader must run at
    // the same time.
    const std::string big((std::size_t{2} << 20) + 10, 'x');
    {
        // Opening a pipe waits for the other end, so the writer needs its own thread or the test
        // would block here.
        std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << big; });
        std::string error;
        const auto text = BoundedRead::Text(fifo, &error, big.size());
        // Joined before the ASSERT, which may return early: destroying a thread that is still
        // joinable ends the program.
        writer.join();
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(*text, big);
    }
    {
        // Refused after limit + 1 bytes; the writer is not waited for past that (its next
        // write fails instead of ending the test).
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << big; });
        std::string error;
        EXPECT_EQ(BoundedRead::Text(fifo, &error, std::size_t{1} << 20), std::nullopt);
        writer.join();
        // Put back only after the join, since until then the writer may still write into the
        // closed pipe.
        std::signal(SIGPIPE, previous);
        EXPECT_NE(error.find("larger than the 1 MiB"), std::string::npos) << error;
    }
    std::istringstream in(big);
    std::string error;
    // The limit is 2097161 bytes, nine over 2 MiB, and the message rounds it down. The given name
    // stands where a path would.
    EXPECT_EQ(BoundedRead::Stream(in, "<stdin>", &error, big.size() - 1), std::nullopt);
    EXPECT_EQ(error, "<stdin>: larger than the 2 MiB this file may have");
    // A new stream is needed because the refused read has already used up the first.
    std::istringstream again(big);
    EXPECT_EQ(BoundedRead::Stream(again, "<stdin>", &error, big.size()), big);
}

} // namespace
} // namespace Marrowbeat
