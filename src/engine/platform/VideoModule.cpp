// The video module: FFmpeg behind the table of VideoModule.h. Built as marrowbeat-video.so
// and loaded by VideoDecoder when the game first opens a video.
#include "engine/platform/VideoModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>

namespace Engine::Platform {

namespace {

// av_strerror writes a generic message even for a code it does not know, so its result needs no
// check.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg logs to stderr on its own; the game reports what matters through its errors.
void QuietFfmpeg() {
    // The log level is global to FFmpeg; the static's initialiser sets it on the first call, and
    // later calls pass straight through.
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// FFmpeg's free functions take the address of a pointer and null it; here that is the parameter's
// own copy. unique_ptr does not call a deleter for null.
struct FormatCloser {
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct SwrCloser {
    void operator()(SwrContext *s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrCloser>;

// Opens the file and probes its streams for both the picture and the sound path. When opening
// fails FFmpeg leaves raw null, so there is nothing to release.
bool OpenFormat(const std::string &path, FormatPtr &out, std::string &error) {
    QuietFfmpeg();
    AVFormatContext *raw = nullptr;
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = AvError(rc);
        return false;
    }
    // Ownership passes before the probe, so a failed probe still closes the file through the
    // caller's FormatPtr.
    out.reset(raw);
    // Probing may read packets ahead to learn what the header leaves out; FFmpeg buffers them and
    // av_read_frame hands them out later, so no picture is lost.
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        error = "no stream information (" + AvError(rc) + ")";
        return false;
    }
    return true;
}

bool OpenCodec(AVStream *stream, CodecPtr &out, std::string &error) {
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        error = std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
        return false;
    }
    out.reset(avcodec_alloc_context3(codec));
    if (!out) {
        error = "out of memory";
        return false;
    }
    // The stream's parameters must be in the context before avcodec_open2, because decoders set
    // themselves up from them. A failure of either step ends in the same message below.
    int rc = avcodec_parameters_to_context(out.get(), stream->codecpar);
    if (rc >= 0) {
        out->thread_count = 1; // decoding already runs on a worker of its own
        rc = avcodec_open2(out.get(), codec, nullptr);
    }
    if (rc < 0) {
        error = std::string("cannot open the ") + codec->name + " decoder (" + AvError(rc) + ")";
        return false;
    }
    return true;
}

// The state behind the opaque handle: OpenInto fills it, NextPicture advances it. Members are
// destroyed in reverse order, so the codec goes before the format. scale is a raw pointer because
// sws_getCachedContext itself frees or reuses the old context.
struct Decoder {
    FormatPtr format;
    CodecPtr codec;
    int stream = -1;
    // Seconds per timestamp tick: at 1/12800, a timestamp of 25600 is 2.0 s.
    double timeBase = 0.0;
    // Subtracted from timestamps, so a stream that starts at 1.4 s still shows its first picture
    // at 0.
    double startTime = 0.0;
    double frameDuration = 0.0;
    SwsContext *scale = nullptr;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    // Set once the decoder has been told that no more packets come; from then on NextPicture reads
    // nothing from the file.
    bool flushing = false;
    bool ended = false;
    // Negative means no picture yet, since 0.0 is a valid time.
    double lastTime = -1.0;
    VideoInfo info;

    ~Decoder() { sws_freeContext(scale); }

    // Turns the decoded frame into a picture.
    bool Convert(VideoPicture &out, std::string &error) {
        const int w = frame->width;
        const int h = frame->height;
        // The size in info is fixed at opening, so a picture of another size is refused, not
        // scaled.
        if (w != info.width || h != info.height) {
            error = "the picture size changes inside the video";
            return false;
        }
        // Source and target sizes are equal, so this changes the pixel format alone. The call may
        // free the old context, so its result has to replace scale even when it is null.
        scale = sws_getCachedContext(scale, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scale == nullptr) {
            error = "cannot convert the picture format";
            return false;
        }
        out.width = w;
        out.height = h;
        // Resizing to the same size allocates nothing, so a caller that passes the same picture
        // again reuses its buffer.
        out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // RGBA is packed into one plane; rows are w * 4 bytes apart without padding.
        uint8_t *planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(scale, frame->data, frame->linesize, 0, h, planes, strides);
        // Without a timestamp the picture follows the last by one frame. For a first picture at 25
        // a second that gives -1 + 0.04 = -0.96, which is raised to 0 below; the next one lands on
        // 0.04.
        const int64_t pts = frame->best_effort_timestamp;
        double t = pts == AV_NOPTS_VALUE ? lastTime + frameDuration
                                         : static_cast<double>(pts) * timeBase - startTime;
        // Keeps times strictly increasing: at 25 a second, a picture stamped 0.38 after one at
        // 0.40 is moved to 0.44.
        if (lastTime >= 0.0 && t <= lastTime) {
            t = lastTime + frameDuration;
        }
        if (t < 0.0) {
            t = 0.0;
        }
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
        const int64_t frameTicks = frame->duration;
#else
        const int64_t frameTicks = frame->pkt_duration;
#endif
        // An unknown length becomes 0 and so takes the frame duration below. At 25 a second, 0.01
        // becomes 0.04 while 0.03 stays.
        double d = frameTicks > 0 ? static_cast<double>(frameTicks) * timeBase : 0.0;
        out.time = t;
        // Some files end on a picture of (almost) no length: it still shows for a frame.
        out.duration = d > frameDuration * 0.5 ? d : frameDuration;
        lastTime = t;
        return true;
    }
};

// Fills the decoder step by step; on failure it stays partly filled, and Open's unique_ptr
// releases whatever was opened.
bool OpenInto(Decoder &m, const std::string &path, std::string &error) {
    if (!m.packet || !m.frame) {
        error = "out of memory";
        return false;
    }
    if (!OpenFormat(path, m.format, error)) {
        return false;
    }
    AVFormatContext *f = m.format.get();
    m.stream = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m.stream < 0) {
        error = "the file holds no picture stream";
        return false;
    }
    AVStream *s = f->streams[m.stream];
    if (!OpenCodec(s, m.codec, error)) {
        return false;
    }
    const int w = m.codec->width;
    const int h = m.codec->height;
    // Checked before any picture buffer is sized: at 4096 x 4096 one RGBA picture takes 64 MiB.
    if (w <= 0 || h <= 0 || w > VideoDecoder::kMaxSide || h > VideoDecoder::kMaxSide) {
        error = "the picture size " + std::to_string(w) + "x" + std::to_string(h) +
                " is not between 1 and " + std::to_string(VideoDecoder::kMaxSide) + " on a side";
        return false;
    }
    m.timeBase = av_q2d(s->time_base);
    m.startTime =
        s->start_time != AV_NOPTS_VALUE ? static_cast<double>(s->start_time) * m.timeBase : 0.0;
    AVRational rate = av_guess_frame_rate(f, s, nullptr);
    m.info.width = w;
    m.info.height = h;
    m.info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    // info keeps 0 for an unknown rate, but Convert needs a positive step, so 25 pictures a second
    // is assumed here.
    m.frameDuration = m.info.frameRate > 0.0 ? 1.0 / m.info.frameRate : 1.0 / 25.0;
    // The stream's own length counts in its time base; the container's, used as a fallback, counts
    // microseconds, so 90500000 is 90.5 s.
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
        m.info.duration = static_cast<double>(s->duration) * m.timeBase;
    } else if (f->duration != AV_NOPTS_VALUE && f->duration > 0) {
        m.info.duration = static_cast<double>(f->duration) / AV_TIME_BASE;
    }
    m.info.hasAudio = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    return true;
}

void *Open(const std::string &path, std::string &error) {
    auto decoder = std::make_unique<Decoder>();
    if (!OpenInto(*decoder, path, error)) {
        return nullptr;
    }
    // The caller now owns the decoder and has to give it back through Close.
    return decoder.release();
}

void Close(void *handle) {
    // The cast back to Decoder is what makes its destructor run; deleting a null handle does
    // nothing.
    delete static_cast<Decoder *>(handle);
}

const VideoInfo *Info(void *handle) {
    // Points into the decoder, so it is valid until Close.
    return &static_cast<Decoder *>(handle)->info;
}

using Result = VideoDecoder::Result;

// Asks the decoder for a picture first and feeds it a packet when it has none ready, because one
// packet may yield no picture or several. After the end, further calls keep returning End.
Result NextPicture(void *handle, VideoPicture &out, std::string &error) {
    Decoder &m = *static_cast<Decoder *>(handle);
    if (!m.codec || m.ended) {
        return Result::End;
    }
    for (;;) {
        int rc = avcodec_receive_frame(m.codec.get(), m.frame.get());
        if (rc == 0) {
            const bool ok = m.Convert(out, error);
            // The pixels are already copied into out, so the decoder gets its buffer back, also
            // when Convert failed.
            av_frame_unref(m.frame.get());
            return ok ? Result::Picture : Result::Failed;
        }
        if (rc == AVERROR_EOF) {
            m.ended = true;
            return Result::End;
        }
        if (rc != AVERROR(EAGAIN)) {
            error = "the pictures cannot be decoded (" + AvError(rc) + ")";
            return Result::Failed;
        }
        // A flushed decoder that still asks for data has nothing left to give; ending here keeps
        // the loop from running on.
        if (m.flushing) {
            m.ended = true;
            return Result::End;
        }
        // The decoder wants more data: the next packet of the picture stream.
        for (;;) {
            rc = av_read_frame(m.format.get(), m.packet.get());
            if (rc < 0) {
                // End of the file (or a read error, which ends it just the same).
                avcodec_send_packet(m.codec.get(), nullptr);
                // The null packet makes the decoder release pictures it held back for reordering;
                // the outer loop collects them until AVERROR_EOF.
                m.flushing = true;
                break;
            }
            if (m.packet->stream_index != m.stream) {
                // Packets of other streams must be released before the next read overwrites the
                // packet.
                av_packet_unref(m.packet.get());
                continue;
            }
            rc = avcodec_send_packet(m.codec.get(), m.packet.get());
            av_packet_unref(m.packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                error = "the pictures cannot be decoded (" + AvError(rc) + ")";
                return Result::Failed;
            }
            break;
        }
    }
}

// Opens the file anew, so it does not disturb an open Decoder's position. The whole track is held
// in memory, 384000 bytes a second; after a failure stereo48k may hold the part already decoded.
bool DecodeAudio(const std::string &path, std::vector<float> &stereo48k, std::string &error) {
    stereo48k.clear();
    FormatPtr format;
    // Every message is a whole sentence about the sound ("the sound cannot be ...").
    std::string why;
    if (!OpenFormat(path, format, why)) {
        error = "the sound cannot be read (" + why + ")";
        return false;
    }
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A file without sound is a success with an empty result.
    if (index < 0) {
        return true;
    }
    CodecPtr codec;
    if (!OpenCodec(format->streams[index], codec, why)) {
        error = "the sound cannot be decoded (" + why + ")";
        return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in{};
    if (codec->ch_layout.nb_channels > 0) {
        av_channel_layout_copy(&in, &codec->ch_layout);
    } else {
        av_channel_layout_default(&in, 2);
    }
    SwrContext *rawSwr = nullptr;
    // AV_SAMPLE_FMT_FLT is interleaved, so both channels go to one output plane.
    int rc = swr_alloc_set_opts2(&rawSwr, &stereo, AV_SAMPLE_FMT_FLT, 48000, &in, codec->sample_fmt,
                                 codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    SwrPtr swr(rawSwr);
    if (rc < 0 || codec->sample_rate <= 0 || (rc = swr_init(swr.get())) < 0) {
        error = "the sound cannot be converted (" + AvError(rc) + ")";
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    std::vector<float> chunk;
    // Moves the frames the decoder has ready through the resampler onto stereo48k. It shares rc
    // and error with the code around it.
    auto drain = [&]() -> bool {
        for (;;) {
            rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return true;
            }
            if (rc < 0) {
                error = "the sound cannot be decoded (" + AvError(rc) + ")";
                return false;
            }
            // An upper bound that counts samples still held in the resampler: 1024 frames at 44100
            // Hz make about 1115 at 48 kHz.
            const int room = swr_get_out_samples(swr.get(), frame->nb_samples);
            chunk.resize(static_cast<size_t>(room > 0 ? room : 0) * 2);
            uint8_t *outPlanes[1] = {reinterpret_cast<uint8_t *>(chunk.data())};
            const int made =
                swr_convert(swr.get(), outPlanes, room,
                            const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame.get());
            if (made < 0) {
                error = "the sound cannot be converted (" + AvError(made) + ")";
                return false;
            }
            // made counts frames per channel, hence twice as many floats; the unused rest of chunk
            // is left out.
            stereo48k.insert(stereo48k.end(), chunk.begin(),
                             chunk.begin() + static_cast<std::ptrdiff_t>(made) * 2);
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            rc = avcodec_send_packet(codec.get(), packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                av_packet_unref(packet.get());
                error = "the sound cannot be decoded (" + AvError(rc) + ")";
                return false;
            }
        }
        av_packet_unref(packet.get());
        if (!drain()) {
            return false;
        }
    }
    // The decoder's last frames must pass through the resampler before its own remainder is taken
    // below.
    avcodec_send_packet(codec.get(), nullptr);
    if (!drain()) {
        return false;
    }
    // What the resampler still holds.
    for (;;) {
        chunk.resize(4096 * 2);
        uint8_t *outPlanes[1] = {reinterpret_cast<uint8_t *>(chunk.data())};
        // Null input asks for the remainder, up to 4096 frames a round, until none comes.
        const int made = swr_convert(swr.get(), outPlanes, 4096, nullptr, 0);
        if (made <= 0) {
            break;
        }
        stereo48k.insert(stereo48k.end(), chunk.begin(),
                         chunk.begin() + static_cast<std::ptrdiff_t>(made) * 2);
    }
    return true;
}

} // namespace

} // namespace Engine::Platform

// Default visibility exports the symbol, and C linkage keeps its name plain, so it can be looked
// up as kVideoModuleSymbol.
extern "C" __attribute__((visibility("default"))) const Engine::Platform::VideoModuleApi *
MarrowbeatVideoModule();

extern "C" const Engine::Platform::VideoModuleApi *MarrowbeatVideoModule() {
    using namespace Engine::Platform;
    // Built on the first call and shared by later ones. version keeps its default, the kVersion
    // this module was compiled with, which lets the loader tell a mismatched table.
    static const VideoModuleApi api = [] {
        VideoModuleApi a;
        a.open = &Open;
        a.close = &Close;
        a.info = &Info;
        a.nextPicture = &NextPicture;
        a.decodeAudio = &DecodeAudio;
        return a;
    }();
    return &api;
}
