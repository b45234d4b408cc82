// Small files made on the fly for the media tests: a temporary folder, PNG sheets, text.
#pragma once

#include "engine/platform/RenderDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace MbTest {

// Gives the media tests throwaway files on disk and pixel buffers computed by a function. The
// folder is created in the constructor and deleted with its contents in the destructor, so the
// object must outlive the use of paths taken from File. MakePixels turns a function into RGBA
// bytes, and WritePng encodes those bytes to a path, usually one from File.
class MediaTempDir final {
public:
    MediaTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mb-media-XXXXXX").string();
        // mkdtemp overwrites the trailing XXXXXX in the buffer it is given, so the pattern has to
        // be a writable string.
        if (char *made = ::mkdtemp(pattern.data()))
            path_ = made;
    }
    ~MediaTempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    MediaTempDir(const MediaTempDir &) = delete;
    MediaTempDir &operator=(const MediaTempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

    void WriteText(const std::string &name, const std::string &text) const {
        std::ofstream out(File(name), std::ios::binary);
        out << text;
    }

private:
    std::string path_;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Pixels from fn(x, y) with y from the top of the image.
inline std::vector<uint8_t> MakePixels(int w, int h, const std::function<Rgba(int, int)> &fn) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = fn(x, y);
            // Row by row, four bytes a pixel: with w = 40, pixel (3, 2) starts at byte (2 * 40 +
            // 3) * 4 = 332.
            uint8_t *p =
                px.data() +
                (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return px;
}

inline void WritePng(const std::string &path, int w, int h,
                     const std::function<Rgba(int, int)> &fn) {
    std::string error;
    // ASSERT_TRUE returns from this function alone; the calling test is marked failed but goes on.
    ASSERT_TRUE(Engine::Platform::WritePng(path, w, h, MakePixels(w, h, fn), error)) << error;
}

} // namespace MbTest
