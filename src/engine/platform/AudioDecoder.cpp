#include "engine/platform/AudioDecoder.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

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

DecodedAudio DecodeVorbis(const std::vector<uint8_t> &bytes, const std::string &name) {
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
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    std::vector<float> stereo;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // The length the stream claims is only a hint: reserve for it when it is plausible.
    if (total > 0 && static_cast<uint64_t>(total) <= kMaxFrames)
        stereo.reserve(static_cast<size_t>(total) * 2);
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
        if (stereo.size() / 2 + static_cast<size_t>(got) > kMaxFrames) {
            ov_clear(&file);
            return Fail(name,
                        "the Ogg Vorbis stream is longer than the 20 minutes a clip may last");
        }
        for (long i = 0; i < got; ++i) {
            const float l = pcm[0][i];
            const float r = channels > 1 ? pcm[1][i] : l;
            stereo.push_back(l);
            stereo.push_back(r);
        }
    }
    ov_clear(&file);
    DecodedAudio d;
    d.ok = true;
    d.stereo48k = rate == 48000 ? std::move(stereo) : ResampleStereoTo48k(stereo, rate);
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
    if (put) {
        const int available = SDL_AudioStreamAvailable(stream);
        stereo.resize(static_cast<size_t>(available) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, stereo.data(), available);
        stereo.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!put)
        return Fail(name, "WAV conversion failed");
    stereo.resize(stereo.size() & ~size_t{1});
    DecodedAudio d;
    d.ok = true;
    d.stereo48k = spec.freq == 48000 ? std::move(stereo) : ResampleStereoTo48k(stereo, spec.freq);
    return d;
}

} // namespace

std::vector<float> ResampleStereoTo48k(const std::vector<float> &stereo, int fromRate) {
    const size_t inFrames = stereo.size() / 2;
    if (fromRate == 48000 || inFrames == 0)
        return stereo;
    const double step = static_cast<double>(fromRate) / 48000.0;
    const size_t outFrames = static_cast<size_t>(static_cast<double>(inFrames) / step);
    std::vector<float> out(outFrames * 2);
    for (size_t i = 0; i < outFrames; ++i) {
        const double src = static_cast<double>(i) * step;
        const size_t a = static_cast<size_t>(src);
        const size_t b = std::min(a + 1, inFrames - 1);
        const float t = static_cast<float>(src - static_cast<double>(a));
        out[i * 2] = stereo[a * 2] + (stereo[b * 2] - stereo[a * 2]) * t;
        out[i * 2 + 1] = stereo[a * 2 + 1] + (stereo[b * 2 + 1] - stereo[a * 2 + 1]) * t;
    }
    return out;
}

DecodedAudio DecodeAudio(const std::vector<uint8_t> &bytes, const std::string &name) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return DecodeVorbis(bytes, name);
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
