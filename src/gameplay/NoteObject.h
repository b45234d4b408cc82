// A note or hold-trail piece: rises toward its receptor by the stopwatch (the driver's judge
// takes it or gives it up).
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine {
class Transform;
} // namespace Engine

namespace Marrowbeat {

class LoadSong;

class NoteObject final : public Engine::Component {
public:
    float _scrollSpeed = 0.0f;
    Engine::Transform *cameraTransform = nullptr;
    float oldX = 0.0f;
    float strumTime = 0.0f;
    LoadSong *_song = nullptr;
    bool mustHit = false;
    bool susNote = false;
    int type = 0;
    // A note component on a fresh object is a placeholder until the generator clears this.
    bool dummyNote = true;
    bool lastSusNote = false;

    float ScrollSpeed() const { return _scrollSpeed * 100.0f; }
    void SetScrollSpeed(float value) { _scrollSpeed = value / 100.0f; }

    // Stretches a body piece to one step of distance; the end piece keeps its scale.
    void GenerateHold(NoteObject *prevNote);

    void Awake() override;
    void Start() override;

    // The per-frame step: position from the stopwatch. The note field of the driver calls it
    // for every note that is on screen or due (see LoadSong::StepNotes).
    void Step(std::int64_t elapsedMs, bool songStarted, bool instPlaying);

    // Set once the note has been hit or missed for good, so that a second report of it in
    // the same frame (before the deferred destruction) changes nothing.
    bool judged = false;
    // Position of the note in the order the generator met it in the chart.
    int generationOrder = 0;

private:
    void TakeCreationState();
    bool hasCreationState_ = false;
};

} // namespace Marrowbeat
