#include "hud/Player.h"

#include "core/GlobalDataRudiv.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "gameplay/Judgement.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "gameplay/PlaySession.h"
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
    // The player's own offsets (options, calibration), or those a replay was played with.
    PlaySession::current().Offsets(inputOffset, visualOffset);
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
    // A press that finds it is a press of this lane.
    n.type = lane;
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
    song->NoteHit(note, until, until != nullptr);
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

void Player::LiveEvents(const std::vector<LaneEvent> &touches, std::vector<LaneEvent> &out) {
    out.clear();
    // The lane buttons' presses came with the pointer events, before the keys.
    out.insert(out.end(), touches.begin(), touches.end());
    for (const Engine::KeyEvent &e : Engine::Input::GetKeyEvents()) {
        for (int bank = 1; bank <= 2; ++bank) {
            for (int lane = 0; lane < 4; ++lane) {
                if (e.code == KeyOf(bank, lane)) {
                    out.push_back(LaneEvent{bank == 1 ? LaneEvent::Source::Keys
                                                      : LaneEvent::Source::SecondKeys,
                                            lane, e.down, PressAt(e.timeNs)});
                }
            }
        }
    }
}

int Player::SideOf(LaneEvent::Source source) const {
    if (source == LaneEvent::Source::SecondKeys) {
        return twoPlayers || playAsEnemy ? 2 : 1;
    }
    return playAsEnemy ? 2 : 1;
}

void Player::LanePasses(int bank, int side, bool withTouches, bool cameraOnLeft, bool ghostApplies,
                        bool moveCamera, const std::vector<LaneEvent> &events) {
    LoadSong *song = LoadSong::instance;
    const auto source = bank == 1 ? LaneEvent::Source::Keys : LaneEvent::Source::SecondKeys;
    std::array<LaneFrame, 4> frames{};
    for (const LaneEvent &e : events) {
        if (e.source != source || e.whilePaused) {
            continue;
        }
        LaneFrame &f = frames[static_cast<std::size_t>(e.lane & 3)];
        if (e.down) {
            if (!f.down) {
                // Judged at the moment the lane went down, however late the frame reads it.
                f.press = e.at;
            }
            f.down = true;
        } else {
            f.up = true;
            f.release = e.at;
        }
        held_[static_cast<std::size_t>(e.channel())] = e.down;
    }
    for (int lane = 0; lane < 4; ++lane) {
        frames[static_cast<std::size_t>(lane)].heldAtEnd =
            held_[static_cast<std::size_t>((bank - 1) * 4 + lane)] ||
            (withTouches && held_[static_cast<std::size_t>(8 + lane)]);
    }
    // Held: every lane first, then the presses, then the releases, in lane order.
    for (int lane = 0; lane < 4; ++lane) {
        const LaneFrame &f = frames[static_cast<std::size_t>(lane)];
        // Down at some moment of this frame: still down, pressed, or let go during it.
        const bool held = f.heldAtEnd || f.down || f.up;
        std::optional<PressTime> until;
        if (!f.heldAtEnd && f.up) {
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

void Player::JudgeFrame(const std::vector<LaneEvent> &events) {
    LoadSong *song = LoadSong::instance;
    for (const LaneEvent &e : events) {
        if (e.whilePaused) {
            held_[static_cast<std::size_t>(e.channel())] = e.down;
        }
    }
    for (const LaneEvent &e : events) {
        if (e.source != LaneEvent::Source::Touch || e.whilePaused) {
            continue;
        }
        if (e.down) {
            TouchPress(e.lane, e.at);
        } else {
            song->AnimateNote(SideOf(e.source), e.lane, "Normal");
        }
        held_[static_cast<std::size_t>(e.channel())] = e.down;
    }
    if (!playAsEnemy) {
        Refresh(1);
    }
    if (twoPlayers || playAsEnemy) {
        Refresh(2);
    }
    if (!playAsEnemy) {
        LanePasses(1, 1, true, false, true, true, events);
    }
    if (twoPlayers || playAsEnemy) {
        LanePasses(2, 2, true, false, false, false, events);
    } else {
        // The secondary keys as a second binding of player 1's lanes (no lane buttons; a
        // hold piece taken on the Left lane turns the camera).
        LanePasses(2, 1, false, true, true, true, events);
    }
}

void Player::HoldOnly(const std::vector<LaneEvent> &events) {
    LoadSong *song = LoadSong::instance;
    for (const LaneEvent &e : events) {
        held_[static_cast<std::size_t>(e.channel())] = e.down;
        if (!e.down && !(playAsEnemy && e.source == LaneEvent::Source::Keys)) {
            song->AnimateNote(SideOf(e.source), e.lane, "Normal");
        }
    }
}

void Player::HandleInput() {
    LoadSong *song = LoadSong::instance;
    std::vector<LaneEvent> touches;
    touches.swap(touches_);
    // Once the song has ended (or is being left, or lost) nothing more is judged: a key
    // pressed on the results screen is no miss of the song.
    if (song == nullptr || !song->songStarted || song->exiting || demoMode ||
        song->score.defeated()) {
        return;
    }
    SetUp();
    PlaySession &session = PlaySession::current();
    if (session.TakesLiveInput()) {
        LiveEvents(touches, frameEvents_);
    } else {
        frameEvents_.clear();
    }
    session.LaneEvents(song->stopwatch.ElapsedMilliseconds(), song->paused, frameEvents_);
    if (song->paused) {
        // The pause list is moved with the same arrow keys the lanes use: while the song
        // stands still nothing is judged, only what is held changes.
        HoldOnly(frameEvents_);
        return;
    }
    JudgeFrame(frameEvents_);
}

int Player::KeyOf(int bank, int lane) {
    const std::array<int, 4> primary = {leftArrowKey, downArrowKey, upArrowKey, rightArrowKey};
    const std::array<int, 4> secondary = {secLeftArrowKey, secDownArrowKey, secUpArrowKey,
                                          secRightArrowKey};
    return (bank == 1 ? primary : secondary)[static_cast<std::size_t>(lane & 3)];
}

void Player::LaneButtonEvent(int lane, bool down, std::int64_t engineNs) {
    LoadSong *song = LoadSong::instance;
    if (song == nullptr) {
        return;
    }
    touches_.push_back(LaneEvent{LaneEvent::Source::Touch, lane & 3, down, PressAt(engineNs)});
}

void Player::TouchPress(int lane, const PressTime &at) {
    LoadSong *song = LoadSong::instance;
    const int side = playAsEnemy ? 2 : 1;
    // The lane's first note now, not the one of the last frame (which may have been taken
    // or given up since).
    Refresh(side);
    NoteObject *note = LaneNote(side, lane);
    if (note == nullptr) {
        return;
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
}

void Player::leftHasClicked() {
    LaneButtonEvent(0, true, Engine::Input::clockNanoseconds());
}
void Player::downHasClicked() {
    LaneButtonEvent(1, true, Engine::Input::clockNanoseconds());
}
void Player::upHasClicked() {
    LaneButtonEvent(2, true, Engine::Input::clockNanoseconds());
}
void Player::rightHasClicked() {
    LaneButtonEvent(3, true, Engine::Input::clockNanoseconds());
}

} // namespace Marrowbeat
