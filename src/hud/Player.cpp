#include "hud/Player.h"

#include "core/GlobalDataRudiv.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "gameplay/Judgement.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "gameplay/TimingSettings.h"
#include "hud/CameraController.h"

namespace Marrowbeat {

int Player::leftArrowKey = 276;
int Player::downArrowKey = 274;
int Player::upArrowKey = 273;
int Player::rightArrowKey = 275;
int Player::secLeftArrowKey = 113;
int Player::secDownArrowKey = 119;
int Player::secUpArrowKey = 116;
int Player::secRightArrowKey = 121;
int Player::pauseKey = 13;
bool Player::demoMode = false;
bool Player::twoPlayers = false;
bool Player::playAsEnemy = false;
float Player::maxHitRoom = -135.0f;
float Player::safeZoneOffset = 10.0f / 60.0f * 1000.0f;
Player *Player::instance = nullptr;
float Player::inputOffset = 0.0f;
float Player::visualOffset = 0.0f;

namespace {
void MoveCamera(bool lookAtEnemy) {
    if (CameraController *cam = CameraController::instance) {
        cam->Transition(lookAtEnemy);
    }
}
} // namespace

void Player::Awake() {
    instance = this;
}

void Player::Start() {
    SetUp();
}

void Player::SetUp() {
    if (setUp_) {
        return;
    }
    setUp_ = true;
    instance = this;
    maxHitRoom = Judgement::MaxHitRoom(Engine::Time::timeScale);
    safeZoneOffset = Judgement::SafeZoneOffset(safeFrames);
    // The player's own offsets (options, calibration); 0 until set.
    inputOffset = static_cast<float>(TimingSettings::AudioOffsetMs());
    visualOffset = static_cast<float>(TimingSettings::VisualOffsetMs());
}

void Player::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

bool Player::CanHitNote(const NoteObject *noteObject) const {
    LoadSong *song = LoadSong::instance;
    if (noteObject == nullptr || song == nullptr) {
        return false;
    }
    return Judgement::CanHit(noteObject->strumTime, song->stopwatch.ElapsedMilliseconds(),
                             Engine::Time::timeScale, inputOffset, noteObject->dummyNote);
}

NoteObject *Player::Placeholder(int side, int lane) {
    auto &slot = placeholders_[static_cast<std::size_t>((side - 1) * 4 + lane)];
    if (NoteObject *p = slot.get(); p != nullptr && !p->gameObject().isDestroying()) {
        return p;
    }
    Engine::GameObject &go = Engine::CreateObject("Placeholder Note", nullptr);
    NoteObject &n = go.AddComponent<NoteObject>();
    slot = Engine::Handle<NoteObject>(&n);
    return &n;
}

void Player::Refresh(int side) {
    LoadSong *song = LoadSong::instance;
    std::vector<LaneList> &lists =
        side == 1 ? song->player1NotesObjects : song->player2NotesObjects;
    std::array<Engine::Handle<NoteObject> *, 4> slots =
        side == 1
            ? std::array<Engine::Handle<NoteObject> *, 4>{&leftNote, &downNote, &upNote, &rightNote}
            : std::array<Engine::Handle<NoteObject> *, 4>{&secLeftNote, &secDownNote, &secUpNote,
                                                          &secRightNote};
    for (int lane = 0; lane < 4; ++lane) {
        Engine::Handle<NoteObject> &slot = *slots[static_cast<std::size_t>(lane)];
        const auto l = static_cast<std::size_t>(lane);
        if (l < lists.size() && !lists[l].empty()) {
            slot = Engine::Handle<NoteObject>(lists[l].front());
            continue;
        }
        NoteObject *current = slot.get();
        if (current == nullptr || !current->dummyNote || current->gameObject().isDestroying()) {
            slot = Engine::Handle<NoteObject>(Placeholder(side, lane));
        }
    }
}

NoteObject *Player::LaneNote(int side, int lane) const {
    switch ((side - 1) * 4 + lane) {
    case 0:
        return leftNote.get();
    case 1:
        return downNote.get();
    case 2:
        return upNote.get();
    case 3:
        return rightNote.get();
    case 4:
        return secLeftNote.get();
    case 5:
        return secDownNote.get();
    case 6:
        return secUpNote.get();
    case 7:
        return secRightNote.get();
    default:
        return nullptr;
    }
}

bool Player::LaneClicked(int lane) const {
    switch (lane) {
    case 0:
        return LeftClicked;
    case 1:
        return DownClicked;
    case 2:
        return UpClicked;
    default:
        return RightClicked;
    }
}

void Player::HeldPass(int side, int lane, bool held, bool cameraOnLeft) {
    LoadSong *song = LoadSong::instance;
    NoteObject *note = LaneNote(side, lane);
    if (!held || note == nullptr || note->dummyNote || !note->susNote) {
        return;
    }
    if (!Judgement::IsHoldDue(note->strumTime, song->stopwatch.ElapsedMilliseconds(),
                              inputOffset)) {
        return;
    }
    song->AnimateNote(side, lane, "Hit");
    song->NoteHit(note);
    if (cameraOnLeft && lane == 0) {
        MoveCamera(false);
    }
}

void Player::PressedPass(int side, int lane, bool ghostApplies, bool moveCamera) {
    LoadSong *song = LoadSong::instance;
    NoteObject *note = LaneNote(side, lane);
    if (note == nullptr) {
        return;
    }
    if (CanHitNote(note)) {
        song->AnimateNote(side, lane, "Hit");
        song->NoteHit(note);
        if (moveCamera) {
            MoveCamera(side == 2);
        }
    } else {
        song->AnimateNote(side, lane, "Pressed");
        if (!(ghostApplies && GlobalDataRudiv::ghostTapping)) {
            song->NoteMiss(note);
        }
    }
}

void Player::Update() {
    LoadSong *song = LoadSong::instance;
    if (song == nullptr || !song->songStarted || demoMode) {
        return;
    }
    SetUp();
    if (song->paused) {
        // The pause list is moved with the same arrow keys the lanes use: while the song
        // stands still nothing is judged, only the receptors let go of released keys.
        ReleasePasses();
        return;
    }
    if (!playAsEnemy) {
        Refresh(1);
    }
    if (twoPlayers || playAsEnemy) {
        Refresh(2);
    }
    using Engine::Input;
    const std::array<int, 4> primary = {leftArrowKey, downArrowKey, upArrowKey, rightArrowKey};
    const std::array<int, 4> secondary = {secLeftArrowKey, secDownArrowKey, secUpArrowKey,
                                          secRightArrowKey};
    if (!playAsEnemy) {
        for (int lane = 0; lane < 4; ++lane) {
            const int key = primary[static_cast<std::size_t>(lane)];
            HeldPass(1, lane, Input::GetKey(key) || Input::GetKeyDown(key) || LaneClicked(lane),
                     false);
        }
        for (int lane = 0; lane < 4; ++lane) {
            if (Input::GetKeyDown(primary[static_cast<std::size_t>(lane)])) {
                PressedPass(1, lane, true, true);
            }
        }
        for (int lane = 0; lane < 4; ++lane) {
            if (Input::GetKeyUp(primary[static_cast<std::size_t>(lane)])) {
                song->AnimateNote(1, lane, "Normal");
            }
        }
    }
    if (twoPlayers || playAsEnemy) {
        for (int lane = 0; lane < 4; ++lane) {
            const int key = secondary[static_cast<std::size_t>(lane)];
            HeldPass(2, lane, Input::GetKey(key) || Input::GetKeyDown(key) || LaneClicked(lane),
                     false);
        }
        for (int lane = 0; lane < 4; ++lane) {
            if (Input::GetKeyDown(secondary[static_cast<std::size_t>(lane)])) {
                PressedPass(2, lane, false, false);
            }
        }
        for (int lane = 0; lane < 4; ++lane) {
            if (Input::GetKeyUp(secondary[static_cast<std::size_t>(lane)])) {
                song->AnimateNote(2, lane, "Normal");
            }
        }
    } else {
        for (int lane = 0; lane < 4; ++lane) {
            const int key = secondary[static_cast<std::size_t>(lane)];
            HeldPass(1, lane, Input::GetKey(key) || Input::GetKeyDown(key), true);
        }
        for (int lane = 0; lane < 4; ++lane) {
            if (Input::GetKeyDown(secondary[static_cast<std::size_t>(lane)])) {
                PressedPass(1, lane, true, true);
            }
        }
        for (int lane = 0; lane < 4; ++lane) {
            if (Input::GetKeyUp(secondary[static_cast<std::size_t>(lane)])) {
                song->AnimateNote(1, lane, "Normal");
            }
        }
    }
}

int Player::KeyOf(int bank, int lane) {
    const std::array<int, 4> primary = {leftArrowKey, downArrowKey, upArrowKey, rightArrowKey};
    const std::array<int, 4> secondary = {secLeftArrowKey, secDownArrowKey, secUpArrowKey,
                                          secRightArrowKey};
    return (bank == 1 ? primary : secondary)[static_cast<std::size_t>(lane & 3)];
}

void Player::ReleasePasses() {
    LoadSong *song = LoadSong::instance;
    using Engine::Input;
    const bool secondIsTwo = twoPlayers || playAsEnemy;
    for (int lane = 0; lane < 4; ++lane) {
        if (!playAsEnemy && Input::GetKeyUp(KeyOf(1, lane))) {
            song->AnimateNote(1, lane, "Normal");
        }
        if (Input::GetKeyUp(KeyOf(2, lane))) {
            song->AnimateNote(secondIsTwo ? 2 : 1, lane, "Normal");
        }
    }
}

void Player::LaneButton(int lane) {
    LoadSong *song = LoadSong::instance;
    // A lane button under a finger while the song is paused judges nothing.
    if (song == nullptr || song->paused) {
        return;
    }
    const int side = playAsEnemy ? 2 : 1;
    NoteObject *note = LaneNote(side, lane);
    // Before the first refresh of a song a lane has no note: the press is ignored.
    if (note == nullptr) {
        return;
    }
    if (CanHitNote(note)) {
        song->AnimateNote(side, lane, "Hit");
        song->NoteHit(note);
        MoveCamera(side == 2);
    } else {
        song->AnimateNote(side, lane, "Pressed");
        if (side == 2 || !GlobalDataRudiv::ghostTapping) {
            song->NoteMiss(note);
        }
    }
}

void Player::leftHasClicked() {
    LaneButton(0);
}
void Player::downHasClicked() {
    LaneButton(1);
}
void Player::upHasClicked() {
    LaneButton(2);
}
void Player::rightHasClicked() {
    LaneButton(3);
}

} // namespace Marrowbeat
