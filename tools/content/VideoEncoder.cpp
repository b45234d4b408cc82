/*
 * Encodes pictures and stereo sound into one MP4 through FFmpeg. The constructor opens both
 * encoders and writes the header, AddPicture converts and encodes one picture at a time, SetSound
 * only stores the samples, and Finish flushes the pictures, encodes the sound and writes the
 * trailer. Both streams share one frame, one packet and the Drain loop, so the calls must not
 * overlap. Without Finish the file is closed with no trailer.
 */
#include "VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <stdexcept>
#include <string>

namespace Marrowbeat::Content {

// Holds every FFmpeg handle, null until it is created, so the destructor can clean up after a
// constructor that stopped halfway.
struct VideoEncoder::Impl {
    std::string name;
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *audio = nullptr;
    AVStream *videoStream = nullptr;
    AVStream *audioStream = nullptr;
    SwsContext *scale = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    int64_t pictures = 0;
    std::vector<float> sound;
    bool finished = false;

    // FFmpeg reports failure as a negative code; zero and positive results pass.
    void Check(int rc, const char *what) const {
        if (rc < 0) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(rc, text, sizeof text);
            throw std::runtime_error(name + ": " + what + ": " + text);
        }
    }

    // Moves all packets the encoder has ready into the file. It must run after each send, because
    // an encoder with undelivered output can refuse more input. EAGAIN means it wants another
    // frame, EOF that it has been flushed; both end the loop normally.
    void Drain(AVCodecContext *codec, AVStream *stream) {
        for (;;) {
            int rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            Check(rc, "encoding");
            // Set before the rescale below, because 1 means one picture only in the encoder's time
            // base.
            if (codec == video && packet->duration <= 0)
                packet->duration = 1; // one picture: the muxer keeps the last one's length
            // The muxer may replace the stream's time base when the header is written, so times
            // are converted here. With encoder ticks of 1/24 s and stream ticks of 1/12288 s, 24
            // becomes 12288.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves it blank, ready for the next receive.
            Check(av_interleaved_write_frame(format, packet), "writing");
        }
    }

    ~Impl() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr) {
            // Finish leaves pb null after closing, so the file is not closed twice.
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

VideoEncoder::VideoEncoder(const std::filesystem::path &path, int width, int height, int fps,
                           int sampleRate)
    : impl_(std::make_unique<Impl>()) {
    Impl &m = *impl_;
    m.name = path.string();
    av_log_set_level(AV_LOG_ERROR);
    m.Check(avformat_alloc_output_context2(&m.format, nullptr, "mp4", m.name.c_str()),
            "no MP4 muxer");
    m.format->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodec *vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec *ac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (vc == nullptr || ac == nullptr)
        throw std::runtime_error(m.name + ": FFmpeg has no MPEG-4 or AAC encoder");
    m.video = avcodec_alloc_context3(vc);
    m.video->width = width;
    m.video->height = height;
    m.video->time_base = {1, fps};
    m.video->framerate = {fps, 1};
    m.video->pix_fmt = AV_PIX_FMT_YUV420P;
    m.video->gop_size = fps;
    // Without B-frames, packets leave the encoder in display order.
    m.video->max_b_frames = 0;
    m.video->bit_rate = 3'000'000;
    m.video->thread_count = 1;
    m.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // MP4 keeps codec setup data in the file header rather than in the packets. The flag must be
    // set before the encoder opens, so that the data exists when the parameters are copied to the
    // stream.
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER)
        m.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    m.Check(avcodec_open2(m.video, vc, nullptr), "opening the MPEG-4 encoder");
    m.videoStream = avformat_new_stream(m.format, nullptr);
    m.Check(avcodec_parameters_from_context(m.videoStream->codecpar, m.video), "video stream");
    m.videoStream->time_base = m.video->time_base;

    m.audio = avcodec_alloc_context3(ac);
    m.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m.audio->sample_rate = sampleRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&m.audio->ch_layout, &stereo);
    m.audio->bit_rate = 128'000;
    m.audio->time_base = {1, sampleRate};
    m.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER)
        m.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    m.Check(avcodec_open2(m.audio, ac, nullptr), "opening the AAC encoder");
    m.audioStream = avformat_new_stream(m.format, nullptr);
    m.Check(avcodec_parameters_from_context(m.audioStream->codecpar, m.audio), "audio stream");
    m.audioStream->time_base = m.audio->time_base;

    m.Check(avio_open(&m.format->pb, m.name.c_str(), AVIO_FLAG_WRITE), "opening the file");
    // Needs both streams complete with their parameters; packets can be written only after it.
    m.Check(avformat_write_header(m.format, nullptr), "writing the header");
    m.frame = av_frame_alloc();
    m.packet = av_packet_alloc();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
VideoEncoder::~VideoEncoder() = default;

// The pixels must hold height rows of stride bytes, and are only read during the call. Cairo's
// ARGB32 is stored as B, G, R, A on little-endian machines, hence the BGRA format.
void VideoEncoder::AddPicture(const uint8_t *pixels, int stride, bool bgra) {
    Impl &m = *impl_;
    const int w = m.video->width;
    const int h = m.video->height;
    m.scale = sws_getCachedContext(m.scale, w, h, bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA, w, h,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_BITEXACT, nullptr,
                                   nullptr, nullptr);
    // The encoder may still hold a reference to the previous picture, so each one gets a fresh
    // buffer instead of overwriting the old.
    av_frame_unref(m.frame);
    m.frame->format = AV_PIX_FMT_YUV420P;
    m.frame->width = w;
    m.frame->height = h;
    m.Check(av_frame_get_buffer(m.frame, 0), "picture buffer");
    const uint8_t *src[4] = {pixels, nullptr, nullptr, nullptr};
    const int srcStride[4] = {stride, 0, 0, 0};
    sws_scale(m.scale, src, srcStride, 0, h, m.frame->data, m.frame->linesize);
    // Times count in pictures: at 24 a second, number 48 is shown at 2 s.
    m.frame->pts = m.pictures++;
    m.Check(avcodec_send_frame(m.video, m.frame), "encoding a picture");
    m.Drain(m.video, m.videoStream);
}

void VideoEncoder::SetSound(std::vector<float> stereo) {
    impl_->sound = std::move(stereo);
}

void VideoEncoder::Finish() {
    Impl &m = *impl_;
    if (m.finished)
        return;
    // Set before the work starts, so a second call does nothing even if the first one threw.
    m.finished = true;
    // A null frame tells the encoder that no more input follows, which releases any packets it
    // still holds.
    m.Check(avcodec_send_frame(m.video, nullptr), "ending the pictures");
    m.Drain(m.video, m.videoStream);
    const int size = m.audio->frame_size > 0 ? m.audio->frame_size : 1024;
    const int64_t total = static_cast<int64_t>(m.sound.size() / 2);
    // Cuts the sound into blocks of the encoder's frame size and fills the last one up with
    // silence. With 2500 sample pairs and a size of 1024, blocks start at 0, 1024 and 2048; the
    // last has 452 real pairs and 572 zeros.
    for (int64_t at = 0; at < total; at += size) {
        const int n = static_cast<int>(std::min<int64_t>(size, total - at));
        av_frame_unref(m.frame);
        m.frame->format = AV_SAMPLE_FMT_FLTP;
        m.frame->nb_samples = size;
        m.frame->sample_rate = m.audio->sample_rate;
        m.Check(av_channel_layout_copy(&m.frame->ch_layout, &m.audio->ch_layout), "layout");
        m.Check(av_frame_get_buffer(m.frame, 0), "sound buffer");
        // The encoder takes planar sound, one array per channel, so the interleaved pairs are
        // split.
        auto *left = reinterpret_cast<float *>(m.frame->data[0]);
        auto *right = reinterpret_cast<float *>(m.frame->data[1]);
        for (int i = 0; i < size; ++i) {
            const bool inside = i < n;
            left[i] = inside ? m.sound[static_cast<size_t>((at + i) * 2)] : 0.0f;
            right[i] = inside ? m.sound[static_cast<size_t>((at + i) * 2 + 1)] : 0.0f;
        }
        // The audio time base is one sample, so the block's offset is also its time.
        m.frame->pts = at;
        m.Check(avcodec_send_frame(m.audio, m.frame), "encoding the sound");
        m.Drain(m.audio, m.audioStream);
    }
    m.Check(avcodec_send_frame(m.audio, nullptr), "ending the sound");
    m.Drain(m.audio, m.audioStream);
    m.Check(av_write_trailer(m.format), "writing the trailer");
    avio_closep(&m.format->pb);
}

} // namespace Marrowbeat::Content
