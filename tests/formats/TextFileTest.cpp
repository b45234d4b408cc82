// Whole-file reads are bounded: a file over the limit is refused before it is read.
#include "formats/TextFile.h"
#include "formats/FormatError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Marrowbeat {
namespace {

TEST(TextFileTest, AFileOverTheLimitIsRefusedWithItsName) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mb-textfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/huge.json";
    {
        // Sparse: 65 MiB long without writing them.
        std::ofstream out(path, std::ios::binary);
        out.seekp((std::streamoff{65} << 20) - 1);
        out.put('}');
    }
    try {
        TextFile::Read(path);
        ADD_FAILURE() << "a 65 MiB file was read";
    } catch (const FormatError &e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("64 MiB"), std::string::npos) << e.what();
    }
    // Under a limit of its own, a small file still reads.
    std::ofstream(pattern + "/small.json") << "{}";
    EXPECT_EQ(TextFile::Read(pattern + "/small.json", 16), "{}");
    EXPECT_THROW(TextFile::Read(pattern + "/small.json", 1), FormatError);
    std::filesystem::remove_all(pattern);
}

} // namespace
} // namespace Marrowbeat
