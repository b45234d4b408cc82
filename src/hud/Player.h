// The gameplay input handler: key bindings, play modes, the hit window and the lane presses.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "gameplay/LaneEvent.h"
#include "gameplay/LaneJudge.h"
#include "gameplay/PressTime.h"

#include <array>
#include <cstdint>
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
    // The rules the play is judged by, from the settings above (and the options').
    static LaneJudge::Rules JudgingRules();

    // A lane button was pressed (the button sets its held flag right after): a lane event
    // of the lane buttons at this moment, judged with the frame's other lane events.
    void leftHasClicked();
    void downHasClicked();
    void upHasClicked();
    void rightHasClicked();

    void Awake() override;
    void Start() override;
    // This frame's lane events (keys, lane buttons, or the replay watched in their place),
    // handed to the driver's judge: holds, presses and releases, each judged at its own
    // moment. The gameplay driver calls it once a frame, before it moves and gives up notes.
    void HandleInput();
    void OnDestroy() override;

    // Placeholder note for a side (1, 2) and lane, made once and reused for empty lanes.
    NoteObject *Placeholder(int side, int lane);
    // A lane button pressed (its first pointer came) or let go of (its last pointer left) its
    // lane at this moment on the engine clock.
    void LaneButtonEvent(int lane, bool down, std::int64_t engineNs);

private:
    void SetUp();
    // The current notes of a side's lanes into the note handles above.
    void Refresh(int side);
    // The frame's live lane events: the lane buttons' as they came, then the keys' in the
    // order they arrived.
    void LiveEvents(const std::vector<LaneEvent> &touches, std::vector<LaneEvent> &out);
    PressTime PressAt(std::int64_t engineNs) const;
    // The key of a lane: bank 1 the primary keys, bank 2 the secondary keys.
    static int KeyOf(int bank, int lane);

    std::array<Engine::Handle<NoteObject>, 8> placeholders_{};
    bool setUp_ = false;
    // The lane buttons' events since the last frame that read them.
    std::vector<LaneEvent> touches_;
    std::vector<LaneEvent> frameEvents_;
};

} // namespace Marrowbeat
