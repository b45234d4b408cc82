// The gameplay input handler: key bindings, play modes, the hit window and the lane presses.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "gameplay/LaneEvent.h"
#include "gameplay/PressTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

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

    // A lane button was pressed (the button sets its held flag right after): a lane event
    // of the lane buttons at this moment, judged with the frame's other lane events.
    void leftHasClicked();
    void downHasClicked();
    void upHasClicked();
    void rightHasClicked();

    void Awake() override;
    void Start() override;
    // This frame's lane events (keys, lane buttons, or the replay watched in their place):
    // holds, presses and releases, each judged at its own moment. The gameplay driver calls
    // it once a frame, before it moves and gives up notes.
    void HandleInput();
    void OnDestroy() override;

    // Placeholder note for a side (1, 2) and lane, made once and reused for empty lanes.
    NoteObject *Placeholder(int side, int lane);
    // A lane button pressed (its first pointer came) or let go of (its last pointer left) its
    // lane at this moment on the engine clock.
    void LaneButtonEvent(int lane, bool down, std::int64_t engineNs);

private:
    void SetUp();
    void Refresh(int side);
    NoteObject *LaneNote(int side, int lane) const;
    // One lane of one bank in this frame, from its lane events and what was held before.
    struct LaneFrame {
        bool heldAtEnd = false;
        bool down = false;
        bool up = false;
        std::optional<PressTime> press;
        std::optional<PressTime> release;
    };
    // The frame's live lane events: the lane buttons' as they came, then the keys' in the
    // order they arrived.
    void LiveEvents(const std::vector<LaneEvent> &touches, std::vector<LaneEvent> &out);
    // Judges one frame's lane events (all of them, whatever their source).
    void JudgeFrame(const std::vector<LaneEvent> &events);
    // While paused: the events change only what is held (and let receptors go back).
    void HoldOnly(const std::vector<LaneEvent> &events);
    PressTime PressAt(std::int64_t engineNs) const;
    bool CanHitAt(const NoteObject *noteObject, std::int64_t noteMs) const;
    void LanePasses(int bank, int side, bool withTouches, bool cameraOnLeft, bool ghostApplies,
                    bool moveCamera, const std::vector<LaneEvent> &events);
    void HeldPass(int side, int lane, bool held, bool cameraOnLeft, const PressTime *until);
    void PressedPass(int side, int lane, bool ghostApplies, bool moveCamera,
                     const PressTime &press);
    // A lane button's press judged at its moment against the lane's first note.
    void TouchPress(int lane, const PressTime &at);
    // The side a bank of keys plays, and whether the lane buttons play the user's side.
    int SideOf(LaneEvent::Source source) const;
    // The key of a lane: bank 1 the primary keys, bank 2 the secondary keys.
    static int KeyOf(int bank, int lane);

    std::array<Engine::Handle<NoteObject>, 8> placeholders_{};
    bool setUp_ = false;
    // What each lane channel (LaneEvent::channel) holds after the events judged so far.
    std::array<bool, 12> held_{};
    // The lane buttons' events since the last frame that read them.
    std::vector<LaneEvent> touches_;
    std::vector<LaneEvent> frameEvents_;
};

} // namespace Marrowbeat
