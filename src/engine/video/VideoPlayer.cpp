/*
 * Decodes a clip on a worker thread and hands its pictures to the game thread through a small
 * queue guarded by a mutex. Play starts a fresh worker, and Update waits for it to report ready,
 * fixes the start time, starts the sound, then moves due pictures into the texture. Stop, Fail and
 * Finish end playback by destroying the worker, which joins its thread, so none of them may run
 * while the worker's mutex is held. Finish is the common exit for a normal end and a failure.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/VideoDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoClip.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace Engine {

namespace {
// Times within this of each other are the same moment (frame steps are sums of floats).
constexpr double kTimeEpsilon = 1e-6;
// A windowed run moves the sound back to the pictures when it is this far off.
constexpr double kMaxDrift = 0.1;
} // namespace

// The decoding thread of one playback: opens the file, decodes the whole sound, then
// decodes pictures ahead, never more than kQueuePictures waiting.
struct VideoPlayer::Worker {
    // Guards the fields below except the thread itself; both sides signal `changed` after altering
    // what the other may be waiting for.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Platform::VideoPicture> queue;
    bool ready = false;
    bool ended = false;
    bool failed = false;
    bool stopping = false;
    std::string error;
    std::vector<float> sound;
    std::thread thread;

    ~Worker() {
        {
            // Set under the lock so that the worker cannot miss it between testing its wait
            // condition and going to sleep. The join then lasts until the decoding step in
            // progress is over.
            std::lock_guard guard(lock);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

    void Fail(std::string why) {
        {
            std::lock_guard guard(lock);
            failed = true;
            error = std::move(why);
        }
        changed.notify_all();
    }

    void Run(const std::string &path) {
        Platform::VideoDecoder decoder;
        std::string why;
        if (!decoder.Open(path, why)) {
            Fail(std::move(why));
            return;
        }
        std::vector<float> samples;
        if (decoder.info().hasAudio && !Platform::VideoDecoder::DecodeAudio(path, samples, why)) {
            Fail(std::move(why));
            return;
        }
        {
            std::lock_guard guard(lock);
            // The sound is stored before `ready` under the same lock, so whoever sees `ready` can
            // take the complete sound.
            sound = std::move(samples);
            ready = true;
        }
        changed.notify_all();
        for (;;) {
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [this] {
                    // Only this thread adds pictures, so the room found here still exists after
                    // the unlocked decoding and the queue stays within its limit.
                    return stopping || queue.size() < static_cast<size_t>(kQueuePictures);
                });
                if (stopping) {
                    return;
                }
            }
            Platform::VideoPicture picture;
            // Decoded without the lock, so the game thread can take queued pictures meanwhile.
            const auto result = decoder.NextPicture(picture, why);
            if (result == Platform::VideoDecoder::Result::Failed) {
                Fail(std::move(why));
                return;
            }
            {
                std::lock_guard guard(lock);
                if (result == Platform::VideoDecoder::Result::End) {
                    // Pictures may still be queued at this point; the player treats the clip as
                    // over only once they are taken too.
                    ended = true;
                } else {
                    queue.push_back(std::move(picture));
                }
            }
            changed.notify_all();
            if (result == Platform::VideoDecoder::Result::End) {
                return;
            }
        }
    }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    worker_.reset();
}

void VideoPlayer::Play() {
    // Joins any earlier worker first, so a restart never has two threads decoding for this player.
    Stop();
    error_.clear();
    frame_ = -1;
    endTime_ = 0.0;
    if (!clip) {
        Fail("no clip was given");
        return;
    }
    worker_ = std::make_shared<Worker>();
    Worker *w = worker_.get();
    // The raw pointer stays valid because the Worker's destructor joins the thread before its
    // fields go away.
    w->thread = std::thread([w, path = clip->path()] { w->Run(path); });
    playing_ = true;
    started_ = false;
}

void VideoPlayer::Stop() {
    worker_.reset();
    playing_ = false;
    started_ = false;
    if (audioOutput != nullptr) {
        audioOutput->Stop();
    }
}

bool VideoPlayer::isPlaying() const {
    return playing_;
}

double VideoPlayer::time() const {
    return started_ ? Time::time - startTime_ : 0.0;
}

int64_t VideoPlayer::frame() const {
    return frame_;
}

const std::shared_ptr<Texture> &VideoPlayer::texture() const {
    return texture_;
}

const std::string &VideoPlayer::error() const {
    return error_;
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::Update() {
    if (!playing_ || !worker_) {
        return;
    }
    // A run without a window (headless, on the manual clock) waits for the decoder.
    const bool headless = !Platform::hasWindow();
    Worker &w = *worker_;
    if (!started_) {
        std::unique_lock guard(w.lock);
        if (headless) {
            w.changed.wait(guard, [&w] { return w.ready || w.failed; });
        }
        if (w.failed) {
            const std::string why = w.error;
            // Fail destroys the worker, whose destructor locks this same mutex, so the error is
            // copied and the lock released first.
            guard.unlock();
            Fail(why);
            return;
        }
        if (!w.ready) {
            return;
        }
        std::vector<float> sound = std::move(w.sound);
        guard.unlock();
        started_ = true;
        // Picture times are measured from here, so the time spent opening the file and decoding
        // the sound does not skip pictures.
        startTime_ = Time::time;
        if (audioOutput != nullptr && !sound.empty()) {
            audioOutput->loop = false;
            audioOutput->clip = AudioClip::Create(clip->path(), std::move(sound));
            audioOutput->Play();
        }
    }
    // Game time stands still while the time scale is 0 (an interstitial): so do the pictures,
    // and the sound waits with them.
    if (audioOutput != nullptr && audioOutput->clip) {
        if (Time::timeScale == 0.0f && audioOutput->isPlaying()) {
            audioOutput->Pause();
        } else if (Time::timeScale != 0.0f && audioOutput->isPaused()) {
            audioOutput->UnPause();
        }
    }
    ShowDuePictures(headless);
    // ShowDuePictures may have ended the clip, so `playing_` is tested again.
    if (playing_ && !headless && audioOutput != nullptr && audioOutput->isPlaying()) {
        const double t = time();
        // With the pictures at 5.00 s, sound at 5.08 s is left alone, while sound at 5.13 s is
        // moved back to 5.00 s.
        if (std::fabs(audioOutput->time() - t) > kMaxDrift) {
            audioOutput->SetTime(static_cast<float>(t));
        }
    }
}

void VideoPlayer::ShowDuePictures(bool wait) {
    Worker &w = *worker_;
    const double t = time();
    std::optional<Platform::VideoPicture> latest;
    bool failed = false;
    bool ended = false;
    std::string why;
    {
        std::unique_lock guard(w.lock);
        // Takes every due picture and keeps the last. With pictures at 0.00, 0.04, 0.08 and 0.12
        // and t = 0.09, three are taken, 0.08 is shown and 0.12 stays queued.
        for (;;) {
            if (wait) {
                // Waiting on each round means the loop stops only at a picture that is not yet
                // due, or at the end or a failure, never because decoding is slow.
                w.changed.wait(guard, [&w] { return !w.queue.empty() || w.ended || w.failed; });
            }
            if (w.queue.empty() || w.queue.front().time > t + kTimeEpsilon) {
                break;
            }
            latest = std::move(w.queue.front());
            w.queue.pop_front();
            // Counts skipped pictures too, so it remains the index within the clip.
            ++frame_;
            // The last picture keeps its full duration: one at 9.96 s lasting 0.04 s puts the end
            // at 10.00 s.
            endTime_ = std::max(endTime_, latest->time + latest->duration);
            w.changed.notify_all();
        }
        failed = w.failed;
        ended = w.ended && w.queue.empty();
        why = w.error;
    }
    if (latest) {
        // A new texture and sprite are made only for the first picture or a change of size;
        // otherwise the pixels are replaced in place.
        if (!texture_ || texture_->width() != latest->width ||
            texture_->height() != latest->height) {
            texture_ = Texture::Create(latest->width, latest->height, std::move(latest->rgba),
                                       clip ? clip->path() : std::string("<video>"));
            if (targetImage != nullptr) {
                targetImage->sprite = Sprite::FromTexture(texture_);
            }
        } else {
            texture_->SetPixels(std::move(latest->rgba));
        }
    }
    // Handled after the lock is released, since both Fail and Finish destroy the worker. A failure
    // comes first and drops pictures still queued.
    if (failed) {
        Fail(why);
    } else if (ended && frame_ < 0) {
        Fail("the file holds no picture");
    } else if (ended && t + kTimeEpsilon >= endTime_) {
        Finish();
    }
}

void VideoPlayer::Fail(const std::string &why) {
    // Set before Finish, which reads it to keep a failed clip from looping.
    error_ = why;
    Log::Error("The video " + (clip ? clip->path() : std::string("(none)")) +
               " cannot be played: " + why);
    Finish();
}

void VideoPlayer::Finish() {
    // Read before the handler runs, because a handler that calls Play clears the error.
    const bool failed = !error_.empty();
    Stop();
    if (loopPointReached) {
        // A copy: the handler may replace it, or destroy this player's object.
        auto handler = loopPointReached;
        handler(*this);
    }
    if (isLooping && !failed && clip && isActiveAndEnabled()) {
        Play();
    }
}

} // namespace Engine
