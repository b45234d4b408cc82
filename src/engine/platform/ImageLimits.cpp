/*
 * Walks the chunks of a PNG or the segments of a JPEG in memory and refuses files whose lengths or
 * picture size do not add up, without decoding any pixels. CheckImageHeader picks the walk by the
 * file's first bytes; CheckPng goes on to the end chunk, CheckJpeg only to the frame header. Both
 * store the size in the ImageHeader, hold it to the limits through CheckSize, and then weigh it
 * against the bytes present. The first check that fails puts its reason in error and ends the
 * walk.
 */
#include "engine/platform/ImageLimits.h"

#include <cstring>

namespace Engine::Platform {
namespace {

// Both formats store numbers with the high byte first. The caller must have checked that the bytes
// are there.
uint32_t Be32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t Be16(const uint8_t *p) {
    return (uint32_t{p[0]} << 8) | p[1];
}

bool CheckSize(uint32_t width, uint32_t height, std::string &error) {
    if (width == 0 || height == 0) {
        error = "the image has no pixels";
        return false;
    }
    // The product is taken in 64 bits so it cannot wrap. 16384x4096 is exactly 64 M pixels and
    // passes; one more row does not.
    if (width > kMaxImageSide || height > kMaxImageSide ||
        uint64_t{width} * height > kMaxImagePixels) {
        error = "the image is " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels, over the " + std::to_string(kMaxImageSide) + " a side and " +
                std::to_string(kMaxImagePixels >> 20) + " M pixels allowed";
        return false;
    }
    return true;
}

// Deflate packs at most 1,032 bytes into one (258-byte copies of 2 bits); a little more is
// allowed for the stream's own framing.
constexpr uint64_t kMaxDeflateRatio = 1040;

// The pixels a PNG's header claims must fit in the compressed data it really has: a file of
// a few hundred bytes cannot hold 16384x4096 pixels, and is refused before any allocation.
bool CheckPngData(const ImageHeader &out, uint8_t depth, uint8_t colour, uint64_t dataBytes,
                  std::string &error) {
    // Samples stored for each pixel; a palette image stores a single index.
    uint64_t channels = 0;
    switch (colour) {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        error = "the PNG header names an unknown colour type " + std::to_string(colour);
        return false;
    }
    // Rows are padded to whole bytes, so 10 pixels of 1 bit take 2 bytes, and each row has one
    // filter byte in front. An 8-bit RGBA image of 100x100 unpacks to 100 * 401 = 40100 bytes, so
    // 38 bytes of data (at most 39520) are refused and 39 are enough.
    const uint64_t rowBytes = (uint64_t{out.width} * channels * depth + 7) / 8;
    const uint64_t raw = uint64_t{out.height} * (1 + rowBytes);
    if (dataBytes * kMaxDeflateRatio < raw) {
        error = "the PNG header claims " + std::to_string(out.width) + "x" +
                std::to_string(out.height) + " pixels, more than its " + std::to_string(dataBytes) +
                " bytes of image data can hold";
        return false;
    }
    return true;
}

bool CheckPng(const uint8_t *bytes, size_t size, ImageHeader &out, std::string &error) {
    // The first chunk follows the 8-byte signature. From here on at never passes size, so size -
    // at cannot wrap.
    size_t at = 8;
    bool first = true;
    uint8_t depth = 0;
    uint8_t colour = 0;
    uint64_t dataBytes = 0;
    while (true) {
        // Even an empty chunk takes 12 bytes: length, type and checksum, 4 each.
        if (size - at < 12) {
            error = "the PNG file ends before its end chunk (at byte " + std::to_string(at) + ")";
            return false;
        }
        uint32_t length = Be32(bytes + at);
        const uint8_t *type = bytes + at + 4;
        // A chunk may not claim more bytes than the file still has (nor more than PNG allows).
        if (length > 0x7fffffffu || length > size - at - 12) {
            error = "a PNG chunk at byte " + std::to_string(at) + " claims " +
                    std::to_string(length) + " bytes, more than the file has";
            return false;
        }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                error = "the PNG file does not start with its header chunk";
                return false;
            }
            // The chunk's data starts 8 bytes in, after length and type; the length of 13 checked
            // above covers all four fields read here.
            out.width = Be32(bytes + at + 8);
            out.height = Be32(bytes + at + 12);
            depth = bytes[at + 16];
            colour = bytes[at + 17];
            if (!CheckSize(out.width, out.height, error)) {
                return false;
            }
            first = false;
        }
        // The image data may be split over several chunks, so their lengths are added up.
        if (std::memcmp(type, "IDAT", 4) == 0) {
            dataBytes += length;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            return CheckPngData(out, depth, colour, dataBytes, error);
        }
        // Moves on by at least 12 bytes, so the walk always comes to an end.
        at += size_t{length} + 12;
    }
}

bool CheckJpeg(const uint8_t *bytes, size_t size, ImageHeader &out, std::string &error) {
    size_t at = 2;
    while (true) {
        // Fill bytes (0xff) may stand before a marker.
        while (at < size && bytes[at] == 0xff && at + 1 < size && bytes[at + 1] == 0xff) {
            ++at;
        }
        // A marker takes two bytes and the length after it two more.
        if (size - at < 4 || bytes[at] != 0xff) {
            error = "the JPEG file ends or breaks before its frame header (at byte " +
                    std::to_string(at) + ")";
            return false;
        }
        uint8_t marker = bytes[at + 1];
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2; // markers without a length
            continue;
        }
        // The end of the image or the start of its scan data: the frame header has to come before
        // either.
        if (marker == 0xd9 || marker == 0xda) {
            error = "the JPEG file has no frame header before its image data";
            return false;
        }
        uint32_t length = Be16(bytes + at + 2);
        // The length counts its own two bytes but not the marker's, so less than 2 is impossible.
        if (length < 2 || length > size - at - 2) {
            error = "a JPEG segment at byte " + std::to_string(at) + " claims " +
                    std::to_string(length) + " bytes, more than the file has";
            return false;
        }
        // Frame headers are 0xc0 to 0xcf, except for three codes in that range with other uses:
        // 0xc4 (Huffman tables), 0xc8 (reserved) and 0xcc (arithmetic coding settings).
        bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // Length (2), sample precision (1), height (2), width (2) and component count (1) make
            // 8 bytes. Height comes before width.
            if (length < 8) {
                error = "the JPEG frame header is too short";
                return false;
            }
            out.height = Be16(bytes + at + 5);
            out.width = Be16(bytes + at + 7);
            if (!CheckSize(out.width, out.height, error)) {
                return false;
            }
            // Huffman-coded data takes at least a bit for each 8x8 block of the first
            // component (its DC code): the claimed size must fit in the bytes that follow.
            const bool arithmetic = marker >= 0xc9;
            const uint64_t blocks =
                ((uint64_t{out.width} + 7) / 8) * ((uint64_t{out.height} + 7) / 8);
            // 16384x4096 has 2048 * 512 = 1048576 blocks and so needs at least 131072 bytes from
            // the frame header on. Arithmetic coding can spend less than a bit on a block, so it
            // is exempt.
            if (!arithmetic && (uint64_t{size} - at) * 8 < blocks) {
                error = "the JPEG header claims " + std::to_string(out.width) + "x" +
                        std::to_string(out.height) + " pixels, more than its " +
                        std::to_string(size - at) + " bytes of image data can hold";
                return false;
            }
            return true;
        }
        at += 2 + size_t{length};
    }
}

} // namespace

bool CheckImageHeader(const uint8_t *bytes, size_t size, ImageHeader &out, std::string &error) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes != nullptr && size >= 8 && std::memcmp(bytes, kPng, 8) == 0) {
        out.kind = ImageKind::Png;
        return CheckPng(bytes, size, out, error);
    }
    // The third byte already belongs to the next marker, which is why CheckJpeg starts at byte 2.
    if (bytes != nullptr && size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        out.kind = ImageKind::Jpeg;
        return CheckJpeg(bytes, size, out, error);
    }
    error = "not a PNG or JPEG image";
    return false;
}

} // namespace Engine::Platform
