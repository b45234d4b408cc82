// The gameplay input handler: key bindings, play modes, the hit window and the lane presses.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <array>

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
    void OnDestroy() override;

    // Placeholder note for a side (1, 2) and lane, made once and reused for empty lanes.
    NoteObject *Placeholder(int side, int lane);

private:
    void SetUp();
    void Refresh(int side);
    NoteObject *LaneNote(int side, int lane) const;
    bool LaneClicked(int lane) const;
    void HeldPass(int side, int lane, bool held, bool cameraOnLeft);
    void PressedPass(int side, int lane, bool ghostApplies, bool moveCamera);
    void LaneButton(int lane);
    // Receptors back to rest for keys released this frame (all that runs while paused).
    void ReleasePasses();
    // The key of a lane: bank 1 the primary keys, bank 2 the secondary keys.
    static int KeyOf(int bank, int lane);

    std::array<Engine::Handle<NoteObject>, 8> placeholders_{};
    bool setUp_ = false;
};

} // namespace Marrowbeat
