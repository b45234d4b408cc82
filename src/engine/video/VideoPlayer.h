// Plays a video clip onto a UI image, with its sound through the game's mixer.
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class AudioSource;
class Image;
class Texture;
class VideoClip;

// Pictures are decoded ahead on a worker thread into a small queue and shown by the game
// clock: the picture due at (game time since the first picture) is the one on screen, so a
// headless run on the manual clock shows exactly the same pictures every time (it waits for
// the worker where a windowed run would drop a late picture). The sound is decoded before
// the first picture and plays on `audioOutput` from the same frame; a windowed run puts it
// back in step when it drifts from the pictures.
//
// A clip that cannot be opened or decoded ends at once: an error line naming the file, then
// loopPointReached as at the end of a clip.
class VideoPlayer final : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    std::shared_ptr<VideoClip> clip;
    // Where the pictures go (its sprite is replaced); may be null.
    Image *targetImage = nullptr;
    // Where the sound goes; null plays the clip silent.
    AudioSource *audioOutput = nullptr;
    bool isLooping = false;
    // Called when the clip reaches its end (or cannot be played), after the player stopped.
    std::function<void(VideoPlayer &)> loopPointReached;

    // Starts the clip from its first picture (the worker opens it now; the first picture
    // shows once it is ready, in the next frame when headless).
    void Play();
    void Stop();
    bool isPlaying() const;
    // Game seconds since the first picture showed.
    double time() const;
    // The index of the picture on screen (-1 before the first).
    int64_t frame() const;
    // The texture the pictures are drawn into (null before the first picture).
    const std::shared_ptr<Texture> &texture() const;
    // What the last failure was (empty when none).
    const std::string &error() const;
    // Pictures waiting in the queue at most.
    static constexpr int kQueuePictures = 4;

    void Update() override;
    void OnDisable() override;

private:
    struct Worker;
    void Finish();
    void Fail(const std::string &why);
    void ShowDuePictures(bool wait);

    std::shared_ptr<Worker> worker_;
    std::shared_ptr<Texture> texture_;
    bool playing_ = false;
    bool started_ = false;
    double startTime_ = 0.0;
    int64_t frame_ = -1;
    double endTime_ = 0.0;
    std::string error_;
};

} // namespace Engine
