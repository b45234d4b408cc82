// Small image and folder helpers for the character and stage tests: PNGs written in code.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MbTest {

// An uncompressed (stored-deflate) RGBA PNG; every pixel is `rgba`.
inline std::vector<std::uint8_t> SolidPng(int width, int height,
                                          std::array<std::uint8_t, 4> rgba = {200, 40, 40, 255}) {
    // Bitwise CRC-32 with the reflected polynomial, returning the raw register; the caller applies
    // the final inversion. The term 0u - (c & 1u) is all ones when the low bit is set and zero
    // otherwise, so the polynomial is mixed in without a branch.
    auto crc = [](const std::uint8_t *p, std::size_t n, std::uint32_t c = 0xffffffffu) {
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) {
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
            }
        }
        return c;
    };
    // PNG integers and the zlib checksum are stored with the highest byte first.
    auto be32 = [](std::vector<std::uint8_t> &v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) {
            v.push_back(static_cast<std::uint8_t>(x >> s));
        }
    };
    // Each row is one filter byte and then width * 4 colour bytes, so a 64 x 40 image gives 40 *
    // 257 = 10280 bytes.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            raw.insert(raw.end(), rgba.begin(), rgba.end());
        }
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t pos = 0;
    // A stored block carries a 16-bit length, so larger images are split at 65535 bytes and only
    // the last block has its final bit set. The length and its complement go low byte first: 10280
    // is 0x2828, written 28 28 d7 d7. The do loop writes one final block even when there are no
    // rows.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xff));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xff));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xff));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 runs over the uncompressed rows, not over the blocks in z, and closes the zlib
    // stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length field counts the data alone, while the CRC also covers the four type letters.
    auto chunk = [&](const char *type, const std::vector<std::uint8_t> &data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        be32(png, crc(body.data(), body.size()) ^ 0xffffffffu);
    };
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(width));
    be32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// The parent folders are made first because an output stream does not create them. An existing
// file is replaced.
inline void WriteBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps each newline as one byte on every platform.
inline void WriteText(const std::filesystem::path &path, const std::string &text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace MbTest
