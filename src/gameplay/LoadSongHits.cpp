// The gameplay driver's hits and misses: judged, scored, shown and sung.
#include "gameplay/LoadSong.h"

#include "characters/BfAnimations.h"
#include "characters/opponentAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "gameplay/Judgement.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/NoteObject.h"
#include "gameplay/PlayRecord.h"
#include "gameplay/PlaySession.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"
#include "hud/RateObject.h"
#include "stages/StageSettings.h"

#include <optional>
#include <random>

namespace Marrowbeat {

namespace {
const char *const kSingStates[4] = {"Sing Left", "Sing Down", "Sing Up", "Sing Right"};
const char *const kMissStates[4] = {"Sing Left Miss", "Sing Down Miss", "Sing Up Miss",
                                    "Sing Right Miss"};

std::mt19937 &MissRandom() {
    static std::mt19937 rng(20261222u);
    return rng;
}
} // namespace

void LoadSong::RemoveFromLane(NoteObject *note) {
    if (note->type < 0 || note->type > 3) {
        return;
    }
    std::vector<LaneList> &lists = note->mustHit ? player1NotesObjects : player2NotesObjects;
    if (lists.size() < 4) {
        return;
    }
    lists[static_cast<std::size_t>(note->type)].Remove(note);
}

void LoadSong::NoteHit(NoteObject *note, const PressTime *press, bool release) {
    if (note == nullptr || note->judged || note->gameObject().isDestroying() || score.defeated()) {
        return;
    }
    if (hasVoicesLoaded && voices != nullptr) {
        voices->mute = false;
    }
    const auto lane = static_cast<std::size_t>(note->type & 3);
    StageSettings *st = stage();
    if (st != nullptr) {
        if (note->mustHit) {
            if (BfAnimations *bf = st->boyfriendAnimation.get()) {
                bf->BoyfriendPlayAnimation(kSingStates[lane]);
            }
        } else if (opponentAnimations *enemy = st->enemyAnimation.get()) {
            enemy->PlayAnimation(kSingStates[lane]);
        }
    }
    const std::int64_t e = press != nullptr ? press->noteMs : stopwatch.ElapsedMilliseconds();
    const Rating rating =
        Judgement::Rate(note->strumTime, e, Player::inputOffset, Player::safeZoneOffset);
    if (!note->susNote) {
        if (note->mustHit) {
            PlayRecord::current().AddHit(
                static_cast<float>(e), Judgement::ErrorMs(note->strumTime, e, Player::inputOffset),
                rating, note->type);
        }
        if (note->mustHit) {
            ShowRating(rating);
            score.Hit(rating);
            if (rating == Rating::Sick) {
                if (Engine::Animator *splash = player1NotesSplashAnimators[lane].get()) {
                    splash->SetBool("Hit", !splash->GetBool("Hit"));
                }
            }
        }
    }
    if (JudgementLog::isOpen()) {
        // A hold piece is not rated; one taken up to a release says so.
        JudgementLog::Hit(*note, e, note->susNote ? std::nullopt : std::optional<Rating>(rating),
                          Tally(), press, release);
    }
    note->judged = true;
    RemoveFromLane(note);
    Engine::Destroy(note->gameObject());
    AfterResult();
}

void LoadSong::AfterResult() {
    if (HealthBar *hb = HealthBar::instance) {
        hb->Show(score);
    }
    if (score.defeated() && !defeatHandled_) {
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
        r->SetSprite(static_cast<int>(rating));
    }
}

void LoadSong::NoteMiss(NoteObject *note, const PressTime *press) {
    if (note == nullptr || score.defeated()) {
        return;
    }
    if (hasVoicesLoaded && voices != nullptr) {
        voices->mute = true;
    }
    if (oopsSource != nullptr && !noteMissClip.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, noteMissClip.size() - 1);
        oopsSource->clip = noteMissClip[pick(MissRandom())];
        oopsSource->Play();
    }
    if (note->mustHit) {
        StageSettings *st = stage();
        if (st != nullptr) {
            if (BfAnimations *bf = st->boyfriendAnimation.get()) {
                bf->BoyfriendPlayAnimation(kMissStates[note->type & 3]);
            }
        }
        ShowRating(Rating::Shit);
    }
    score.Miss(note->mustHit);
    {
        // A miss that leaves the note pending came from a press that found nothing to hit.
        const std::int64_t e = press != nullptr ? press->noteMs : stopwatch.ElapsedMilliseconds();
        const bool stray =
            note->dummyNote || press != nullptr ||
            !Judgement::IsLost(note->strumTime, e, Player::inputOffset, Player::maxHitRoom);
        PlayRecord::current().AddMiss(static_cast<float>(e), note->type, stray);
        if (JudgementLog::isOpen()) {
            JudgementLog::Miss(*note, e, Tally(), press);
        }
    }
    AfterResult();
}

} // namespace Marrowbeat
