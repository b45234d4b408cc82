// A decoded sound: OGG Vorbis or WAV turned into 48 kHz 16-bit stereo, loaded on a worker
// thread. Clips made in code keep their float samples exactly.
#pragma once

#include "engine/platform/AudioDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

class AudioClip final {
public:
    // Starts decoding the file on the loader thread; the clip reads as Loading until done.
    // A missing or undecodable file ends as Failed, with an error line in the log.
    static std::shared_ptr<AudioClip> Load(const std::string &path);
    // Load, shared: a clip of the same file still alive (or kept, see BeginKeepingShared) is
    // handed out again instead of being decoded again. A clip that failed is loaded anew.
    static std::shared_ptr<AudioClip> LoadShared(const std::string &path);
    // The keep window of shared clips, as Texture::BeginKeepingShared for textures.
    static void BeginKeepingShared();
    static void ReleasePreviouslyKept();
    static void StopKeepingShared();
    // The same for bytes already in memory (a file fetched by a web request).
    static std::shared_ptr<AudioClip> LoadFromMemory(std::vector<uint8_t> bytes, std::string name);
    // Decodes on the calling thread (tools, tests); returns Failed clips too, never null.
    static std::shared_ptr<AudioClip> LoadNow(const std::string &path);
    static std::shared_ptr<AudioClip> LoadFromMemoryNow(const std::vector<uint8_t> &bytes,
                                                        std::string name);
    // What the sound file at path holds (its rate, channels and length) from its headers
    // alone, checked as loading checks them: for tools that report on files without decoding.
    static Platform::AudioFileInfo ReadFileInfo(const std::string &path);
    // A clip from samples made in code: interleaved stereo at 48 kHz.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> stereo48k);

    const std::string &name() const { return name_; }
    AudioDataLoadState loadState() const { return state.load(std::memory_order_acquire); }
    bool isLoaded() const { return loadState() == AudioDataLoadState::Loaded; }
    // Blocks until the loader is done with this clip; true when it loaded.
    bool WaitUntilLoaded() const;
    // Why loading failed (empty otherwise).
    std::string error() const;

    // Length in seconds (0 until loaded).
    float length() const;
    int64_t frameCount() const;
    static constexpr int frequency() { return 48000; }
    static constexpr int channels() { return 2; }
    // Interleaved stereo samples, valid (and unchanging) once loaded: floats for clips made in
    // code (floatData), 16-bit for decoded ones (data16); the other is null.
    const float *floatData() const { return samples.empty() ? nullptr : samples.data(); }
    const int16_t *data16() const { return samples16.empty() ? nullptr : samples16.data(); }
    // One sample (index into the interleaved stereo) as a float, whichever way it is held.
    float sample(size_t index) const {
        return samples16.empty() ? samples[index]
                                 : static_cast<float>(samples16[index]) * kFrom16Bit;
    }
    static constexpr float kFrom16Bit = 1.0f / 32767.0f;

    explicit AudioClip(std::string clipName);

private:
    friend class AudioClipLoader;
    void Finish(std::vector<float> stereo48k);
    void Finish16(std::vector<int16_t> stereo48k);
    void Fail(std::string message);

    std::string name_;
    std::atomic<AudioDataLoadState> state{AudioDataLoadState::Unloaded};
    std::vector<float> samples;
    std::vector<int16_t> samples16;
    mutable std::mutex waitLock;
    mutable std::condition_variable done;
    std::string errorText;
};

} // namespace Engine
