// The gameplay driver's song lifecycle: setup, count-in and start, the frame, pause,
// restart, quit and the song's end.
#include "gameplay/LoadSong.h"

#include "ads/IronSourceDemoScript.h"
#include "characters/gfCaracter.h"
#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "gameplay/BuiltInSongTable.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/PlayRecord.h"
#include "gameplay/PlaySession.h"
#include "gameplay/SongHooks.h"
#include "gameplay/SongNotice.h"
#include "hud/Countdown.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"
#include "hud/ResultsScreen.h"
#include "stages/StageSceneBuilder.h"
#include "stages/StageSettings.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

namespace Marrowbeat {

LoadSong *LoadSong::instance = nullptr;

void LoadSong::Awake() {
    instance = this;
    ResetLanes();
}

void LoadSong::OnEnable() {
    sectionSubscription_ = Songdata::OnChangeSection.AddListener([this] { CheckSectionEvent(); });
}

void LoadSong::OnDisable() {
    Songdata::OnChangeSection.RemoveListener(sectionSubscription_);
    sectionSubscription_ = -1;
}

void LoadSong::OnDestroy() {
    FreezeCountIn(false);
    if (instance == this) {
        instance = nullptr;
    }
}

void LoadSong::Start() {
    instance = this;
    PlayRecord::current().Clear();
    score = PlayScore(PlaySession::current().DefeatEndsSong());
    defeatHandled_ = false;
    const int controlType = Engine::SettingsStore::GetInt("controlType", 0);
    for (std::size_t i = 0; i < ControlType.size(); ++i) {
        Engine::GameObject *layout = ControlType[i].get();
        if (layout == nullptr) {
            continue;
        }
        if (static_cast<int>(i) != controlType || Player::demoMode) {
            Engine::Destroy(*layout);
        } else {
            layout->SetActive(true);
        }
    }
    if (Engine::GameObject *bot = botMode.get()) {
        bot->SetActive(Player::demoMode);
    }
    Songdata::songPosition = 0.0f;
    songStarted = false;

    const SongHooks &hooks = SongHooks::installed();
    builtInSong_ = !hooks.beginModSong || !hooks.beginModSong();
    if (builtInSong_) {
        if (const auto choice = BuiltInChoice()) {
            GlobalDataRudiv::selectedStage = choice->first;
            GlobalDataRudiv::currentWeekSong = choice->second;
        }
        if (!GlobalDataRudiv::isStoryMode) {
            Engine::Log::Info("freplay song  " + GlobalDataRudiv::songNameToLoad);
        }
    }
    StartRoutine(LoadStage());
}

std::optional<std::pair<int, int>> LoadSong::BuiltInChoice() {
    if (GlobalDataRudiv::isStoryMode) {
        return std::pair{GlobalDataRudiv::selectedStage,
                         Engine::SettingsStore::GetInt(
                             "liveMod" + std::to_string(GlobalDataRudiv::selectedStage), 0)};
    }
    if (const auto entry = BuiltInSongTable::Find(GlobalDataRudiv::songNameToLoad)) {
        return std::pair{entry->week, entry->index};
    }
    return std::nullopt;
}

void LoadSong::LoadAhead() {
    if (const SongHooks &hooks = SongHooks::installed();
        hooks.loadAheadModSong && hooks.loadAheadModSong()) {
        return; // a mod song: its mod decodes ahead what it needs
    }
    const auto choice = BuiltInChoice();
    if (!choice || choice->first < 0 ||
        choice->first >= static_cast<int>(GlobalDataRudiv::stages.size())) {
        return;
    }
    StageSceneBuilder::LoadAhead(GlobalDataRudiv::stages[static_cast<std::size_t>(choice->first)],
                                 choice->second);
}

namespace {
// Set by a menu's PrepareStart, taken by the gameplay scene's build that follows its fade.
bool startPrepared = false;
} // namespace

void LoadSong::PrepareStart() {
    // What the last song loaded stays until this one has loaded: a retry or the next song on
    // the same stage decodes none of it again.
    Engine::Texture::BeginKeepingShared();
    Engine::AudioClip::BeginKeepingShared();
    LoadAhead();
    startPrepared = true;
}

void LoadSong::PrepareStartUnlessPrepared() {
    if (!startPrepared) {
        PrepareStart();
    }
    startPrepared = false;
}

StageSettings *LoadSong::stage() const {
    return stage_.get();
}

Engine::Routine LoadSong::LoadStage() {
    const int stageIndex = GlobalDataRudiv::selectedStage;
    if (stageIndex < 0 || stageIndex >= static_cast<int>(GlobalDataRudiv::stages.size())) {
        Engine::Log::Error("No stage scene with index " + std::to_string(stageIndex));
        co_return;
    }
    const std::string sceneName = GlobalDataRudiv::stages[static_cast<std::size_t>(stageIndex)];
    StageSettings::instance = nullptr;
    // A built-in song's clips are named by its stage: they start decoding with its images.
    // A mod song's come from its mod once the stage is up.
    StageSettings::songToLoadFirst = builtInSong_ ? GlobalDataRudiv::currentWeekSong : -1;
    Engine::SceneManager::LoadScene(sceneName, Engine::LoadSceneMode::Additive);
    if (!GlobalDataRudiv::overrideStage) {
        Engine::Log::Info("this selscted stage:  " + std::to_string(stageIndex));
    }
    co_await Engine::NextFrame{};
    // Held by handle: the stage's static instance is not cleared when its scene goes.
    stage_ = Engine::Handle<StageSettings>(StageSettings::instance);
    if (StageSettings *s = stage(); s != nullptr && voices != nullptr) {
        if (gfCaracter *poses = s->gfPoses.get(); poses != nullptr && !poses->voiceClip) {
            poses->voiceClip = Engine::Handle<Engine::AudioSource>(voices);
        }
    }
    const SongHooks &hooks = SongHooks::installed();
    if (StageSettings *s = stage(); s != nullptr && hooks.applyModSong && !hooks.applyModSong(*s)) {
        QuitSong();
        co_return;
    }
    if (StageSettings *s = stage(); s != nullptr && hooks.applyPlaytest) {
        hooks.applyPlaytest(*s);
    }
    PlaySong();
}

void LoadSong::PlaySong() {
    StageSettings *s = stage();
    if (s == nullptr) {
        Engine::Log::Error(
            "The stage scene \"" +
            GlobalDataRudiv::stages[static_cast<std::size_t>(GlobalDataRudiv::selectedStage)] +
            "\" has no stage settings; the song cannot start.");
        return;
    }
    const int difficulty = static_cast<int>(GlobalDataRudiv::selectedDifficulty);
    const int song = GlobalDataRudiv::currentWeekSong;
    const std::vector<std::string> &charts =
        difficulty == 0 ? s->easy : (difficulty == 1 ? s->normal : s->hard);
    if (song < 0 || song >= static_cast<int>(charts.size())) {
        Engine::Log::Error("The stage has no chart for song " + std::to_string(song) +
                           " at this difficulty; the song cannot start.");
        return;
    }
    jsonDir = charts[static_cast<std::size_t>(song)];
    chartFile = s->ChartFile(difficulty, song);
    if (chartFile.empty()) {
        chartFile = "<chart>";
    }
    StartRoutine(SetupSong());
}

namespace {
bool Settled(const std::shared_ptr<Engine::AudioClip> &clip) {
    if (!clip) {
        return true;
    }
    const auto st = clip->loadState();
    return st == Engine::AudioDataLoadState::Loaded || st == Engine::AudioDataLoadState::Failed;
}
} // namespace

Engine::Routine LoadSong::SetupSong() {
    const int song = GlobalDataRudiv::currentWeekSong;
    StageSettings *s = stage();
    if (s == nullptr) {
        co_return;
    }
    musicClip = s->Inst(song);
    if (!musicClip) {
        Engine::Log::Error("The stage has no instrumental for song " + std::to_string(song) +
                           "; the song cannot start.");
        co_return;
    }
    vocalClip = s->Voices(song);
    hasVoicesLoaded = true;
    // The clips decode on the loader threads and the count-in must not start before both
    // can play. Headless runs wait on the spot, so that the song starts on the same frame
    // every run and scripted input lands where it was meant to.
    if (Engine::Application::isHeadless()) {
        musicClip->WaitUntilLoaded();
        if (vocalClip) {
            vocalClip->WaitUntilLoaded();
        }
    } else {
        co_await Engine::WaitUntil{[this] { return Settled(musicClip) && Settled(vocalClip); }};
    }
    // Music that cannot be decoded would "end" the song on its first frame and write empty
    // statistics over the stored ones: such a song does not start.
    if (musicClip->loadState() == Engine::AudioDataLoadState::Failed) {
        CannotStart("its instrumental " + musicClip->name() + " could not be loaded",
                    "Its music could not be loaded.");
        co_return;
    }
    // Everything this song needs is loaded: what only the last song used can go.
    Engine::Texture::ReleasePreviouslyKept();
    Engine::AudioClip::ReleasePreviouslyKept();
    if (vocalClip && vocalClip->loadState() == Engine::AudioDataLoadState::Failed) {
        Engine::Log::Warning("The voices " + vocalClip->name() +
                             " could not be loaded; the song plays without them.");
        hasVoicesLoaded = false;
    }
    try {
        GenerateSong();
    } catch (const std::exception &e) {
        CannotStart(std::string("bad chart: ") + e.what(),
                    "Its chart is broken:\n" + std::string(e.what()));
    }
}

void LoadSong::Refuse(const std::string &reason) {
    const PlaySession::Refusal words = PlaySession::current().RefusalWords();
    if (!words.commandLineFlag.empty()) {
        // Asked for on the command line (marrowbeat --replay FILE): the refusal is the
        // program's answer.
        std::fprintf(stderr, "marrowbeat: %s: %s\n", words.commandLineFlag.c_str(), reason.c_str());
        std::string logWords = words.logWords;
        if (!logWords.empty()) {
            logWords[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(logWords[0])));
        }
        Engine::Log::Error(logWords + ": " + reason);
        Engine::Application::Quit(2);
        return;
    }
    CannotStart(words.logWords + ": " + reason, words.heading + "\n" + reason);
}

void LoadSong::CannotStart(const std::string &reason, const std::string &shown) {
    exiting = true;
    const std::string song = GlobalDataRudiv::isStoryMode ? HealthBar::CurrentSongName()
                                                          : GlobalDataRudiv::songNameToLoad;
    SongNotice::Refuse(song, reason, shown);
}

Engine::Routine LoadSong::StartSong() {
    if (countdown != nullptr) {
        countdown->CountdownStart();
    }
    co_await Engine::WaitForSeconds{5.0 * static_cast<double>(Songdata::crotchet)};
    stopwatch = NoteClock{};
    stopwatch.Start();
    if (inst != nullptr) {
        inst->clip = musicClip;
    }
    if (hasVoicesLoaded && voices != nullptr) {
        voices->clip = vocalClip;
    }
    PlaySession::current().BeforeMusicStarts(*this);
    if (inst != nullptr) {
        inst->Play();
    }
    if (hasVoicesLoaded && voices != nullptr) {
        voices->Play();
    }
    // From here on the notes keep time with what is heard of the instrumental: its first
    // 100 ms are the lead-in before note time 0.
    stopwatch.Follow(inst);
    songStarted = true;
    JudgementLog::Write("start");
    co_await Engine::WaitForSeconds{0.1};
    if (!stopwatch.following()) {
        stopwatch.Restart();
    }
    // The engine clock at the note clock's zero: chart times map onto scripted input from it.
    const std::optional<std::int64_t> zero = stopwatch.ZeroTicks();
    const std::int64_t zeroMs =
        zero ? Engine::Clock::NanosecondsFromTicks(*zero) / 1'000'000
             : Engine::Clock::Milliseconds() - stopwatch.ElapsedMilliseconds();
    JudgementLog::Write("zero clock=" + std::to_string(zeroMs));
    PlaySession::current().ClockZero(zero ? Engine::Clock::NanosecondsFromTicks(*zero)
                                          : zeroMs * 1'000'000);
}

void LoadSong::DialogueStuff() {
    StartRoutine(StartSong());
}

void LoadSong::StartDialogueAfterCutscene() {
    StartRoutine(StartSong());
}

void LoadSong::Update() {
    if (songStarted && inst != nullptr) {
        Songdata::SetSongTime(*inst);
    }
    // This frame's presses are judged at their own moments before any note is given up
    // as lost at the frame's.
    if (Player *p = Player::instance) {
        p->HandleInput();
    }
    StepNotes();
    PlaySession::current().Frame(*this);

    if (songStarted && !exiting && !paused && inst != nullptr) {
        const float length = inst->clip ? inst->clip->length() : 0.0f;
        if (Songdata::songPosition >= length || !inst->isPlaying()) {
            SongEnded();
        }
    }

    if (Engine::Input::GetKeyDown(55)) {
        Engine::SceneManager::LoadScene(2);
    }
    if (Engine::Input::GetKeyDown(56)) {
        Engine::SceneManager::LoadScene(14);
    }

    // Escape pauses too, as players of other PC games expect, from the first beat of the
    // count-in on. Once paused, the keys are the pause screen's (Return picks its entry,
    // Escape resumes); the frame that resumed does not pause again.
    const bool pausePressed = Engine::Input::GetKeyDown(Player::pauseKey) ||
                              Engine::Input::GetKeyDown(Engine::KeyCode::Escape);
    const bool countingIn = countdown != nullptr && countdown->hasCoundDownStarted;
    if (pausePressed && !paused && !exiting && (songStarted || countingIn) &&
        resumedFrame_ != Engine::Time::frameCount) {
        PauseSong();
    }
}

void LoadSong::SongEnded() {
    const bool botPlayed = Player::demoMode;
    Player::demoMode = false;
    IronSourceDemoScript::ShowIronInterstitial();
    JudgementLog::Write("end");
    exiting = true;
    const std::string songName = GlobalDataRudiv::isStoryMode ? HealthBar::CurrentSongName()
                                                              : GlobalDataRudiv::songNameToLoad;
    PlaySession &session = PlaySession::current();
    session.SongEnded("finished");
    // Watching a replay or practising changes nothing of what is stored.
    const bool statsStored = !session.KeepsStats() || SaveStats(songName);
    if (GlobalDataRudiv::isStoryMode) {
        GlobalDataRudiv::weekScore = score.stats.currentScore;
    }
    // The results screen goes on once the player has seen it. A practice run has no results
    // (nothing of it is kept): it goes back to the menu at once.
    if (!session.ShowsResults() ||
        !ResultsScreen::ShowAfterSong(songName, botPlayed, statsStored)) {
        MoveOnAfterSong();
    }
}

void LoadSong::MoveOnAfterSong() {
    PlaySession::current().PlayOver();
    if (GlobalDataRudiv::isStoryMode) {
        GlobalDataRudiv::LoadNextStoryModeSong();
    } else {
        StartRoutine(ReturnToMenu());
    }
}

void LoadSong::PauseSong() {
    SetPaused(true);
}

void LoadSong::ContinueSong() {
    SetPaused(false);
}

void LoadSong::SetPaused(bool pause) {
    if (pause == paused) {
        return;
    }
    paused = pause;
    if (!pause) {
        resumedFrame_ = Engine::Time::frameCount;
    }
    // The count-in runs on game time: it stands still while paused, before the pause
    // screen (and an interstitial that keeps the time scale it found) comes up.
    if (pause && !songStarted) {
        FreezeCountIn(true);
    } else if (!pause) {
        FreezeCountIn(false);
    }
    if (pause) {
        stopwatch.Stop();
    } else {
        stopwatch.Start();
    }
    for (Engine::AudioSource *track : {inst, hasVoicesLoaded ? voices : nullptr}) {
        if (track == nullptr) {
            continue;
        }
        if (pause) {
            track->Pause();
        } else {
            track->UnPause();
        }
    }
    if (Engine::GameObject *p = pauseScreen.get()) {
        p->SetActive(pause);
    }
    JudgementLog::Write(std::string(pause ? "pause" : "resume") +
                        " stopwatch=" + std::to_string(stopwatch.ElapsedMilliseconds()) +
                        " inst=" + std::to_string(inst != nullptr ? inst->time() : 0.0f) + Tally());
}

void LoadSong::FreezeCountIn(bool freeze) {
    if (freeze && !countInFrozen_) {
        countInFrozen_ = true;
        Engine::Time::timeScale = 0.0f;
    } else if (!freeze && countInFrozen_) {
        countInFrozen_ = false;
        Engine::Time::timeScale = 1.0f;
    }
}

void LoadSong::RestartSong() {
    FreezeCountIn(false);
    PlaySession::current().SongLeft(true);
    Engine::SceneManager::LoadScene(Engine::SceneManager::GetActiveScene().buildIndex);
}

void LoadSong::QuitSong() {
    FreezeCountIn(false);
    PlaySession::current().SongLeft(false);
    StartRoutine(ReturnToMenu());
}

Engine::Routine LoadSong::ReturnToMenu() {
    exiting = true;
    if (blackFade != nullptr) {
        blackFade->SetTrigger("Change");
    }
    co_await Engine::WaitForSeconds{1.2};
    PlaySession::current().PlayOver();
    Engine::SceneManager::LoadScene(SongHooks::installed().ReturnScene());
}

void LoadSong::SkipLevel() {
    if (GlobalDataRudiv::isStoryMode) {
        SaveStats(HealthBar::CurrentSongName());
        GlobalDataRudiv::weekScore = score.stats.currentScore;
        exiting = true;
        GlobalDataRudiv::LoadNextStoryModeSong();
    } else {
        SaveStats(GlobalDataRudiv::songNameToLoad);
        StartRoutine(ReturnToMenu());
    }
}

} // namespace Marrowbeat
