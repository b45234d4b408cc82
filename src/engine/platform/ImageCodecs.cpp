/*
 * Turns PNG and JPEG bytes into RGBA pixels through libpng and libjpeg, shrinking the picture by a
 * whole factor while its rows arrive. DecodePng and DecodeJpeg own the library state and the
 * buffers, while ReadPngRows and ReadJpegRows hold the setjmp point and make the calls that read
 * the image. Each decoded row goes through one RowScaler, which needs Start before the first
 * AddRow, and Finish once all rows are in. A library error is written to PngSource or JpegErrors,
 * jumps back to the setjmp point and ends up in the caller's error text, with the pixels cleared.
 */
#include "engine/platform/ImageCodecs.h"

#include "engine/platform/Signals.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace Engine::Platform {

// ---- RowScaler ----------------------------------------------------------------------------

uint32_t RowScaler::FactorFor(uint32_t width, uint32_t height, uint32_t maxWidth,
                              uint32_t maxHeight) {
    // Each side's ratio is rounded up and the larger one wins, so both sides fit and the aspect is
    // kept. For 1000x600 in a 300x300 box the sides need 4 and 2; the factor is 4 and the result
    // 250x150.
    uint32_t factor = 1;
    if (maxWidth > 0 && width > maxWidth) {
        factor = std::max(factor, (width + maxWidth - 1) / maxWidth);
    }
    if (maxHeight > 0 && height > maxHeight) {
        factor = std::max(factor, (height + maxHeight - 1) / maxHeight);
    }
    return factor;
}

// Resets the band state and sizes the output. Sizes round up, so a leftover edge still gets its
// own pixel: 10 columns by a factor of 4 give 3 pixels, the last one averaging 2 columns. The
// factor must be at least 1.
void RowScaler::Start(uint32_t width, uint32_t height, uint32_t factor) {
    width_ = width;
    factor_ = factor;
    rowsInBand_ = 0;
    outRow_ = 0;
    out_.width = static_cast<int>((width + factor - 1) / factor);
    out_.height = static_cast<int>((height + factor - 1) / factor);
    out_.rgba.assign(static_cast<size_t>(out_.width) * static_cast<size_t>(out_.height) * 4, 0);
    if (factor_ > 1) {
        sums_.assign(static_cast<size_t>(out_.width) * 5, 0);
    }
}

void RowScaler::AddRow(const uint8_t *rgba) {
    // Rows beyond the output height are ignored, which keeps the writes below inside the buffer.
    if (outRow_ >= static_cast<uint32_t>(out_.height)) {
        return;
    }
    if (factor_ == 1) {
        std::memcpy(out_.rgba.data() + static_cast<size_t>(outRow_) * width_ * 4, rgba,
                    static_cast<size_t>(width_) * 4);
        ++outRow_;
        return;
    }
    for (uint32_t x = 0; x < width_; ++x) {
        const uint8_t *p = rgba + static_cast<size_t>(x) * 4;
        // Neighbouring factor_ columns share one group of five sums, and the groups carry over
        // from row to row until the band is full.
        uint64_t *s = sums_.data() + static_cast<size_t>(x / factor_) * 5;
        // Colours weighted by their alpha, so see-through pixels do not tint the edges.
        s[0] += uint64_t{p[0]} * p[3];
        s[1] += uint64_t{p[1]} * p[3];
        s[2] += uint64_t{p[2]} * p[3];
        s[3] += p[3];
        // The pixels are counted, because blocks at the right and bottom edges can hold fewer than
        // factor_ x factor_ of them.
        s[4] += 1;
    }
    if (++rowsInBand_ == factor_) {
        Emit();
    }
}

// Turns the sums of one band into one output row, rounding to nearest. Colours are divided by the
// alpha sum and alpha by the pixel count: one opaque red pixel among three clear ones gives red
// (65025 + 127) / 255 = 255 and alpha (255 + 2) / 4 = 64. A block with no alpha at all becomes
// black instead of dividing by zero.
void RowScaler::Emit() {
    uint8_t *row = out_.rgba.data() + static_cast<size_t>(outRow_) * out_.width * 4;
    for (int x = 0; x < out_.width; ++x) {
        uint64_t *s = sums_.data() + static_cast<size_t>(x) * 5;
        if (s[4] > 0) {
            const uint64_t alpha = s[3];
            for (int c = 0; c < 3; ++c) {
                row[x * 4 + c] = alpha > 0 ? static_cast<uint8_t>((s[c] + alpha / 2) / alpha) : 0;
            }
            row[x * 4 + 3] = static_cast<uint8_t>((alpha + s[4] / 2) / s[4]);
        }
        // The next band adds to these same sums, so they have to start from zero again.
        std::fill(s, s + 5, 0);
    }
    rowsInBand_ = 0;
    ++outRow_;
}

// Writes the rows left over when the height is no multiple of the factor: of 10 rows by 4, two
// bands are already out and the last 2 rows are averaged here.
void RowScaler::Finish() {
    if (factor_ > 1 && rowsInBand_ > 0) {
        Emit();
    }
}

// ---- PNG ----------------------------------------------------------------------------------

namespace {

// The read position and the error report of one PNG decode. libpng gets its address both as read
// and as error pointer, so it must outlive the png struct.
struct PngSource {
    const uint8_t *bytes = nullptr;
    size_t size = 0;
    size_t at = 0;
    std::string error;
    std::vector<std::string> *warnings = nullptr;
};

void PngRead(png_structp png, png_bytep into, png_size_t length) {
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    // libpng expects exactly length bytes, so a short read has to be an error. Since at never
    // passes size, the subtraction cannot wrap.
    if (length > source->size - source->at) {
        png_error(png, "the file ends inside its image data");
    }
    std::memcpy(into, source->bytes + source->at, length);
    source->at += length;
}

// libpng's own messages come back with the image instead of going to the terminal.
void PngError(png_structp png, png_const_charp message) {
    auto *source = static_cast<PngSource *>(png_get_error_ptr(png));
    source->error = message != nullptr ? message : "libpng error";
    // libpng does not allow its error handler to return; this lands at the setjmp in ReadPngRows.
    png_longjmp(png, 1);
}

// Keeps the first eight warnings at most, so a file that sets off thousands does not flood the
// log.
void PngWarning(png_structp png, png_const_charp message) {
    auto *source = static_cast<PngSource *>(png_get_error_ptr(png));
    if (source->warnings != nullptr && message != nullptr && source->warnings->size() < 8) {
        source->warnings->push_back(std::string("libpng: ") + message);
    }
}

// A long decode stops when the game is asked to quit (looked at every 64 rows).
void StopWhenQuitting(png_structp png, png_uint_32 row) {
    if (row % 64 == 0 && TerminationSignal() != 0) {
        png_error(png, kQuittingText);
    }
}

// Everything between setjmp and the last libpng call: only plain locals here, every buffer
// belongs to the caller (a longjmp out of libpng skips no destructor).
bool ReadPngRows(png_structp png, png_infop info, uint32_t maxWidth, uint32_t maxHeight,
                 std::vector<uint8_t> &rows, RowScaler &scaler) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    // To 8-bit RGBA from every colour type and depth; a tRNS chunk of any form (a palette's
    // alphas, a grey level, an RGB colour) becomes the alpha channel.
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    // Grey of 1, 2 or 4 bits is spread over the full 0-255 range, one byte a sample.
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparentColour) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Images with neither an alpha channel nor a tRNS chunk get a fully opaque fourth byte after
    // R, G and B.
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !transparentColour) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    // Has to come before png_read_update_info, which fixes the row layout from all the conversions
    // requested so far.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row buffers below and RowScaler count on 4 bytes a pixel; any other size would make
    // libpng write past them or shift the pixels.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_error(png, "unexpected row size after conversion to RGBA");
    }
    const uint32_t factor = RowScaler::FactorFor(width, height, maxWidth, maxHeight);
    scaler.Start(width, height, factor);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (passes > 1 || interlace != PNG_INTERLACE_NONE) {
        // An interlaced image comes in seven passes over the whole picture: it is held whole
        // (within the header limits) and then handed on row by row.
        rows.resize(rowBytes * height);
        // Each pass fills in only its own pixels and leaves the others in the row alone, so every
        // pass must get the same buffer, and averaging has to wait for the last one.
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                StopWhenQuitting(png, y);
                png_read_row(png, rows.data() + rowBytes * y, nullptr);
            }
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            scaler.AddRow(rows.data() + rowBytes * y);
        }
    } else {
        // One row is enough here, as AddRow copies or sums it before the next read overwrites it.
        rows.resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            StopWhenQuitting(png, y);
            png_read_row(png, rows.data(), nullptr);
            scaler.AddRow(rows.data());
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool DecodePng(const uint8_t *bytes, size_t size, uint32_t maxWidth, uint32_t maxHeight,
               ImagePixels &out, std::string &error) {
    PngSource source;
    source.bytes = bytes;
    source.size = size;
    source.warnings = &out.warnings;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
    if (png == nullptr) {
        error = "cannot start the PNG decoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "cannot start the PNG decoder";
        return false;
    }
    // The header was checked already; the decoder is held to the same limits.
    png_set_user_limits(png, 16384, 16384);
    png_set_read_fn(png, &source, PngRead);
    std::vector<uint8_t> rows;
    RowScaler scaler(out);
    const bool ok = ReadPngRows(png, info, maxWidth, maxHeight, rows, scaler);
    // ReadPngRows returns normally even after a libpng error, so this one call frees the decoder
    // either way.
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok) {
        scaler.Finish();
    } else {
        error = "not a readable PNG image (libpng: " + source.error + ")";
        out.rgba.clear();
        return false;
    }
    return true;
}

// ---- JPEG ---------------------------------------------------------------------------------

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, which the
// handlers cast to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    std::vector<std::string> *warnings = nullptr;
};

// libjpeg's fatal error handler, which must not return. The text is formatted into the caller's
// struct first, so it is still there after the jump.
void JpegExit(j_common_ptr info) {
    auto *errors = reinterpret_cast<JpegErrors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
    // Only warnings (level -1) are kept; trace messages are dropped. Data that ends early
    // is refused: the decoder would make up the missing rows.
    if (level >= 0) {
        return;
    }
    // The memory source only warns when it runs out of bytes and then feeds in an end marker;
    // leaving through JpegExit turns that into a failure.
    if (info->err->msg_code == JWRN_JPEG_EOF) {
        JpegExit(info);
    }
    auto *errors = reinterpret_cast<JpegErrors *>(info->err);
    if (errors->warnings != nullptr && errors->warnings->size() < 8) {
        char text[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, text);
        errors->warnings->push_back(std::string("libjpeg: ") + text);
    }
}

bool ReadJpegRows(jpeg_decompress_struct &jpeg, JpegErrors &errors, const uint8_t *bytes,
                  size_t size, uint32_t maxWidth, uint32_t maxHeight, std::vector<uint8_t> &row,
                  RowScaler &scaler) {
    // Set before jpeg_create_decompress, because that call can already report an error through
    // JpegExit.
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&jpeg, TRUE);
    // Must follow jpeg_read_header, which sets the default output colours. The fourth byte comes
    // out opaque.
    jpeg.out_color_space = JCS_EXT_RGBA;
    // The decoder's own scaling (1/2, 1/4, 1/8) where it divides the factor, the rest by
    // averaging rows: the size comes out as for any image (DecodedSize).
    const uint32_t factor =
        RowScaler::FactorFor(jpeg.image_width, jpeg.image_height, maxWidth, maxHeight);
    jpeg.scale_num = 1;
    // A factor of 12 gives 4 here and leaves 3 for RowScaler. Rounding up twice matches rounding
    // up once: 1000 wide becomes 250, then 84, the same as 1000 / 12 rounded up.
    jpeg.scale_denom = factor % 8 == 0 ? 8 : factor % 4 == 0 ? 4 : factor % 2 == 0 ? 2 : 1;
    jpeg_start_decompress(&jpeg);
    if (jpeg.output_components != 4) {
        std::snprintf(errors.message, sizeof errors.message, "unexpected colour layout");
        return false;
    }
    const uint32_t rest = factor / jpeg.scale_denom;
    scaler.Start(jpeg.output_width, jpeg.output_height, rest);
    row.resize(static_cast<size_t>(jpeg.output_width) * 4);
    while (jpeg.output_scanline < jpeg.output_height) {
        if (jpeg.output_scanline % 64 == 0 && TerminationSignal() != 0) {
            std::snprintf(errors.message, sizeof errors.message, "%s", kQuittingText);
            return false;
        }
        JSAMPROW rows[1] = {row.data()};
        // Without a row output_scanline would not move on, and the loop would never end.
        if (jpeg_read_scanlines(&jpeg, rows, 1) != 1) {
            std::snprintf(errors.message, sizeof errors.message, "the image data ends early");
            return false;
        }
        scaler.AddRow(row.data());
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

} // namespace

bool DecodeJpeg(const uint8_t *bytes, size_t size, uint32_t maxWidth, uint32_t maxHeight,
                ImagePixels &out, std::string &error) {
    jpeg_decompress_struct jpeg{};
    JpegErrors errors;
    errors.warnings = &out.warnings;
    // jpeg_std_error fills in every handler, so the two replacements must come after it, and all
    // of it before the decompressor is created.
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegExit;
    errors.manager.emit_message = JpegMessage;
    std::vector<uint8_t> row;
    RowScaler scaler(out);
    const bool ok = ReadJpegRows(jpeg, errors, bytes, size, maxWidth, maxHeight, row, scaler);
    jpeg_destroy_decompress(&jpeg);
    if (ok) {
        scaler.Finish();
    } else {
        error = std::string("not a readable JPEG image (libjpeg: ") + errors.message + ")";
        out.rgba.clear();
        return false;
    }
    return true;
}

} // namespace Engine::Platform
