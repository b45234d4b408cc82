#include "engine/audio/AudioClip.h"

#include "engine/core/Files.h"
#include "engine/core/SharedCache.h"
#include "engine/log/Log.h"
#include "engine/platform/AudioDecoder.h"

#include <deque>
#include <functional>
#include <thread>

namespace Engine {

// Two worker threads decode the clips in the order asked, so that loading a song's two
// tracks never stalls a frame and both decode at once. They live as long as the process and
// are joined on exit.
class AudioClipLoader final {
public:
    static AudioClipLoader &Get() {
        static AudioClipLoader loader;
        return loader;
    }

    void Enqueue(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> guard(lock);
            jobs.push_back(std::move(job));
            for (std::thread &worker : workers) {
                if (!worker.joinable())
                    worker = std::thread([this] { Run(); });
            }
        }
        wake.notify_one();
    }

    static void Decode(AudioClip &clip, const std::vector<uint8_t> &bytes) {
        Platform::DecodedAudio decoded = Platform::DecodeAudio(bytes, clip.name());
        if (decoded.ok) {
            clip.Finish16(std::move(decoded.stereo48k));
        } else {
            clip.Fail(decoded.error);
        }
    }

    static void DecodeFile(AudioClip &clip, const std::string &path) {
        std::string error;
        auto bytes = ReadFileBytes(path, &error);
        if (!bytes) {
            clip.Fail("cannot read audio file " + error);
            return;
        }
        Decode(clip, *bytes);
    }

    ~AudioClipLoader() {
        {
            std::lock_guard<std::mutex> guard(lock);
            quitting = true;
        }
        wake.notify_all();
        for (std::thread &worker : workers) {
            if (worker.joinable())
                worker.join();
        }
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [this] { return quitting || !jobs.empty(); });
                if (quitting)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::thread workers[2];
    bool quitting = false;
};

AudioClip::AudioClip(std::string clipName) : name_(std::move(clipName)) {}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string &path) {
    auto clip = std::make_shared<AudioClip>(path);
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    AudioClipLoader::Get().Enqueue([clip, path] { AudioClipLoader::DecodeFile(*clip, path); });
    return clip;
}

namespace {
SharedCache<AudioClip> &SharedClips() {
    static SharedCache<AudioClip> cache;
    return cache;
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::LoadShared(const std::string &path) {
    return SharedClips().Get(
        path, [&path] { return Load(path); },
        [](const AudioClip &clip) { return clip.loadState() != AudioDataLoadState::Failed; });
}

void AudioClip::BeginKeepingShared() {
    SharedClips().BeginKeeping();
}

void AudioClip::ReleasePreviouslyKept() {
    SharedClips().ReleasePrevious();
}

void AudioClip::StopKeepingShared() {
    SharedClips().StopKeeping();
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::vector<uint8_t> bytes, std::string name) {
    auto clip = std::make_shared<AudioClip>(std::move(name));
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    AudioClipLoader::Get().Enqueue(
        [clip, data = std::move(bytes)] { AudioClipLoader::Decode(*clip, data); });
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadNow(const std::string &path) {
    auto clip = std::make_shared<AudioClip>(path);
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    AudioClipLoader::DecodeFile(*clip, path);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemoryNow(const std::vector<uint8_t> &bytes,
                                                        std::string name) {
    auto clip = std::make_shared<AudioClip>(std::move(name));
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    AudioClipLoader::Decode(*clip, bytes);
    return clip;
}

Platform::AudioFileInfo AudioClip::ReadFileInfo(const std::string &path) {
    return Platform::ReadAudioFileInfo(path);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> stereo48k) {
    auto clip = std::make_shared<AudioClip>(std::move(name));
    clip->Finish(std::move(stereo48k));
    return clip;
}

void AudioClip::Finish(std::vector<float> stereo48k) {
    stereo48k.resize(stereo48k.size() & ~size_t{1});
    {
        std::lock_guard<std::mutex> guard(waitLock);
        samples = std::move(stereo48k);
        state.store(AudioDataLoadState::Loaded, std::memory_order_release);
    }
    done.notify_all();
}

void AudioClip::Finish16(std::vector<int16_t> stereo48k) {
    stereo48k.resize(stereo48k.size() & ~size_t{1});
    {
        std::lock_guard<std::mutex> guard(waitLock);
        samples16 = std::move(stereo48k);
        state.store(AudioDataLoadState::Loaded, std::memory_order_release);
    }
    done.notify_all();
}

void AudioClip::Fail(std::string message) {
    Log::Error("Audio clip failed to load: " + message);
    {
        std::lock_guard<std::mutex> guard(waitLock);
        errorText = std::move(message);
        state.store(AudioDataLoadState::Failed, std::memory_order_release);
    }
    done.notify_all();
}

bool AudioClip::WaitUntilLoaded() const {
    std::unique_lock<std::mutex> guard(waitLock);
    done.wait(guard, [this] {
        const auto s = state.load(std::memory_order_acquire);
        return s != AudioDataLoadState::Loading;
    });
    return state.load(std::memory_order_acquire) == AudioDataLoadState::Loaded;
}

std::string AudioClip::error() const {
    std::lock_guard<std::mutex> guard(waitLock);
    return errorText;
}

int64_t AudioClip::frameCount() const {
    return isLoaded() ? static_cast<int64_t>((samples.size() + samples16.size()) / 2) : 0;
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(frameCount()) / frequency());
}

} // namespace Engine
