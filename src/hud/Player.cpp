/*
 * Turns key and touch events into timed lane events and hands them to the song's judge. Touch
 * presses queue up in LaneButtonEvent as they arrive; HandleInput takes the queue, adds the keys,
 * passes the list to the play session and then to the judge, and last points the lane slots at the
 * next notes. The key bindings, play modes and offsets are static, so they are shared by all
 * players and outlive each one.
 */
#include "hud/Player.h"

#include "core/GlobalDataRudiv.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "gameplay/Judgement.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "gameplay/PlaySession.h"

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
// About 166.7 until SetUp replaces it with the value for safeFrames.
float Player::safeZoneOffset = 10.0f / 60.0f * 1000.0f;
Player *Player::instance = nullptr;
float Player::inputOffset = 0.0f;
float Player::visualOffset = 0.0f;

void Player::Awake() {
    instance = this;
}

void Player::Start() {
    SetUp();
}

// Runs its body once per player, from Start or from HandleInput, whichever comes first, so judging
// does not begin with the default limits.
void Player::SetUp() {
    if (setUp_) {
        return;
    }
    setUp_ = true;
    instance = this;
    // Fixed for the time scale at this moment; a later change of scale does not recompute it,
    // though JudgingRules does pass the current scale on.
    maxHitRoom = Judgement::MaxHitRoom(Engine::Time::timeScale);
    safeZoneOffset = Judgement::SafeZoneOffset(safeFrames);
    // The player's own offsets (options, calibration), or those a replay was played with.
    PlaySession::current().Offsets(inputOffset, visualOffset);
}

void Player::OnDestroy() {
    // A newer player may already have taken over the pointer, and then it must stay.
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
    // An object already being destroyed still resolves here, so it is checked for and replaced
    // too.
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

// Points each lane slot of one side at the front note of its list, or at a placeholder when there
// is none. The song must exist: it is used without a check, which HandleInput has made beforehand.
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
        // The song may hold fewer than four lane lists; a lane without one counts as empty.
        if (l < lists.size() && !lists[l].empty()) {
            slot = Engine::Handle<NoteObject>(lists[l].front());
            continue;
        }
        NoteObject *current = slot.get();
        // A live dummy note is kept; a slot still on a real note whose list has since emptied
        // moves to the placeholder.
        if (current == nullptr || !current->dummyNote || current->gameObject().isDestroying()) {
            slot = Engine::Handle<NoteObject>(Placeholder(side, lane));
        }
    }
}

// Pairs the event's own engine time with the matching song time, so a press is placed when it
// happened and not when the frame got to it. Needs a live song, as Refresh does.
PressTime Player::PressAt(std::int64_t engineNs) const {
    LoadSong *song = LoadSong::instance;
    return PressTime{song->stopwatch.MillisecondsAtNanoseconds(engineNs), engineNs};
}

void Player::LiveEvents(const std::vector<LaneEvent> &touches, std::vector<LaneEvent> &out) {
    out.clear();
    // The lane buttons' presses came with the pointer events, before the keys.
    out.insert(out.end(), touches.begin(), touches.end());
    for (const Engine::KeyEvent &e : Engine::Input::GetKeyEvents()) {
        for (int bank = 1; bank <= 2; ++bank) {
            for (int lane = 0; lane < 4; ++lane) {
                // No early exit on a match: a key bound to two lanes, or in both banks, gives one
                // event for each binding.
                if (e.code == KeyOf(bank, lane)) {
                    out.push_back(LaneEvent{bank == 1 ? LaneEvent::Source::Keys
                                                      : LaneEvent::Source::SecondKeys,
                                            lane, e.down, PressAt(e.timeNs)});
                }
            }
        }
    }
}

LaneJudge::Rules Player::JudgingRules() {
    LaneJudge::Rules r;
    r.audioOffset = inputOffset;
    r.visualOffset = visualOffset;
    r.timeScale = Engine::Time::timeScale;
    r.maxHitRoom = maxHitRoom;
    r.safeZoneOffset = safeZoneOffset;
    r.ghostTapping = GlobalDataRudiv::ghostTapping;
    r.demoMode = demoMode;
    r.twoPlayers = twoPlayers;
    r.playAsEnemy = playAsEnemy;
    return r;
}

void Player::HandleInput() {
    LoadSong *song = LoadSong::instance;
    std::vector<LaneEvent> touches;
    // Emptied before the early returns below, so touches made while nothing is judged do not pile
    // up and land in a later frame.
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
        // Without live input the keys and the touches taken above are dropped, and the session is
        // handed an empty list.
        frameEvents_.clear();
    }
    // Read once, so the session and the judge work with the same frame time.
    const std::int64_t frameMs = song->stopwatch.ElapsedMilliseconds();
    session.LaneEvents(frameMs, song->paused, frameEvents_);
    LaneJudge &judge = song->judge;
    // Copied afresh each frame before any judging, so a changed option or time scale counts from
    // the next frame on.
    judge.rules = JudgingRules();
    if (song->paused) {
        // The pause list is moved with the same arrow keys the lanes use: while the song
        // stands still nothing is judged, only what is held changes.
        judge.HoldOnly(frameEvents_);
        return;
    }
    judge.JudgeFrame(frameMs, frameEvents_);
    // Follows the judging, so the slots match the note lists as this frame leaves them.
    if (!playAsEnemy) {
        Refresh(1);
    }
    if (twoPlayers || playAsEnemy) {
        Refresh(2);
    }
}

int Player::KeyOf(int bank, int lane) {
    const std::array<int, 4> primary = {leftArrowKey, downArrowKey, upArrowKey, rightArrowKey};
    const std::array<int, 4> secondary = {secLeftArrowKey, secDownArrowKey, secUpArrowKey,
                                          secRightArrowKey};
    // Bank 1 is the primary set and any other value means the secondary one. The mask keeps the
    // index within 0 to 3, so lane 5 reads as lane 1.
    return (bank == 1 ? primary : secondary)[static_cast<std::size_t>(lane & 3)];
}

// Only queues the event, with its time fixed now; it is judged when HandleInput next runs. Without
// a song there is no song time to give it, so it is dropped.
void Player::LaneButtonEvent(int lane, bool down, std::int64_t engineNs) {
    LoadSong *song = LoadSong::instance;
    if (song == nullptr) {
        return;
    }
    touches_.push_back(LaneEvent{LaneEvent::Source::Touch, lane & 3, down, PressAt(engineNs)});
}

// These four queue a press alone, stamped with the current clock; a release has to come through
// LaneButtonEvent.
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
