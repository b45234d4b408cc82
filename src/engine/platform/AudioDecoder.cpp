#include "engine/platform/AudioDecoder.h"

#include "engine/platform/AudioResampler.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace Engine::Platform {
namespace {

// vorbisfile reads through these callbacks so that files and downloaded bytes share a path.
struct MemoryReader {
    const uint8_t *bytes = nullptr;
    size_t size = 0;
    size_t at = 0;
};

size_t ReadMem(void *out, size_t size, size_t count, void *source) {
    auto *r = static_cast<MemoryReader *>(source);
    if (size == 0)
        return 0;
    const size_t want = size * count;
    const size_t n = std::min(want, r->size - r->at);
    std::memcpy(out, r->bytes + r->at, n);
    r->at += n;
    return n / size;
}

int SeekMem(void *source, ogg_int64_t offset, int whence) {
    auto *r = static_cast<MemoryReader *>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(r->at);
    if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(r->size);
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(r->size))
        return -1;
    r->at = static_cast<size_t>(to);
    return 0;
}

long TellMem(void *source) {
    return static_cast<long>(static_cast<MemoryReader *>(source)->at);
}

DecodedAudio Fail(const std::string &name, const std::string &why) {
    DecodedAudio d;
    d.error = name + ": " + why;
    return d;
}

// No clip the game plays is longer than 20 minutes; a file that claims or decodes to more is
// refused rather than allowed to take all memory (a few bytes of Vorbis can expand a lot).
uint64_t MaxFrames(int rate) {
    return uint64_t{static_cast<uint64_t>(rate)} * 60 * 20;
}

uint32_t Le32(const uint8_t *p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t Le16(const uint8_t *p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
}

// Reads n bytes at a place in a file (false past its end).
using ReadAt = std::function<bool(size_t at, size_t n, uint8_t *out)>;

struct WavFormat {
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint64_t frames = 0;
};

// Walks a WAV file's chunks (of a file of `size` bytes, after its 12-byte RIFF header) before
// SDL reads it: every length within the file, plain PCM or float samples, sensible channels
// and rate, and no more than 20 minutes of sound.
bool CheckWav(size_t size, const ReadAt &read, WavFormat &wav, std::string &why) {
    size_t at = 12;
    bool sawFormat = false;
    uint32_t frameBytes = 0;
    uint8_t head[8];
    while (at <= size && size - at >= 8 && read(at, 8, head)) {
        const uint32_t length = Le32(head + 4);
        if (length > size - at - 8) {
            why = "a WAV chunk at byte " + std::to_string(at) + " claims " +
                  std::to_string(length) + " bytes, more than the file has";
            return false;
        }
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t body[16];
            if (length < 16 || !read(at + 8, 16, body)) {
                why = "the WAV format chunk is too short";
                return false;
            }
            const uint32_t format = Le16(body);
            const uint32_t channels = Le16(body + 2);
            const uint32_t rate = Le32(body + 4);
            const uint32_t bits = Le16(body + 14);
            const bool pcm = (format == 1 || format == 0xfffe) &&
                             (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floats = (format == 3 || format == 0xfffe) && bits == 32;
            if (!pcm && !floats) {
                why = "WAV sample format " + std::to_string(format) + " with " +
                      std::to_string(bits) + " bits is not supported (use PCM or float)";
                return false;
            }
            if (channels < 1 || channels > 8 || rate < AudioResampler::kMinRate ||
                rate > AudioResampler::kMaxRate) {
                why = "WAV file with an unusable channel count or rate";
                return false;
            }
            frameBytes = channels * bits / 8;
            wav.channels = channels;
            wav.rate = rate;
            sawFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!sawFormat) {
                why = "the WAV file has sound data before its format chunk";
                return false;
            }
            wav.frames = length / frameBytes;
            if (wav.frames > MaxFrames(static_cast<int>(wav.rate))) {
                why = "the WAV file is longer than the 20 minutes a clip may last";
                return false;
            }
            return true;
        }
        at += 8 + size_t{length} + (length & 1);
    }
    why = "the WAV file has no sound data";
    return false;
}

bool CheckWav(const std::vector<uint8_t> &bytes, std::string &why) {
    WavFormat wav;
    return CheckWav(
        bytes.size(),
        [&](size_t at, size_t n, uint8_t *out) {
            if (at > bytes.size() || bytes.size() - at < n)
                return false;
            std::memcpy(out, bytes.data() + at, n);
            return true;
        },
        wav, why);
}

// One decoded run of frames as interleaved floats of `channels` (1 or 2): a stream's first
// two channels, the rest left out.
void Interleave(float **pcm, long frames, int channels, std::vector<float> &out) {
    out.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                pcm[c][i];
    }
}

int16_t To16Bit(float v) {
    return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Frames of one or two channels as 16-bit stereo at `to` (mono on both sides).
void Store16(const float *frames, size_t count, int channels, int16_t *to) {
    for (size_t i = 0; i < count; ++i) {
        const float l = frames[i * static_cast<size_t>(channels)];
        const float r = channels > 1 ? frames[i * 2 + 1] : l;
        to[i * 2] = To16Bit(l);
        to[i * 2 + 1] = To16Bit(r);
    }
}

void Append16(const float *frames, size_t count, int channels, std::vector<int16_t> &out) {
    const size_t at = out.size();
    out.resize(at + count * 2);
    Store16(frames, count, channels, out.data() + at);
}

using TakeFrames = std::function<bool(const float *frames, size_t count)>;

// Frames [first, end) of the stream (to its end when toEnd, which must then be `end`), read
// through a stream of its own that starts with a seek: vorbisfile primes the decoder with the
// packet before, so the frames are those a decode from the start gives. Each decoded run
// goes to take. false for anything unexpected (the caller decodes the plain way then).
bool ReadFrames(const std::vector<uint8_t> &bytes, ogg_int64_t first, ogg_int64_t end, bool toEnd,
                int channels, const TakeFrames &take) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return false;
    bool ok = ov_pcm_seek(&file, first) == 0;
    ogg_int64_t at = first;
    int section = 0;
    std::vector<float> piece;
    while (ok && (toEnd || at < end)) {
        float **pcm = nullptr;
        const long want =
            static_cast<long>(std::min<ogg_int64_t>(4096, std::max<ogg_int64_t>(end - at, 1)));
        const long got = ov_read_float(&file, &pcm, toEnd ? 4096 : want, &section);
        if (got == 0)
            break;
        if (got < 0 || at + got > end) {
            ok = false;
            break;
        }
        Interleave(pcm, got, channels, piece);
        ok = take(piece.data(), static_cast<size_t>(got));
        at += got;
    }
    ov_clear(&file);
    return ok && at == end;
}

// Output frames [outFirst, outEnd) of a stream of `total` input frames at `rate`, into `to`
// (16-bit stereo, frame outFirst first). Other rates read their resampler's reach of input
// either side, so that the frames are the ones a conversion of the whole stream gives.
bool DecodeRange(const std::vector<uint8_t> &bytes, int rate, int channels, ogg_int64_t total,
                 int64_t outFirst, int64_t outEnd, int16_t *to) {
    if (rate == AudioResampler::kOutputRate) {
        return ReadFrames(bytes, outFirst, outEnd, outEnd == total, channels,
                          [&](const float *f, size_t n) {
                              Store16(f, n, channels, to);
                              to += n * 2;
                              return true;
                          });
    }
    AudioResampler resampler(rate, channels);
    const ogg_int64_t from =
        std::max<ogg_int64_t>(0, AudioResampler::InputAt(outFirst, rate) - resampler.reach());
    const ogg_int64_t upTo = std::min<ogg_int64_t>(
        total, AudioResampler::InputAt(outEnd - 1, rate) + resampler.reach() + 1);
    resampler.Begin(from, outFirst, outEnd);
    int64_t at = outFirst;
    std::vector<float> out;
    auto store = [&] {
        const auto n = static_cast<int64_t>(out.size() / 2);
        if (at + n > outEnd)
            return false;
        Store16(out.data(), static_cast<size_t>(n), 2, to + static_cast<size_t>(at - outFirst) * 2);
        at += n;
        out.clear();
        return true;
    };
    if (!ReadFrames(bytes, from, upTo, upTo == total, channels, [&](const float *f, size_t n) {
            resampler.Put(f, n, out);
            return store();
        }))
        return false;
    if (upTo == total) {
        resampler.Finish(out);
        if (!store())
            return false;
    }
    return at == outEnd;
}

unsigned PiecesFor(unsigned threads) {
    return std::min(
        threads == 0 ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : threads, 4u);
}

// Runs piece(k) for k in [0, pieces) on as many threads; true when every one returned true.
bool RunPieces(unsigned pieces, const std::function<bool(unsigned)> &piece) {
    std::vector<char> ok(pieces, 0);
    std::vector<std::thread> workers;
    for (unsigned k = 1; k < pieces; ++k)
        workers.emplace_back([&, k] { ok[k] = piece(k); });
    ok[0] = piece(0);
    for (std::thread &w : workers)
        w.join();
    return std::find(ok.begin(), ok.end(), 0) == ok.end();
}

// Whether a stream can be read from anywhere by seeking: one seekable stream of a length
// within a clip's limits.
bool Seekable(OggVorbis_File &file) {
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    const int rate = static_cast<int>(ov_info(&file, -1)->rate);
    return ov_seekable(&file) != 0 && ov_streams(&file) == 1 && total > 0 &&
           static_cast<uint64_t>(total) <= MaxFrames(rate);
}

// A long stream of one known length decodes in pieces on several threads at once (a song's
// start waits for its clips). Nothing when the stream does not qualify or a piece goes wrong.
std::optional<std::vector<int16_t>> DecodeVorbisInPieces(const std::vector<uint8_t> &bytes,
                                                         OggVorbis_File &file, unsigned threads,
                                                         unsigned &piecesUsed) {
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    const int rate = static_cast<int>(ov_info(&file, -1)->rate);
    const int channels = std::min(ov_info(&file, -1)->channels, 2);
    const unsigned pieces = PiecesFor(threads);
    if (pieces < 2 || !Seekable(file) || total < int64_t{rate} * 4)
        return std::nullopt;
    // The whole length is allocated (and written) up front: only for a length the file can
    // plausibly hold (a byte a millisecond is 8 kbit/s, below any music), so that a small file
    // that lies about its length never costs more than the plain decode would.
    if (static_cast<uint64_t>(total) * 1000 / static_cast<uint64_t>(rate) > bytes.size())
        return std::nullopt;
    const int64_t frames = AudioResampler::OutputLength(total, rate);
    std::vector<int16_t> stereo(static_cast<size_t>(frames) * 2);
    auto bound = [&](unsigned k) {
        return k == pieces ? frames : AudioResampler::FirstOutputAt(total * k / pieces, rate);
    };
    if (!RunPieces(pieces, [&](unsigned k) {
            return DecodeRange(bytes, rate, channels, total, bound(k), bound(k + 1),
                               stereo.data() + static_cast<size_t>(bound(k)) * 2);
        }))
        return std::nullopt;
    piecesUsed = pieces;
    return stereo;
}

DecodedAudio DecodeVorbis(const std::vector<uint8_t> &bytes, const std::string &name,
                          unsigned threads) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        return Fail(name, "not a readable Ogg Vorbis stream");
    }
    vorbis_info *info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->rate < AudioResampler::kMinRate ||
        info->rate > AudioResampler::kMaxRate) {
        ov_clear(&file);
        return Fail(name, "Ogg Vorbis stream with an unusable channel count or rate");
    }
    if (threads != 1) {
        unsigned pieces = 1;
        if (auto whole = DecodeVorbisInPieces(bytes, file, threads, pieces)) {
            ov_clear(&file);
            DecodedAudio d;
            d.ok = true;
            d.stereo48k = std::move(*whole);
            d.pieces = pieces;
            return d;
        }
    }
    const int channels = std::min(info->channels, 2);
    const int rate = static_cast<int>(info->rate);
    std::vector<int16_t> stereo;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // The length the stream claims is only a hint: reserve for it when it is plausible.
    if (total > 0 && static_cast<uint64_t>(total) <= MaxFrames(rate))
        stereo.reserve(static_cast<size_t>(AudioResampler::OutputLength(total, rate)) * 2);
    // Other rates go through the resampler piece by piece as they decode.
    std::optional<AudioResampler> resampler;
    if (rate != AudioResampler::kOutputRate)
        resampler.emplace(rate, channels);
    std::vector<float> piece, resampled;
    size_t decodedFrames = 0;
    int section = 0;
    for (;;) {
        float **pcm = nullptr;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == 0)
            break;
        if (got < 0) {
            if (got == OV_HOLE)
                continue; // a gap in the stream: skip it, keep decoding
            ov_clear(&file);
            return Fail(name, "corrupt Ogg Vorbis data");
        }
        decodedFrames += static_cast<size_t>(got);
        if (decodedFrames > MaxFrames(rate)) {
            ov_clear(&file);
            return Fail(name,
                        "the Ogg Vorbis stream is longer than the 20 minutes a clip may last");
        }
        Interleave(pcm, got, channels, piece);
        if (resampler) {
            resampled.clear();
            resampler->Put(piece.data(), static_cast<size_t>(got), resampled);
            Append16(resampled.data(), resampled.size() / 2, 2, stereo);
        } else {
            Append16(piece.data(), static_cast<size_t>(got), channels, stereo);
        }
    }
    ov_clear(&file);
    if (resampler) {
        resampled.clear();
        resampler->Finish(resampled);
        Append16(resampled.data(), resampled.size() / 2, 2, stereo);
    }
    // No shrink_to_fit: the reserve was the stream's own length, and a copy of a whole song
    // to trim a few frames would double what decoding needs at its peak.
    DecodedAudio d;
    d.ok = true;
    d.stereo48k = std::move(stereo);
    return d;
}

DecodedAudio DecodeWav(const std::vector<uint8_t> &bytes, const std::string &name) {
    std::string why;
    if (!CheckWav(bytes, why))
        return Fail(name, why);
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr)
        return Fail(name, SDL_GetError());
    SDL_AudioSpec spec;
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr) {
        return Fail(name, std::string("not a readable WAV file (") + SDL_GetError() + ")");
    }
    if (spec.channels < 1 || spec.freq < AudioResampler::kMinRate ||
        spec.freq > AudioResampler::kMaxRate) {
        SDL_FreeWAV(buffer);
        return Fail(name, "WAV file with an unusable channel count or rate");
    }
    // SDL converts every WAV sample format to float stereo at the file's own rate.
    SDL_AudioStream *stream =
        SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, spec.freq);
    if (stream == nullptr) {
        SDL_FreeWAV(buffer);
        return Fail(name, SDL_GetError());
    }
    const bool put = SDL_AudioStreamPut(stream, buffer, static_cast<int>(length)) == 0 &&
                     SDL_AudioStreamFlush(stream) == 0;
    SDL_FreeWAV(buffer);
    std::vector<float> stereo;
    while (put) {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0)
            break;
        const size_t at = stereo.size();
        stereo.resize(at + static_cast<size_t>(available) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, stereo.data() + at, available);
        stereo.resize(at + (got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0));
        if (got <= 0)
            break;
    }
    SDL_FreeAudioStream(stream);
    if (!put)
        return Fail(name, "WAV conversion failed");
    stereo.resize(stereo.size() & ~size_t{1});
    if (spec.freq != AudioResampler::kOutputRate)
        stereo = ResampleStereoTo48k(stereo, spec.freq);
    DecodedAudio d;
    d.ok = true;
    AppendAs16Bit(stereo.data(), stereo.size(), d.stereo48k);
    return d;
}

} // namespace

void AppendAs16Bit(const float *samples, size_t count, std::vector<int16_t> &out) {
    const size_t at = out.size();
    out.resize(at + count);
    for (size_t i = 0; i < count; ++i)
        out[at + i] = To16Bit(samples[i]);
}

std::vector<float> ResampleStereoTo48k(const std::vector<float> &stereo, int fromRate) {
    const size_t inFrames = stereo.size() / 2;
    if (fromRate == AudioResampler::kOutputRate || inFrames == 0)
        return stereo;
    AudioResampler resampler(fromRate, 2);
    if (!resampler.ok())
        return {};
    std::vector<float> out;
    out.reserve(static_cast<size_t>(
                    AudioResampler::OutputLength(static_cast<int64_t>(inFrames), fromRate)) *
                2);
    resampler.Put(stereo.data(), inFrames, out);
    resampler.Finish(out);
    return out;
}

DecodedAudio DecodeAudio(const std::vector<uint8_t> &bytes, const std::string &name,
                         unsigned threads) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return DecodeVorbis(bytes, name, threads);
    }
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        return DecodeWav(bytes, name);
    }
    if (bytes.empty())
        return Fail(name, "the file is empty");
    return Fail(name, "neither Ogg Vorbis nor WAV data");
}

std::unique_ptr<VorbisStream> VorbisStream::Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                 unsigned threads, int64_t minFrames) {
    if (!bytes || bytes->size() < 4 || std::memcmp(bytes->data(), "OggS", 4) != 0)
        return nullptr;
    MemoryReader reader{bytes->data(), bytes->size(), 0};
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return nullptr;
    const vorbis_info *info = ov_info(&file, -1);
    const bool usable = info != nullptr && info->channels >= 1 &&
                        info->rate >= AudioResampler::kMinRate &&
                        info->rate <= AudioResampler::kMaxRate && Seekable(file);
    std::unique_ptr<VorbisStream> stream(new VorbisStream);
    if (usable) {
        stream->rate_ = static_cast<int>(info->rate);
        stream->channels_ = std::min(info->channels, 2);
        stream->inputFrames_ = ov_pcm_total(&file, -1);
    }
    ov_clear(&file);
    if (!usable)
        return nullptr;
    stream->frames_ = AudioResampler::OutputLength(stream->inputFrames_, stream->rate_);
    if (stream->frames_ < minFrames)
        return nullptr;
    stream->bytes_ = std::move(bytes);
    // Every frame decodes, exactly as many as the stream says it has.
    const unsigned pieces = std::max(PiecesFor(threads), 1u);
    const int64_t total = stream->inputFrames_;
    const bool whole = RunPieces(pieces, [&](unsigned k) {
        return ReadFrames(*stream->bytes_, total * k / pieces, total * (k + 1) / pieces,
                          k + 1 == pieces, stream->channels_,
                          [](const float *, size_t) { return true; });
    });
    return whole ? std::move(stream) : nullptr;
}

bool VorbisStream::Decode(int64_t first, int64_t count, int16_t *out) const {
    std::fill(out, out + count * 2, int16_t{0});
    if (first < 0 || count <= 0 || first + count > frames_)
        return false;
    return DecodeRange(*bytes_, rate_, channels_, inputFrames_, first, first + count, out);
}

AudioFileInfo ReadAudioFileInfo(const std::string &path) {
    AudioFileInfo info;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        info.error = path + ": cannot be read";
        return info;
    }
    const auto size = static_cast<size_t>(in.tellg());
    const ReadAt read = [&](size_t at, size_t n, uint8_t *out) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char *>(out), static_cast<std::streamsize>(n));
        return in.gcount() == static_cast<std::streamsize>(n);
    };
    uint8_t head[12] = {};
    const bool headed = read(0, std::min<size_t>(size, 12), head);
    if (headed && size >= 12 && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        WavFormat wav;
        std::string why;
        if (!CheckWav(size, read, wav, why)) {
            info.error = path + ": " + why;
            return info;
        }
        info.ok = true;
        info.format = "WAV";
        info.rate = static_cast<int>(wav.rate);
        info.channels = static_cast<int>(wav.channels);
        info.seconds = static_cast<double>(wav.frames) / wav.rate;
        return info;
    }
    if (!headed || size < 4 || std::memcmp(head, "OggS", 4) != 0) {
        info.error =
            path + ": " + (size == 0 ? "the file is empty" : "neither Ogg Vorbis nor WAV data");
        return info;
    }
    // vorbisfile reads the headers and finds the length from the last page.
    in.close();
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        info.error = path + ": not a readable Ogg Vorbis stream";
        return info;
    }
    const vorbis_info *vi = ov_info(&file, -1);
    if (vi == nullptr || vi->channels < 1 || vi->rate < AudioResampler::kMinRate ||
        vi->rate > AudioResampler::kMaxRate) {
        info.error = path + ": Ogg Vorbis stream with an unusable channel count or rate";
    } else {
        info.ok = true;
        info.format = "Ogg Vorbis";
        info.rate = static_cast<int>(vi->rate);
        info.channels = vi->channels;
        const double seconds = ov_seekable(&file) != 0 ? ov_time_total(&file, -1) : 0.0;
        info.seconds = seconds > 0.0 ? seconds : 0.0;
    }
    ov_clear(&file);
    return info;
}

} // namespace Engine::Platform
