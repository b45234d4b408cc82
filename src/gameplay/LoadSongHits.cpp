// The gameplay driver's hits and misses: judged, scored, shown and sung.
#include "gameplay/LoadSong.h"

#include "characters/BfAnimations.h"
#include "characters/GfBop.h"
#include "characters/opponentAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "gameplay/Judgement.h"
#include "gameplay/NoteObject.h"
#include "gameplay/PlaySession.h"
#include "hud/CameraController.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"
#include "hud/RateObject.h"
#include "stages/StageSettings.h"

#include <optional>
#include <random>

namespace Marrowbeat {

namespace {
// Both tables are indexed by lane in the order left, down, up, right, and the callers mask the
// lane with & 3 to stay within the four entries. Lane 2 gives "Sing Up" on a hit and "Sing Up
// Miss" on a miss.
const char *const kSingStates[4] = {"Sing Left", "Sing Down", "Sing Up", "Sing Right"};
const char *const kMissStates[4] = {"Sing Left Miss", "Sing Down Miss", "Sing Up Miss",
                                    "Sing Right Miss"};

// The seed is fixed, so each run of the program draws the same sequence. The generator is made on
// the first call and keeps its state from then on, across songs too.
std::mt19937 &MissRandom() {
    static std::mt19937 rng(20261222u);
    return rng;
}
} // namespace

void LoadSong::RemoveFromLane(NoteObject *note) {
    // A type outside 0 to 3 belongs to no lane; leaving here also keeps the index below in range.
    if (note->type < 0 || note->type > 3) {
        return;
    }
    std::vector<LaneList> &lists = note->mustHit ? player1NotesObjects : player2NotesObjects;
    if (lists.size() < 4) {
        return;
    }
    lists[static_cast<std::size_t>(note->type)].Remove(note);
}

namespace {
// Copies what the judge needs and keeps the note's address in tag, which Taken and GivenUp cast
// back to reach the scene object.
JudgedNote Judged(NoteObject &note) {
    JudgedNote n;
    n.strumTime = note.strumTime;
    n.mustHit = note.mustHit;
    n.lane = note.type;
    n.susNote = note.susNote;
    n.placeholder = note.dummyNote;
    n.tag = &note;
    return n;
}
} // namespace

void LoadSong::NoteHit(NoteObject *note, const PressTime *press, bool release) {
    // Taken and GivenUp set judged before they destroy the note, so a second hit on the same note
    // stops here and is not scored twice.
    if (note == nullptr || note->judged || note->gameObject().isDestroying()) {
        return;
    }
    judge.rules = Player::JudgingRules();
    // A press counts at the moment it was made, not when the frame handles it: one stamped 1000 ms
    // and handled at 1012 ms is judged at 1000. Without a press the note clock's present time is
    // used.
    const std::int64_t e = press != nullptr ? press->noteMs : stopwatch.ElapsedMilliseconds();
    judge.Hit(Judged(*note), e, press, release);
}

void LoadSong::NoteMiss(NoteObject *note, const PressTime *press) {
    if (note == nullptr) {
        return;
    }
    judge.rules = Player::JudgingRules();
    const std::int64_t e = press != nullptr ? press->noteMs : stopwatch.ElapsedMilliseconds();
    // A miss that leaves the note pending came from a press that found nothing to hit.
    const bool lost =
        !note->dummyNote && press == nullptr &&
        Judgement::IsLost(note->strumTime, e, Player::inputOffset, Player::maxHitRoom);
    judge.Miss(Judged(*note), e, press, lost);
}

// Side 1 reads the mustHit lanes, other values the opponent's. The result points into front_,
// which has one slot per side and lane (side 2, lane 3 is slot 7), so the next call for the same
// pair overwrites it.
const JudgedNote *LoadSong::NoteField::Front(int side, int lane) {
    std::vector<LaneList> &lists =
        side == 1 ? song_.player1NotesObjects : song_.player2NotesObjects;
    const auto l = static_cast<std::size_t>(lane);
    // A negative lane becomes a huge unsigned value in the cast, so this one test refuses it as
    // well.
    if (l >= lists.size() || lists[l].empty()) {
        return nullptr;
    }
    NoteObject *note = lists[l].front();
    if (note == nullptr) {
        return nullptr;
    }
    JudgedNote &seen = front_[static_cast<std::size_t>(side - 1) * 4 + (l & 3)];
    seen = Judged(*note);
    return &seen;
}

void LoadSong::NoteField::Taken(const JudgedNote &taken, std::optional<Rating> rating) {
    // Undoes the mute that Missed puts on the vocals; a note taken on either side brings them
    // back.
    if (song_.hasVoicesLoaded && song_.voices != nullptr) {
        song_.voices->mute = false;
    }
    const auto lane = static_cast<std::size_t>(taken.lane & 3);
    if (StageSettings *st = song_.stage()) {
        if (taken.mustHit) {
            if (BfAnimations *bf = st->boyfriendAnimation.get()) {
                bf->BoyfriendPlayAnimation(kSingStates[lane]);
            }
        } else if (opponentAnimations *enemy = st->enemyAnimation.get()) {
            enemy->PlayAnimation(kSingStates[lane]);
        }
    }
    if (taken.mustHit && rating) {
        song_.ShowRating(*rating);
        if (*rating == Rating::Sick) {
            if (Engine::Animator *splash = song_.player1NotesSplashAnimators[lane].get()) {
                // The flag is flipped rather than set, so two Sick hits in a row in one lane still
                // each change the parameter.
                splash->SetBool("Hit", !splash->GetBool("Hit"));
            }
        }
    }
    // The note leaves its lane before it is destroyed, so Front and the per-frame stepping no
    // longer find it there.
    if (auto *note = static_cast<NoteObject *>(taken.tag)) {
        note->judged = true;
        song_.RemoveFromLane(note);
        Engine::Destroy(note->gameObject());
    }
}

// Takes a note off the field for good without a hit. The sound, the miss pose and the rating
// belong to Missed, which leaves the note itself alone.
void LoadSong::NoteField::GivenUp(const JudgedNote &lost) {
    auto *note = static_cast<NoteObject *>(lost.tag);
    if (note == nullptr) {
        return;
    }
    note->judged = true;
    song_.RemoveFromLane(note);
    if (lost.mustHit) {
        if (StageSettings *st = song_.stage()) {
            if (GfBop *gf = st->gfAnimation.get()) {
                if (gf->gfAnimator != nullptr) {
                    gf->gfAnimator->Play("Gf-Cry");
                }
            }
        }
    }
    Engine::Destroy(note->gameObject());
}

void LoadSong::NoteField::Missed(const JudgedNote &missed) {
    if (song_.hasVoicesLoaded && song_.voices != nullptr) {
        song_.voices->mute = true;
    }
    if (song_.oopsSource != nullptr && !song_.noteMissClip.empty()) {
        // Both bounds are included, so three clips give 0, 1 or 2. The emptiness test above is
        // needed because size() - 1 would wrap around for an empty list.
        std::uniform_int_distribution<std::size_t> pick(0, song_.noteMissClip.size() - 1);
        song_.oopsSource->clip = song_.noteMissClip[pick(MissRandom())];
        song_.oopsSource->Play();
    }
    if (missed.mustHit) {
        if (StageSettings *st = song_.stage()) {
            if (BfAnimations *bf = st->boyfriendAnimation.get()) {
                bf->BoyfriendPlayAnimation(kMissStates[missed.lane & 3]);
            }
        }
        song_.ShowRating(Rating::Shit);
    }
}

void LoadSong::NoteField::Receptor(int side, int lane, const char *state) {
    song_.AnimateNote(side, lane, state);
}

void LoadSong::NoteField::Camera(bool lookAtEnemy) {
    if (CameraController *cam = CameraController::instance) {
        cam->Transition(lookAtEnemy);
    }
}

void LoadSong::NoteField::AfterResult() {
    song_.AfterResult();
}

void LoadSong::AfterResult() {
    if (HealthBar *hb = HealthBar::instance) {
        hb->Show(score);
    }
    if (score.defeated() && !defeatHandled_) {
        // Later results may still find the score defeated; the flag keeps them from reporting
        // "failed" to the session again.
        defeatHandled_ = true;
        PlaySession::current().SongEnded("failed");
        // One request is enough: the load happens at the end of this frame.
        Engine::SceneManager::LoadScene(2);
    }
}

void LoadSong::ShowRating(Rating rating) {
    if (!ratingObject) {
        return;
    }
    Engine::GameObject &pop = ratingAnchor != nullptr
                                  ? Engine::Instantiate(ratingObject, ratingAnchor->position())
                                  : Engine::Instantiate(ratingObject);
    if (RateObject *r = pop.GetComponent<RateObject>()) {
        // The enum's integer value picks the sprite, so reordering Rating changes which picture is
        // asked for.
        r->SetSprite(static_cast<int>(rating));
    }
}

} // namespace Marrowbeat
