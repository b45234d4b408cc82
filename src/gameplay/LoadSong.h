// The gameplay scene's driver: from the chosen song to its end, with pause, restart and quit.
// Its methods are kept by concern: LoadSong.cpp (the song's lifecycle: setup, start, the frame,
// pause, restart, quit, the end), LoadSongNotes.cpp (notes read from the chart, made and moved),
// LoadSongHits.cpp (hits and misses), LoadSongStats.cpp (statistics stored, the tally),
// LoadSongOpponent.cpp (the opponent singer) and LoadSongReceptors.cpp (receptor animations).
#pragma once

#include "chart/ZibSong.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"
#include "gameplay/BpmChangeEvent.h"
#include "gameplay/LaneJudge.h"
#include "gameplay/LaneList.h"
#include "gameplay/NoteClock.h"
#include "gameplay/PlayRecord.h"
#include "gameplay/PlayScore.h"
#include "gameplay/PressTime.h"
#include "gameplay/Rating.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class Sprite;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class Countdown;
class NoteObject;
class StageSettings;

class LoadSong final : public Engine::Component {
public:
    using Rating = Marrowbeat::Rating;

    static LoadSong *instance;

    // The note clock (named for the stopwatch it replaced): it follows the instrumental.
    NoteClock stopwatch;
    Countdown *countdown = nullptr;
    Engine::AudioSource *inst = nullptr;
    Engine::AudioSource *voices = nullptr;
    std::shared_ptr<Engine::AudioClip> musicClip;
    std::shared_ptr<Engine::AudioClip> vocalClip;
    std::shared_ptr<Engine::AudioClip> startSound;
    std::unique_ptr<ZibSong> _song;

    std::vector<LaneList> player1NotesObjects;
    std::vector<LaneList> player2NotesObjects;
    // Held by handle: a finger let go while the scene is torn down reaches them after
    // the receptors may already be gone.
    std::array<Engine::Handle<Engine::Animator>, 4> player1NotesAnimators{};
    std::array<Engine::Handle<Engine::Animator>, 4> player2NotesAnimators{};
    std::array<Engine::Handle<Engine::Animator>, 4> player1NotesSplashAnimators{};
    NoteObject *lastNote = nullptr;

    float notesOffset = 50.0f;
    float noteDelay = 1.0f;

    // The receptors the notes travel to, by side and lane: [0] the player's, [1] the
    // opponent's; lanes 0 Left, 1 Down, 2 Up, 3 Right.
    std::array<std::array<Engine::Transform *, 4>, 2> laneReceptors{};

    Engine::Template leftArrow;
    Engine::Template downArrow;
    Engine::Template upArrow;
    Engine::Template rightArrow;
    Engine::Template holdNote;
    std::array<std::shared_ptr<Engine::Sprite>, 4> holdNotes{};
    std::array<std::shared_ptr<Engine::Sprite>, 4> holdNoteEnd{};

    bool hasVoicesLoaded = false;
    bool songStarted = false;
    bool exiting = false;
    Engine::Animator *blackFade = nullptr;
    Engine::Template ratingObject;
    Engine::Handle<Engine::GameObject> pauseScreen;
    bool paused = false;
    std::string jsonDir;
    // The file jsonDir was read from, for messages about the chart.
    std::string chartFile;
    Engine::AudioSource *oopsSource = nullptr;
    std::vector<std::shared_ptr<Engine::AudioClip>> noteMissClip;
    std::vector<BpmChangeEvent> bpmChangeEvents;
    std::array<Engine::RoutineHandle, 4> corutines{};
    std::array<Engine::RoutineHandle, 4> corutinesEnemy{};
    std::vector<Engine::Handle<Engine::GameObject>> ControlType;
    Engine::Handle<Engine::GameObject> botMode;

    // Scoring and health of this play; the health bar shows them.
    PlayScore score;

private:
    // The lanes of note objects as the judge sees them, and what a result does on screen
    // and in the speakers (LoadSongHits.cpp).
    class NoteField final : public LaneJudge::Lanes {
    public:
        explicit NoteField(LoadSong &song) : song_(song) {}
        const JudgedNote *Front(int side, int lane) override;
        void Taken(const JudgedNote &note, std::optional<Rating> rating) override;
        void GivenUp(const JudgedNote &note) override;
        void Missed(const JudgedNote &note) override;
        void Receptor(int side, int lane, const char *state) override;
        void Camera(bool lookAtEnemy) override;
        void AfterResult() override;

    private:
        LoadSong &song_;
        // What Front last said of each lane (side 1 lanes 0-3, side 2 lanes 4-7).
        std::array<JudgedNote, 8> front_{};
    };
    NoteField field_{*this};

public:
    // The play's judging over the lanes above: the input handler hands it each frame's lane
    // events, the note field the frame's note clock (StepNotes).
    LaneJudge judge{field_, score, &PlayRecord::current()};

    // Where the rating pop-ups appear (world position; the scene sets it).
    Engine::Transform *ratingAnchor = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    Engine::Routine StartSong();
    void DialogueStuff();
    void StartDialogueAfterCutscene();
    void PauseSong();
    void ContinueSong();
    void RestartSong();
    void QuitSong();
    void SkipLevel();
    // After a song that ended (and its results): the next song of the week, or the menu.
    void MoveOnAfterSong();
    // False when the file could not be written (logged); the song still moves on.
    bool SaveStats(const std::string &songname);

    void GenerateSong();
    // The notes made again from the chart (a practice loop going round): every note object
    // goes and the lanes are filled anew; the tempo changes stay as they are.
    void RefillNotes();
    void CheckSectionEvent();

    // A note's result reported by itself (the judge reports those of the lanes): with a
    // press, the note is judged at the press's own moment; without one at this frame's note
    // clock. `release`: a hold piece taken up to the
    // moment its lane was let go (`press` is that moment). Once the defeat is decided
    // nothing more is judged.
    void NoteHit(NoteObject *note, const PressTime *press = nullptr, bool release = false);
    void NoteMiss(NoteObject *note, const PressTime *press = nullptr);
    void AnimateNote(int player, int type, const std::string &animName);

    // The built-in song the next gameplay scene plays, as (stage, song of its week): story
    // mode's current song, or the freeplay title's; nothing for an unknown title.
    static std::optional<std::pair<int, int>> BuiltInChoice();
    // Called as the gameplay scene starts to build (after it began keeping what it loads):
    // the chosen song's stage images and clips start decoding on worker threads, so that the
    // stage finds them ready a frame later (a mod song's through SongHooks).
    static void LoadAhead();
    // The song chosen in the global state is about to start: from now on what is loaded is
    // kept for it (Texture / AudioClip BeginKeepingShared), and LoadAhead. A menu calls it as
    // its fade to the song begins, so that the stage decodes during the fade.
    static void PrepareStart();
    // What the gameplay scene calls as it builds: PrepareStart, unless a menu's fade has
    // already done it for this start (the stage's files are not read and parsed again).
    static void PrepareStartUnlessPrepared();

    // The stage settings of the stage scene loaded for this song (null until it is up).
    StageSettings *stage() const;

    // Moves the notes that are on screen or due (notes further down the track wait where
    // they are, off screen, until their turn comes), then lets the judge take or give up
    // what is due by this frame's note clock.
    void StepNotes();

    // How far ahead of the stopwatch a note can be and still be on screen, in ms.
    float VisibleAheadMs() const;

    // The scene's half height in world units (the camera's orthographic size).
    float viewHalfHeight = 5.0f;

private:
    // Pausing and continuing: the stopwatch, both tracks and the pause screen together.
    void SetPaused(bool pause);
    // A pause during the count-in holds game time (the count-in's beats) at 0 until the
    // song resumes, restarts or quits.
    void FreezeCountIn(bool freeze);
    bool countInFrozen_ = false;
    int resumedFrame_ = -1;
    Engine::Routine LoadStage();
    void PlaySong();
    Engine::Routine SetupSong();
    Engine::Routine ReturnToMenu();
    Engine::Routine DumbThing(int type);
    Engine::Routine DumbThingSinger(int type);
    void SongEnded();
    // The play cannot run on this chart (a replay of another chart, a practice choice that
    // does not fit it): said as the play session words it.
    void Refuse(const std::string &reason);
    // Fills the lanes from the chart (and the tempo changes when asked); false when a note
    // is broken (the song cannot start, already said).
    bool FillNotes(bool withTempoChanges = true);
    // The song cannot start (music or chart unusable): say so and go back to the menu.
    void CannotStart(const std::string &reason, const std::string &shown);
    void ShowRating(Rating rating);
    // After a result: the health bar shows the score, and a defeat just decided ends the
    // song (the game-over scene loads at the end of the frame).
    void AfterResult();
    bool defeatHandled_ = false;
    std::string Tally() const;
    void ApplyOpponent();
    void DestroyAllNotes();
    void ResetLanes();
    NoteObject *MakeNote(const PendingNote &p);
    float viewBottom_ = -1.0e30f;
    void RemoveFromLane(NoteObject *note);
    void PlayOnReceptor(Engine::Animator *animator, const std::string &animName);

    Engine::Handle<StageSettings> stage_;
    // False for a mod song (its clips and charts come from its mod).
    bool builtInSong_ = true;
    int sectionSubscription_ = -1;
    std::vector<NoteObject *> stepScratch_;
};

} // namespace Marrowbeat
