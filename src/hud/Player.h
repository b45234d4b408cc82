// The gameplay input handler: key bindings, play modes, the hit window and the lane presses.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "gameplay/PressTime.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Marrowbeat {

class NoteObject;

class Player final : public Engine::Component {
public:
    float safeFrames = 10.0f;

    static int leftArrowKey;
    static int downArrowKey;
    static int upArrowKey;
    static int rightArrowKey;
    static int secLeftArrowKey;
    static int secDownArrowKey;
    static int secUpArrowKey;
    static int secRightArrowKey;
    static int pauseKey;

    // The current note of each lane; a placeholder when the lane is empty.
    Engine::Handle<NoteObject> leftNote, downNote, upNote, rightNote;
    Engine::Handle<NoteObject> secLeftNote, secDownNote, secUpNote, secRightNote;

    static bool demoMode;
    static bool twoPlayers;
    static bool playAsEnemy;
    static float maxHitRoom;
    static float safeZoneOffset;
    static Player *instance;
    static float inputOffset;
    static float visualOffset;

    // Held flags of the on-screen lane buttons.
    bool LeftClicked = false;
    bool RightClicked = false;
    bool UpClicked = false;
    bool DownClicked = false;

    bool CanHitNote(const NoteObject *noteObject) const;

    // A lane button was pressed (the button sets its held flag right after).
    void leftHasClicked();
    void downHasClicked();
    void upHasClicked();
    void rightHasClicked();

    void Awake() override;
    void Start() override;
    void Update() override;
    // This frame's keys: holds, presses and releases, each judged at its own moment. Runs
    // once a frame; the gameplay driver calls it before it moves and gives up notes.
    void HandleInput();
    void OnDestroy() override;

    // Placeholder note for a side (1, 2) and lane, made once and reused for empty lanes.
    NoteObject *Placeholder(int side, int lane);
    // A lane button let go of its lane (its last pointer left): the replay records it.
    void LaneButtonReleased(int lane);

private:
    void SetUp();
    void Refresh(int side);
    NoteObject *LaneNote(int side, int lane) const;
    bool LaneClicked(int lane) const;
    // When a key went down first and up last in this frame (input stamps, ns).
    struct KeyMoments {
        std::optional<std::int64_t> firstDown;
        std::optional<std::int64_t> lastUp;
    };
    static KeyMoments MomentsOf(int key);
    // One lane of one bank in this frame: from the keys, or from the replay being watched.
    struct LaneFrame {
        bool heldAtEnd = false;
        bool down = false;
        bool up = false;
        std::optional<PressTime> press;
        std::optional<PressTime> release;
        // The release has its own moment (a key event); otherwise holds run to the frame's.
        bool releaseStamped = false;
    };
    LaneFrame LiveFrame(int bank, int lane, bool withClicks) const;
    void ReplayFrames(int bank, bool withClicks, std::array<LaneFrame, 4> &frames);
    PressTime PressAt(std::int64_t engineNs) const;
    bool CanHitAt(const NoteObject *noteObject, std::int64_t noteMs) const;
    void LanePasses(int bank, int side, bool withClicks, bool cameraOnLeft, bool ghostApplies,
                    bool moveCamera);
    void HeldPass(int side, int lane, bool held, bool cameraOnLeft, const PressTime *until);
    void PressedPass(int side, int lane, bool ghostApplies, bool moveCamera,
                     const PressTime &press);
    void LaneButton(int lane);
    // A lane button's press judged at its moment against the lane's first note; false when
    // it judged nothing (no note yet before the song's start).
    bool TouchPress(int lane, const PressTime &at);
    // Watching: the recorded lane button presses and releases up to this frame.
    void ReplayTouches();
    // Receptors back to rest for keys released this frame (all that runs while paused).
    void ReleasePasses();
    // The key of a lane: bank 1 the primary keys, bank 2 the secondary keys.
    static int KeyOf(int bank, int lane);

    std::array<Engine::Handle<NoteObject>, 8> placeholders_{};
    bool setUp_ = false;
    // Watching: which recorded lanes (bank 1 then 2) are down.
    std::array<bool, 8> replayHeld_{};
    // Watching: which lanes a recorded lane button holds.
    std::array<bool, 4> replayTouchHeld_{};
    // Recording: lanes whose lane button press went into the replay (its release follows).
    std::array<bool, 4> touchRecorded_{};
    int handledFrame_ = -1;
};

} // namespace Marrowbeat
