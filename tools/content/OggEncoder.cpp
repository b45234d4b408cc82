/*
 * Encodes interleaved float samples with libvorbis and wraps the packets in Ogg pages. Three
 * header packets go first, then the audio in chunks of up to 4096 frames, then an empty write that
 * ends the stream. Samples pass from the analysis buffer through blocks and packets to pages,
 * which are written as they fill. The library states build on each other, so they are cleared in
 * the reverse order of their setup.
 */
#include "OggEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vorbis/vorbisenc.h>

namespace Marrowbeat::Content {

namespace {

// Header and body lie in separate buffers owned by the Ogg stream, so a page must be written
// before the next page is asked for.
void WritePage(std::FILE *f, const ogg_page &page) {
    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f);
    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f);
}

} // namespace

void OggEncoder::Write(const std::filesystem::path &path, const std::vector<float> &samples,
                       int channels, int sampleRate, float quality, int serial) {
    std::FILE *f = std::fopen(path.string().c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path.string());

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, sampleRate, quality) != 0) {
        std::fclose(f);
        throw std::runtime_error("vorbis encoder refused its settings for " + path.string());
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "mbcontent");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page page;
    // Flushing forces the headers out although the page is not full, so the audio starts on a
    // fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &page) != 0)
        WritePage(f, page);

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096, 1808 and then 0. The round with zero tells the encoder
        // that the input is over, so it releases the blocks it still holds.
        size_t n = std::min(chunk, frames - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        samples[(pos + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // The encoder picks its own block sizes, so one chunk may give no block or several. All
        // that are ready are drained before more samples go in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    WritePage(f, page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        // If no page with the end mark has come out by the final round, the leftover packets are
        // flushed and the loop is ended here.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page) != 0)
                WritePage(f, page);
            eos = true;
        }
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::fclose(f);
}

} // namespace Marrowbeat::Content
