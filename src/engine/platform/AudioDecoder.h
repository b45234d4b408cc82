// Decodes OGG Vorbis and WAV bytes into 48 kHz interleaved 16-bit stereo (half the memory of
// floats; a song's two tracks are the largest things the game holds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Platform {

struct DecodedAudio {
    bool ok = false;
    std::string error;
    std::vector<int16_t> stereo48k;
    // How many pieces it was decoded in at once (1: from the start to the end on one thread).
    unsigned pieces = 1;
};

// Appends float samples (-1..1, clipped outside) as 16-bit ones.
void AppendAs16Bit(const float *samples, size_t count, std::vector<int16_t> &out);

// Tells the two formats apart by their first bytes ("OggS", "RIFF....WAVE"). Other rates are
// converted with AudioResampler (48 kHz sound is left as it is). A long Ogg Vorbis stream
// decodes in pieces on up to `threads` threads at once (0: up to 4; 1: on the calling thread
// alone); the samples are the same either way.
DecodedAudio DecodeAudio(const std::vector<uint8_t> &bytes, const std::string &name,
                         unsigned threads = 0);

// A long Ogg Vorbis stream kept compressed and decoded a stretch at a time, anywhere in it:
// every stretch is what decoding the whole stream gives at its place.
class VorbisStream final {
public:
    // Only a stream that can be read from anywhere (one seekable stream) and that decodes
    // from end to end without a fault (checked here, in pieces on up to `threads` threads as
    // DecodeAudio would) is kept this way; null otherwise (decode it whole then, which
    // reports what is wrong with it).
    // Streams shorter than minFrames (at 48 kHz) are not kept either (nor checked).
    static std::unique_ptr<VorbisStream> Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                              unsigned threads = 0, int64_t minFrames = 0);
    // Its length at 48 kHz.
    int64_t frames() const { return frames_; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    std::size_t compressedBytes() const { return bytes_->size(); }
    // Frames [first, first + count) (within frames()) as 16-bit stereo into out; safe on
    // several threads at once. False, with the frames it could not decode left silent, when the
    // stream stops decoding there.
    bool Decode(int64_t first, int64_t count, int16_t *out) const;

private:
    VorbisStream() = default;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    int rate_ = 0;
    int channels_ = 0;
    int64_t inputFrames_ = 0;
    int64_t frames_ = 0;
};

// What a sound file holds, read from its headers alone (a few kilobytes, and the last page
// of an Ogg Vorbis stream for its length): the same checks as decoding makes of them, so a
// file refused here is one the game cannot play.
struct AudioFileInfo {
    bool ok = false;
    std::string error;  // the path and why, when not ok
    std::string format; // "Ogg Vorbis" or "WAV"
    int rate = 0;       // frames a second
    int channels = 0;
    double seconds = 0.0; // 0 when the stream does not say
};
AudioFileInfo ReadAudioFileInfo(const std::string &path);

// Resamples interleaved stereo from one rate to 48 kHz (AudioResampler); empty when the rate
// cannot be converted.
std::vector<float> ResampleStereoTo48k(const std::vector<float> &stereo, int fromRate);

} // namespace Engine::Platform
