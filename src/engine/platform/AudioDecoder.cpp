#include "engine/platform/AudioDecoder.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Converts interleaved float stereo at one rate to the mixer's 48 kHz through SDL's audio
// stream (a band-limited resampler), a piece at a time so that a long song never has to be
// held at both rates at once.
class StereoTo48k final {
public:
    explicit StereoTo48k(int fromRate)
        : rate(fromRate),
          stream(SDL_NewAudioStream(AUDIO_F32SYS, 2, fromRate, AUDIO_F32SYS, 2, 48000)) {}
    ~StereoTo48k() {
        if (stream != nullptr)
            SDL_FreeAudioStream(stream);
    }
    StereoTo48k(const StereoTo48k &) = delete;
    StereoTo48k &operator=(const StereoTo48k &) = delete;

    bool ok() const { return stream != nullptr; }
    // Feeds frames in and appends what the resampler has ready to out.
    bool Put(const float *stereo, size_t frames, std::vector<float> &out) {
        framesIn += frames;
        while (frames > 0) {
            const size_t piece = std::min<size_t>(frames, 1 << 16);
            if (SDL_AudioStreamPut(stream, stereo, static_cast<int>(piece * 2 * sizeof(float))) !=
                0)
                return false;
            stereo += piece * 2;
            frames -= piece;
            Drain(out);
        }
        return true;
    }
    // Ends the input and appends the rest: exactly as many frames in all as the input lasts
    // at 48 kHz. SDL keeps the filter's last stretch back even when flushed, so silence is
    // fed after the sound to push it out, and what it makes beyond the length is dropped.
    bool Finish(std::vector<float> &out) {
        const size_t before = out.size();
        const size_t wanted = static_cast<size_t>(
            std::llround(static_cast<double>(framesIn) * 48000.0 / static_cast<double>(rate)));
        const std::vector<float> silence(size_t{4096} * 2, 0.0f);
        for (int i = 0; i < 4 && framesOut < wanted; ++i) {
            if (SDL_AudioStreamPut(stream, silence.data(),
                                   static_cast<int>(silence.size() * sizeof(float))) != 0)
                return false;
            Drain(out);
        }
        if (SDL_AudioStreamFlush(stream) != 0)
            return false;
        Drain(out);
        if (framesOut > wanted)
            out.resize(out.size() - std::min(framesOut - wanted, (out.size() - before) / 2) * 2);
        out.resize(out.size() & ~size_t{1});
        return true;
    }

private:
    // SDL hands the stream out in pieces: take them until it has none.
    void Drain(std::vector<float> &out) {
        const size_t start = out.size();
        DrainInto(out);
        framesOut += (out.size() - start) / 2;
    }
    void DrainInto(std::vector<float> &out) {
        for (;;) {
            const int available = SDL_AudioStreamAvailable(stream);
            if (available <= 0)
                return;
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(available) / sizeof(float));
            const int got = SDL_AudioStreamGet(stream, out.data() + at, available);
            out.resize(at + (got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0));
            if (got <= 0)
                return;
        }
    }

    int rate;
    SDL_AudioStream *stream;
    size_t framesIn = 0;
    size_t framesOut = 0;
};

// No clip the game plays is longer than this; a file that claims or decodes to more is
// refused rather than allowed to take all memory (a few bytes of Vorbis can expand a lot).
constexpr size_t kMaxFrames = size_t{48000} * 60 * 20;

uint32_t Le32(const uint8_t *p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t Le16(const uint8_t *p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
}

// Walks a WAV file's chunks before SDL reads it: every length within the file, plain PCM or
// float samples, sensible channels and rate, and no more than kMaxFrames of sound.
bool CheckWav(const std::vector<uint8_t> &bytes, std::string &why) {
    size_t at = 12;
    bool sawFormat = false;
    uint32_t frameBytes = 0;
    while (at <= bytes.size() && bytes.size() - at >= 8) {
        const uint32_t length = Le32(bytes.data() + at + 4);
        if (length > bytes.size() - at - 8) {
            why = "a WAV chunk at byte " + std::to_string(at) + " claims " +
                  std::to_string(length) + " bytes, more than the file has";
            return false;
        }
        const uint8_t *body = bytes.data() + at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            if (length < 16) {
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
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
                why = "WAV file with an unusable channel count or rate";
                return false;
            }
            frameBytes = channels * bits / 8;
            sawFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!sawFormat) {
                why = "the WAV file has sound data before its format chunk";
                return false;
            }
            if (length / frameBytes > kMaxFrames) {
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

// Frames [first, end) of a 48 kHz stream into out (interleaved stereo, frame `first` at
// out[0]), read through a stream of its own that starts with a seek: vorbisfile primes the
// decoder with the packet before, so the frames are those a decode from the start gives.
// false for anything unexpected (the caller decodes the plain way then and reports it).
bool DecodePiece(const std::vector<uint8_t> &bytes, ogg_int64_t first, ogg_int64_t end, bool last,
                 int16_t *out) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return false;
    bool ok = ov_pcm_seek(&file, first) == 0;
    const int channels = ok ? ov_info(&file, -1)->channels : 0;
    ogg_int64_t at = first;
    int section = 0;
    std::vector<float> piece;
    while (ok) {
        float **pcm = nullptr;
        const long want =
            static_cast<long>(std::min<ogg_int64_t>(4096, std::max<ogg_int64_t>(end - at, 1)));
        const long got = ov_read_float(&file, &pcm, last ? 4096 : want, &section);
        if (got == 0)
            break;
        if (got < 0 || at + got > end) {
            ok = false;
            break;
        }
        piece.clear();
        for (long i = 0; i < got; ++i) {
            piece.push_back(pcm[0][i]);
            piece.push_back(channels > 1 ? pcm[1][i] : pcm[0][i]);
        }
        for (size_t i = 0; i < piece.size(); ++i) {
            const float v = std::clamp(piece[i], -1.0f, 1.0f) * 32767.0f;
            out[static_cast<size_t>(at - first) * 2 + i] = static_cast<int16_t>(std::lrint(v));
        }
        at += got;
        if (!last && at == end)
            break;
    }
    ov_clear(&file);
    return ok && at == end;
}

// A long 48 kHz stream of one known length decodes in pieces on several threads at once (a
// song's start waits for its clips). Nothing when the stream does not qualify or a piece
// goes wrong.
std::optional<std::vector<int16_t>> DecodeVorbisInPieces(const std::vector<uint8_t> &bytes,
                                                         OggVorbis_File &file, unsigned threads) {
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    const unsigned pieces = std::min(
        threads == 0 ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : threads, 4u);
    if (pieces < 2 || ov_seekable(&file) == 0 || ov_streams(&file) != 1 ||
        ov_info(&file, -1)->rate != 48000 || total < 48000 * 4 ||
        static_cast<uint64_t>(total) > kMaxFrames)
        return std::nullopt;
    // The whole length is allocated (and written) up front: only for a length the file can
    // plausibly hold (a byte a millisecond is 8 kbit/s, below any music), so that a small file
    // that lies about its length never costs more than the plain decode would.
    if (static_cast<uint64_t>(total) / 48 > bytes.size())
        return std::nullopt;
    std::vector<int16_t> stereo(static_cast<size_t>(total) * 2);
    std::vector<char> ok(pieces, 0);
    std::vector<std::thread> workers;
    auto bound = [&](unsigned k) { return total * k / pieces; };
    for (unsigned k = 1; k < pieces; ++k) {
        workers.emplace_back([&, k] {
            ok[k] = DecodePiece(bytes, bound(k), bound(k + 1), k + 1 == pieces,
                                stereo.data() + static_cast<size_t>(bound(k)) * 2);
        });
    }
    ok[0] = DecodePiece(bytes, 0, bound(1), false, stereo.data());
    for (std::thread &w : workers)
        w.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return std::nullopt;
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
    if (info == nullptr || info->channels < 1 || info->rate < 1000 || info->rate > 384000) {
        ov_clear(&file);
        return Fail(name, "Ogg Vorbis stream with an unusable channel count or rate");
    }
    if (threads != 1) {
        if (auto whole = DecodeVorbisInPieces(bytes, file, threads)) {
            ov_clear(&file);
            DecodedAudio d;
            d.ok = true;
            d.stereo48k = std::move(*whole);
            return d;
        }
    }
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    std::vector<int16_t> stereo;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // The length the stream claims is only a hint: reserve for it when it is plausible.
    if (total > 0 && static_cast<uint64_t>(total) <= kMaxFrames)
        stereo.reserve((static_cast<size_t>(total) * 48000 / static_cast<size_t>(rate) + 64) * 2);
    // Other rates go through the resampler piece by piece as they decode.
    std::unique_ptr<StereoTo48k> resampler;
    if (rate != 48000) {
        resampler = std::make_unique<StereoTo48k>(rate);
        if (!resampler->ok()) {
            ov_clear(&file);
            return Fail(name, std::string("cannot resample to 48 kHz (") + SDL_GetError() + ")");
        }
    }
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
        if (decodedFrames > kMaxFrames) {
            ov_clear(&file);
            return Fail(name,
                        "the Ogg Vorbis stream is longer than the 20 minutes a clip may last");
        }
        piece.clear();
        for (long i = 0; i < got; ++i) {
            const float l = pcm[0][i];
            const float r = channels > 1 ? pcm[1][i] : l;
            piece.push_back(l);
            piece.push_back(r);
        }
        if (resampler) {
            resampled.clear();
            if (!resampler->Put(piece.data(), piece.size() / 2, resampled)) {
                ov_clear(&file);
                return Fail(name,
                            std::string("cannot resample to 48 kHz (") + SDL_GetError() + ")");
            }
            AppendAs16Bit(resampled.data(), resampled.size(), stereo);
        } else {
            AppendAs16Bit(piece.data(), piece.size(), stereo);
        }
    }
    ov_clear(&file);
    if (resampler) {
        resampled.clear();
        if (!resampler->Finish(resampled))
            return Fail(name, std::string("cannot resample to 48 kHz (") + SDL_GetError() + ")");
        AppendAs16Bit(resampled.data(), resampled.size(), stereo);
    }
    // No shrink_to_fit: the reserve was the stream's own length, and a copy of a whole song
    // to trim a few frames would double what decoding needs at its peak.
    stereo.resize(stereo.size() & ~size_t{1});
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
    if (spec.channels < 1 || spec.freq < 1000 || spec.freq > 384000) {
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
    if (spec.freq != 48000)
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
    int16_t *to = out.data() + at;
    for (size_t i = 0; i < count; ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        to[i] = static_cast<int16_t>(std::lrint(v));
    }
}

std::vector<float> ResampleStereoTo48k(const std::vector<float> &stereo, int fromRate) {
    const size_t inFrames = stereo.size() / 2;
    if (fromRate == 48000 || inFrames == 0)
        return stereo;
    StereoTo48k resampler(fromRate);
    std::vector<float> out;
    out.reserve((inFrames * 48000 / static_cast<size_t>(std::max(fromRate, 1)) + 64) * 2);
    if (!resampler.ok() || !resampler.Put(stereo.data(), inFrames, out) || !resampler.Finish(out))
        return {};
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

} // namespace Engine::Platform
