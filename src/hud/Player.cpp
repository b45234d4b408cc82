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
#include "replay/ReplaySession.h"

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
    if (ReplaySession::watching()) {
        // A replay is judged with the offsets it was played with.
        inputOffset = static_cast<float>(ReplaySession::watched().audioOffset);
        visualOffset = static_cast<float>(ReplaySession::watched().visualOffset);
    }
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

bool Player::CanHitAt(const NoteObject *noteObject, std::int64_t noteMs) const {
    return noteObject != nullptr &&
           Judgement::CanHit(noteObject->strumTime, noteMs, Engine::Time::timeScale, inputOffset,
                             noteObject->dummyNote);
}

PressTime Player::PressAt(std::int64_t engineNs) const {
    LoadSong *song = LoadSong::instance;
    return PressTime{song->stopwatch.MillisecondsAtNanoseconds(engineNs), engineNs};
}

void Player::HeldPass(int side, int lane, bool held, bool cameraOnLeft, const PressTime *until) {
    LoadSong *song = LoadSong::instance;
    NoteObject *note = LaneNote(side, lane);
    if (!held || note == nullptr || note->dummyNote || !note->susNote) {
        return;
    }
    // Held to the end of the frame: due by now; let go during it: due by the release.
    const std::int64_t at =
        until != nullptr ? until->noteMs : song->stopwatch.ElapsedMilliseconds();
    if (!Judgement::IsHoldDue(note->strumTime, at, inputOffset)) {
        return;
    }
    song->AnimateNote(side, lane, "Hit");
    song->NoteHit(note, until);
    if (cameraOnLeft && lane == 0) {
        MoveCamera(false);
    }
}

void Player::PressedPass(int side, int lane, bool ghostApplies, bool moveCamera,
                         const PressTime &press) {
    LoadSong *song = LoadSong::instance;
    NoteObject *note = LaneNote(side, lane);
    if (note == nullptr) {
        return;
    }
    if (CanHitAt(note, press.noteMs)) {
        song->AnimateNote(side, lane, "Hit");
        song->NoteHit(note, &press);
        if (moveCamera) {
            MoveCamera(side == 2);
        }
    } else {
        song->AnimateNote(side, lane, "Pressed");
        if (!(ghostApplies && GlobalDataRudiv::ghostTapping)) {
            song->NoteMiss(note, &press);
        }
    }
}

void Player::Update() {
    HandleInput();
}

Player::KeyMoments Player::MomentsOf(int key) {
    KeyMoments m;
    for (const Engine::KeyEvent &e : Engine::Input::GetKeyEvents()) {
        if (e.code != key) {
            continue;
        }
        if (e.down) {
            if (!m.firstDown) {
                m.firstDown = e.timeNs;
            }
        } else {
            m.lastUp = e.timeNs;
        }
    }
    return m;
}

Player::LaneFrame Player::LiveFrame(int bank, int lane, bool withClicks) const {
    using Engine::Input;
    const int key = KeyOf(bank, lane);
    const KeyMoments m = MomentsOf(key);
    LaneFrame f;
    f.heldAtEnd = Input::GetKey(key) || (withClicks && LaneClicked(lane));
    f.down = Input::GetKeyDown(key);
    f.up = Input::GetKeyUp(key);
    if (f.down) {
        // Judged at the moment the key went down, however late in the frame it is read.
        f.press = PressAt(m.firstDown ? *m.firstDown : Input::clockNanoseconds());
    }
    if (f.up) {
        f.release = PressAt(m.lastUp ? *m.lastUp : Input::clockNanoseconds());
        f.releaseStamped = m.lastUp.has_value();
    }
    return f;
}

void Player::ReplayFrames(int bank, bool withClicks, std::array<LaneFrame, 4> &frames) {
    LoadSong *song = LoadSong::instance;
    std::vector<ReplayEvent> events;
    ReplaySession::TakeUntil(bank - 1, song->stopwatch.ElapsedMilliseconds(), events);
    // A recorded lane button holds its lane where the live one would (LiveFrame).
    for (int lane = 0; lane < 4; ++lane) {
        LaneFrame &f = frames[static_cast<std::size_t>(lane)];
        f = LaneFrame{};
        f.heldAtEnd = replayHeld_[static_cast<std::size_t>((bank - 1) * 4 + lane)] ||
                      (withClicks && replayTouchHeld_[static_cast<std::size_t>(lane)]);
    }
    for (const ReplayEvent &e : events) {
        const int lane = e.lane & 3;
        LaneFrame &f = frames[static_cast<std::size_t>(lane)];
        const PressTime at{e.noteMs, ReplaySession::EngineNs(e)};
        if (e.down) {
            if (!f.down) {
                f.press = at;
            }
            f.down = true;
        } else {
            f.up = true;
            f.release = at;
            f.releaseStamped = true;
        }
        f.heldAtEnd = e.down || (withClicks && replayTouchHeld_[static_cast<std::size_t>(lane)]);
        replayHeld_[static_cast<std::size_t>((bank - 1) * 4 + lane)] = e.down;
    }
}

void Player::ReplayTouches() {
    LoadSong *song = LoadSong::instance;
    std::vector<ReplayEvent> events;
    ReplaySession::TakeTouchesUntil(song->stopwatch.ElapsedMilliseconds(), events);
    for (const ReplayEvent &e : events) {
        const int lane = e.lane & 3;
        if (e.down) {
            TouchPress(lane, PressTime{e.noteMs, ReplaySession::EngineNs(e)});
        } else {
            song->AnimateNote(playAsEnemy ? 2 : 1, lane, "Normal");
        }
        replayTouchHeld_[static_cast<std::size_t>(lane)] = e.down;
    }
}

void Player::LanePasses(int bank, int side, bool withClicks, bool cameraOnLeft, bool ghostApplies,
                        bool moveCamera) {
    LoadSong *song = LoadSong::instance;
    std::array<LaneFrame, 4> frames{};
    if (ReplaySession::watching()) {
        // The recorded presses play instead of the keys.
        ReplayFrames(bank, withClicks, frames);
    } else {
        for (int lane = 0; lane < 4; ++lane) {
            frames[static_cast<std::size_t>(lane)] = LiveFrame(bank, lane, withClicks);
        }
        for (int lane = 0; lane < 4; ++lane) {
            const LaneFrame &f = frames[static_cast<std::size_t>(lane)];
            if (f.down) {
                ReplaySession::Record(bank - 1, lane, true, *f.press);
            }
            if (f.up) {
                ReplaySession::Record(bank - 1, lane, false, *f.release);
            }
        }
    }
    // Held: every lane first, then the presses, then the releases, in lane order.
    for (int lane = 0; lane < 4; ++lane) {
        const LaneFrame &f = frames[static_cast<std::size_t>(lane)];
        // Down at some moment of this frame: still down, pressed, or let go during it.
        const bool held = f.heldAtEnd || f.down || f.up;
        std::optional<PressTime> until;
        if (!f.heldAtEnd && f.up && f.releaseStamped) {
            until = f.release;
        }
        HeldPass(side, lane, held, cameraOnLeft, until ? &*until : nullptr);
    }
    for (int lane = 0; lane < 4; ++lane) {
        const LaneFrame &f = frames[static_cast<std::size_t>(lane)];
        if (f.down) {
            PressedPass(side, lane, ghostApplies, moveCamera, *f.press);
        }
    }
    for (int lane = 0; lane < 4; ++lane) {
        if (frames[static_cast<std::size_t>(lane)].up) {
            song->AnimateNote(side, lane, "Normal");
        }
    }
}

void Player::HandleInput() {
    // Once a frame: the driver asks first, so presses are judged before late notes are
    // given up as lost at the frame's own time.
    if (handledFrame_ == Engine::Time::frameCount) {
        return;
    }
    handledFrame_ = Engine::Time::frameCount;
    LoadSong *song = LoadSong::instance;
    // Once the song has ended (or is being left) nothing more is judged: a key pressed on
    // the results screen is no miss of the song.
    if (song == nullptr || !song->songStarted || song->exiting || demoMode) {
        return;
    }
    SetUp();
    if (song->paused) {
        // The pause list is moved with the same arrow keys the lanes use: while the song
        // stands still nothing is judged, only the receptors let go of released keys.
        ReleasePasses();
        return;
    }
    ReplaySession::BeginFrame(song->stopwatch.ElapsedMilliseconds());
    if (ReplaySession::watching()) {
        // The lane buttons' presses came with the pointer events, before the keys.
        ReplayTouches();
    }
    if (!playAsEnemy) {
        Refresh(1);
    }
    if (twoPlayers || playAsEnemy) {
        Refresh(2);
    }
    if (!playAsEnemy) {
        LanePasses(1, 1, true, false, true, true);
    }
    if (twoPlayers || playAsEnemy) {
        LanePasses(2, 2, true, false, false, false);
    } else {
        // The secondary keys as a second binding of player 1's lanes (no click flags; a
        // hold piece taken on the Left lane turns the camera).
        LanePasses(2, 1, false, true, true, true);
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
    // A lane button under a finger while the song is paused judges nothing; while a replay
    // is watched, its recorded presses play instead of the fingers.
    if (song == nullptr || song->paused || ReplaySession::watching()) {
        return;
    }
    // Judged, and recorded, at the moment the pointer event is handled.
    const PressTime at = PressAt(Engine::Input::clockNanoseconds());
    if (TouchPress(lane, at)) {
        touchRecorded_[static_cast<std::size_t>(lane & 3)] = true;
        ReplaySession::RecordTouch(lane, true, at);
    }
}

bool Player::TouchPress(int lane, const PressTime &at) {
    LoadSong *song = LoadSong::instance;
    // Before the song's first frame a lane has no note, and after its end nothing is
    // judged: the press is ignored.
    if (song == nullptr || !song->songStarted || song->exiting) {
        return false;
    }
    const int side = playAsEnemy ? 2 : 1;
    // The lane's first note now, not the one of the last frame (which may have been taken
    // or given up since).
    Refresh(side);
    NoteObject *note = LaneNote(side, lane);
    if (note == nullptr) {
        return false;
    }
    if (CanHitAt(note, at.noteMs)) {
        song->AnimateNote(side, lane, "Hit");
        song->NoteHit(note, &at);
        MoveCamera(side == 2);
    } else {
        song->AnimateNote(side, lane, "Pressed");
        if (side == 2 || !GlobalDataRudiv::ghostTapping) {
            song->NoteMiss(note, &at);
        }
    }
    return true;
}

void Player::LaneButtonReleased(int lane) {
    auto &recorded = touchRecorded_[static_cast<std::size_t>(lane & 3)];
    if (!recorded) {
        return;
    }
    recorded = false;
    if (LoadSong::instance != nullptr) {
        ReplaySession::RecordTouch(lane, false, PressAt(Engine::Input::clockNanoseconds()));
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
