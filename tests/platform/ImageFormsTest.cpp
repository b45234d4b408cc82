// Every PNG colour type and bit depth, interlaced or not, with every tRNS form, decodes to the
// right RGBA; images decode straight to a smaller size; lying headers are refused before any
// pixel memory is taken; the decoders' own messages come back instead of going to stderr.
#include "engine/platform/Image.h"
#include "engine/platform/ImageLimits.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace Engine::Platform {
namespace {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// One PNG form: samples a row at a time as the file holds them (before packing), the
// palette and tRNS where the form has them, and the RGBA each pixel must decode to.
struct Form {
    std::string name;
    int colour = PNG_COLOR_TYPE_GRAY;
    int depth = 8;
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint16_t>> samples; // per row: channels x width values
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha; // tRNS of a palette
    bool transparentColour = false;    // tRNS of a grey or RGB image
    png_color_16 transparent{};
    std::vector<Rgba> expected;
};

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> Encode(const Form &f, bool interlaced) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, Append, nullptr);
    png_set_IHDR(png, info, f.width, f.height, f.depth, f.colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty()) {
        png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
    }
    if (!f.paletteAlpha.empty()) {
        png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()),
                     nullptr);
    }
    if (f.transparentColour) {
        png_color_16 colour = f.transparent;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    if (f.depth < 8) {
        png_set_packing(png);
    }
    if (f.depth == 16) {
        png_set_swap(png); // rows below are in this machine's order
    }
    std::vector<std::vector<uint8_t>> rows;
    for (const auto &row : f.samples) {
        std::vector<uint8_t> raw;
        for (uint16_t v : row) {
            if (f.depth == 16) {
                raw.push_back(static_cast<uint8_t>(v & 0xff));
                raw.push_back(static_cast<uint8_t>(v >> 8));
            } else {
                raw.push_back(static_cast<uint8_t>(v));
            }
        }
        rows.push_back(std::move(raw));
    }
    std::vector<png_bytep> pointers;
    for (auto &row : rows) {
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// An 8-bit level of a depth-bit sample.
uint8_t To8(uint16_t v, int depth) {
    if (depth == 16) {
        return static_cast<uint8_t>((uint32_t{v} * 255 + 32767) / 65535);
    }
    return static_cast<uint8_t>(uint32_t{v} * 255 / ((1u << depth) - 1));
}

std::vector<Form> Forms() {
    std::vector<Form> forms;
    const int w = 9; // odd sizes cross the interlace passes and pixel packing unevenly
    const int h = 7;
    // Greyscale at every depth, with and without a transparent grey level.
    for (int depth : {1, 2, 4, 8, 16}) {
        for (bool trns : {false, true}) {
            Form f;
            f.name = "grey" + std::to_string(depth) + (trns ? "+tRNS" : "");
            f.colour = PNG_COLOR_TYPE_GRAY;
            f.depth = depth;
            f.width = w;
            f.height = h;
            const uint32_t levels = depth == 16 ? 65536 : (1u << depth);
            // 16-bit levels as multiples of 257 land exactly on 8-bit ones.
            const uint16_t key = static_cast<uint16_t>(depth == 16 ? 257 * 3 : 1 % levels);
            f.transparentColour = trns;
            f.transparent.gray = key;
            for (int y = 0; y < h; ++y) {
                std::vector<uint16_t> row;
                for (int x = 0; x < w; ++x) {
                    const uint32_t v = depth == 16
                                           ? 257u * static_cast<uint32_t>((x * 31 + y * 7) % 256)
                                           : static_cast<uint32_t>((x + y * 3) % levels);
                    const uint16_t sample = (x + y) % 4 == 0 ? key : static_cast<uint16_t>(v);
                    row.push_back(sample);
                    const uint8_t g = To8(sample, depth);
                    f.expected.push_back({g, g, g, uint8_t(trns && sample == key ? 0 : 255)});
                }
                f.samples.push_back(row);
            }
            forms.push_back(f);
        }
    }
    // Grey with alpha, RGB (with and without a transparent colour) and RGBA, 8 and 16 bits.
    for (int depth : {8, 16}) {
        const auto level = [depth](int i) {
            return static_cast<uint16_t>(depth == 16 ? 257 * (i % 256) : i % 256);
        };
        Form ga;
        ga.name = "grey+alpha" + std::to_string(depth);
        ga.colour = PNG_COLOR_TYPE_GRAY_ALPHA;
        for (bool trns : {false, true}) {
            Form rgb;
            rgb.name = "rgb" + std::to_string(depth) + (trns ? "+tRNS" : "");
            rgb.colour = PNG_COLOR_TYPE_RGB;
            rgb.transparentColour = trns;
            rgb.transparent.red = level(10);
            rgb.transparent.green = level(20);
            rgb.transparent.blue = level(30);
            rgb.depth = depth;
            rgb.width = w;
            rgb.height = h;
            for (int y = 0; y < h; ++y) {
                std::vector<uint16_t> row;
                for (int x = 0; x < w; ++x) {
                    const bool key = (x * y) % 5 == 1;
                    const uint16_t r = key ? level(10) : level(x * 29 + 1);
                    const uint16_t g = key ? level(20) : level(y * 37 + 2);
                    const uint16_t b = key ? level(30) : level(x * y + 3);
                    row.insert(row.end(), {r, g, b});
                    rgb.expected.push_back({To8(r, depth), To8(g, depth), To8(b, depth),
                                            uint8_t(trns && key ? 0 : 255)});
                }
                rgb.samples.push_back(row);
            }
            forms.push_back(rgb);
        }
        Form rgba;
        rgba.name = "rgba" + std::to_string(depth);
        rgba.colour = PNG_COLOR_TYPE_RGB_ALPHA;
        for (Form *f : {&ga, &rgba}) {
            f->depth = depth;
            f->width = w;
            f->height = h;
            for (int y = 0; y < h; ++y) {
                std::vector<uint16_t> row;
                for (int x = 0; x < w; ++x) {
                    const uint16_t a = level(x * 40 + y * 3);
                    if (f == &ga) {
                        const uint16_t g = level(x * 13 + y * 50);
                        row.insert(row.end(), {g, a});
                        f->expected.push_back(
                            {To8(g, depth), To8(g, depth), To8(g, depth), To8(a, depth)});
                    } else {
                        const uint16_t r = level(x * 11), g = level(y * 23), b = level(x + y);
                        row.insert(row.end(), {r, g, b, a});
                        f->expected.push_back(
                            {To8(r, depth), To8(g, depth), To8(b, depth), To8(a, depth)});
                    }
                }
                f->samples.push_back(row);
            }
            forms.push_back(*f);
        }
    }
    // Palettes at every depth, with and without alphas (fewer alphas than entries too).
    for (int depth : {1, 2, 4, 8}) {
        for (bool trns : {false, true}) {
            Form f;
            f.name = "palette" + std::to_string(depth) + (trns ? "+tRNS" : "");
            f.colour = PNG_COLOR_TYPE_PALETTE;
            f.depth = depth;
            f.width = w;
            f.height = h;
            const int entries = 1 << depth;
            for (int i = 0; i < entries; ++i) {
                f.palette.push_back({static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
                                     static_cast<png_byte>(i * 3 + 1)});
            }
            if (trns) {
                for (int i = 0; i < std::max(1, entries / 2); ++i) {
                    f.paletteAlpha.push_back(static_cast<uint8_t>(i * 50 % 256));
                }
            }
            for (int y = 0; y < h; ++y) {
                std::vector<uint16_t> row;
                for (int x = 0; x < w; ++x) {
                    const int i = (x * 3 + y) % entries;
                    row.push_back(static_cast<uint16_t>(i));
                    const uint8_t a = static_cast<std::size_t>(i) < f.paletteAlpha.size()
                                          ? f.paletteAlpha[static_cast<std::size_t>(i)]
                                          : 255;
                    f.expected.push_back(
                        {f.palette[i].red, f.palette[i].green, f.palette[i].blue, a});
                }
                f.samples.push_back(row);
            }
            forms.push_back(f);
        }
    }
    return forms;
}

TEST(ImageForms, EveryPngFormDecodesToTheRightRgba) {
    for (const Form &f : Forms()) {
        for (bool interlaced : {false, true}) {
            const std::vector<uint8_t> bytes = Encode(f, interlaced);
            ASSERT_FALSE(bytes.empty()) << f.name;
            ImagePixels out;
            std::string error;
            ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), out, error))
                << f.name << (interlaced ? " interlaced: " : ": ") << error;
            ASSERT_EQ(out.width, f.width);
            ASSERT_EQ(out.height, f.height);
            int wrong = 0;
            for (std::size_t i = 0; i < f.expected.size(); ++i) {
                const Rgba got{out.rgba[i * 4], out.rgba[i * 4 + 1], out.rgba[i * 4 + 2],
                               out.rgba[i * 4 + 3]};
                if (!(got == f.expected[i]) && wrong++ == 0) {
                    ADD_FAILURE() << f.name << (interlaced ? " interlaced" : "") << " pixel " << i
                                  << ": got " << int(got.r) << "," << int(got.g) << ","
                                  << int(got.b) << "," << int(got.a) << " expected "
                                  << int(f.expected[i].r) << "," << int(f.expected[i].g) << ","
                                  << int(f.expected[i].b) << "," << int(f.expected[i].a);
                }
            }
        }
    }
}

Form Flat(int w, int h) {
    Form f;
    f.name = "flat";
    f.colour = PNG_COLOR_TYPE_RGB_ALPHA;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y) {
        std::vector<uint16_t> row;
        for (int x = 0; x < w; ++x) {
            // Left half opaque red, right half see-through black.
            const bool left = x < w / 2;
            row.insert(row.end(), {uint16_t(left ? 255 : 0), 0, 0, uint16_t(left ? 255 : 0)});
        }
        f.samples.push_back(row);
    }
    return f;
}

TEST(ImageForms, AnImageDecodesStraightToTheBoxItIsShownIn) {
    for (bool interlaced : {false, true}) {
        const std::vector<uint8_t> bytes = Encode(Flat(64, 40), interlaced);
        ImagePixels out;
        std::string error;
        ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), out, error, {16, 16})) << error;
        // A factor of 4 brings 64x40 within 16x16: 16x10, the aspect kept.
        EXPECT_EQ(out.width, 16);
        EXPECT_EQ(out.height, 10);
        uint32_t w = 0, h = 0;
        DecodedSize(64, 40, {16, 16}, w, h);
        EXPECT_EQ(w, 16u);
        EXPECT_EQ(h, 10u);
        // Averaged: red stays red (see-through black does not darken it), the right half clear.
        EXPECT_EQ(out.rgba[0], 255);
        EXPECT_EQ(out.rgba[3], 255);
        EXPECT_EQ(out.rgba[15 * 4 + 3], 0);
        // A box larger than the image changes nothing.
        ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), out, error, {100, 100})) << error;
        EXPECT_EQ(out.width, 64);
    }
    // JPEG: the decoder's own scaling and then averaging.
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char *data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &data, &size);
    jpeg.image_width = 200;
    jpeg.image_height = 120;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uint8_t> row(200 * 3, 128);
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    ImagePixels out;
    std::string error;
    const struct {
        ImageBox box;
        int width, height;
    } boxes[] = {
        {{30, 30}, 29, 18}, // factor 7: averaged rows of the full decode
        {{25, 25}, 25, 15}, // factor 8: the decoder's own 1/8
        {{17, 17}, 17, 10}, // factor 12: 1/4 by the decoder, then averaged by 3
    };
    for (const auto &b : boxes) {
        ASSERT_TRUE(DecodeImage(data, size, out, error, b.box)) << error;
        EXPECT_EQ(out.width, b.width);
        EXPECT_EQ(out.height, b.height);
        EXPECT_NEAR(out.rgba[0], 128, 3);
        EXPECT_EQ(out.rgba[3], 255);
    }
    ASSERT_TRUE(DecodeImage(data, size, out, error)) << error;
    EXPECT_EQ(out.width, 200);
    // Cut short: refused, not filled in with made-up rows.
    EXPECT_FALSE(DecodeImage(data, size / 2, out, error));
    std::free(data);
}

TEST(ImageForms, AHeaderClaimingMorePixelsThanItsDataHoldsIsRefusedUpFront) {
    // A few hundred bytes claiming 16384x4096.
    std::vector<uint8_t> bytes = Encode(Flat(16, 16), false);
    ASSERT_FALSE(bytes.empty());
    // IHDR's width and height at bytes 16 and 20 (its CRC is not looked at by the check).
    const uint8_t big[8] = {0, 0, 0x40, 0, 0, 0, 0x10, 0};
    std::memcpy(bytes.data() + 16, big, 8);
    ImageHeader header;
    std::string error;
    EXPECT_FALSE(CheckImageHeader(bytes.data(), bytes.size(), header, error));
    EXPECT_NE(error.find("claims 16384x4096 pixels, more than its"), std::string::npos) << error;
    // A real image of a flat colour packs 1,000 to 1: still taken.
    const std::vector<uint8_t> flat = Encode(Flat(2048, 2048), false);
    EXPECT_TRUE(CheckImageHeader(flat.data(), flat.size(), header, error)) << error;
}

TEST(ImageForms, TheDecodersMessagesComeBackWithTheImage) {
    std::vector<uint8_t> bytes = Encode(Flat(8, 8), false);
    // Spoil the IHDR CRC: libpng's own message, in the error instead of on the terminal.
    bytes[29] ^= 0xff;
    ImagePixels out;
    std::string error;
    EXPECT_FALSE(DecodeImage(bytes.data(), bytes.size(), out, error));
    EXPECT_NE(error.find("libpng: IHDR: CRC error"), std::string::npos) << error;
}

} // namespace
} // namespace Engine::Platform
