#include "gameplay/LoadSong.h"

#include "ads/IronSourceDemoScript.h"
#include "characters/BfAnimations.h"
#include "characters/GfBop.h"
#include "characters/opponentAnimations.h"
#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "chart/ChartTempo.h"
#include "chart/ZibSong.h"
#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "dialogue/SongIntro.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "formats/PlayerStat.h"
#include "gameplay/BuiltInSongTable.h"
#include "gameplay/Judgement.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/LaneMapping.h"
#include "gameplay/NoteLayout.h"
#include "gameplay/NoteObject.h"
#include "gameplay/PlayRecord.h"
#include "gameplay/ScoreRules.h"
#include "gameplay/ScrollSettings.h"
#include "gameplay/SongNotice.h"
#include "hud/CameraController.h"
#include "hud/Countdown.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"
#include "hud/RateObject.h"
#include "hud/ResultsScreen.h"
#include "mods/ModSong.h"
#include "replay/ReplaySession.h"
#include "stages/StageSettings.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <random>

namespace Marrowbeat {

LoadSong *LoadSong::instance = nullptr;

namespace {
const char *const kSingStates[4] = {"Sing Left", "Sing Down", "Sing Up", "Sing Right"};
const char *const kMissStates[4] = {"Sing Left Miss", "Sing Down Miss", "Sing Up Miss",
                                    "Sing Right Miss"};

// A float as the log lines show it: 150 as "150", 96.5 as "96.5".
std::string FormatNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

std::mt19937 &MissRandom() {
    static std::mt19937 rng(20261222u);
    return rng;
}
} // namespace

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
    if (instance == this) {
        instance = nullptr;
    }
}

void LoadSong::Start() {
    instance = this;
    PlayRecord::current().Clear();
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

    if (GlobalDataRudiv::isStoryMode) {
        GlobalDataRudiv::currentWeekSong = Engine::SettingsStore::GetInt(
            "liveMod" + std::to_string(GlobalDataRudiv::selectedStage), 0);
    } else if (!ModSong::BeginGameplay()) {
        if (const auto entry = BuiltInSongTable::Find(GlobalDataRudiv::songNameToLoad)) {
            GlobalDataRudiv::selectedStage = entry->week;
            GlobalDataRudiv::currentWeekSong = entry->index;
        }
        Engine::Log::Info("freplay song  " + GlobalDataRudiv::songNameToLoad);
    }
    StartRoutine(LoadStage());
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
    Engine::SceneManager::LoadScene(sceneName, Engine::LoadSceneMode::Additive);
    if (!GlobalDataRudiv::overrideStage) {
        Engine::Log::Info("this selscted stage:  " + std::to_string(stageIndex));
    }
    co_await Engine::NextFrame{};
    // Held by handle: the stage's static instance is not cleared when its scene goes.
    stage_ = Engine::Handle<StageSettings>(StageSettings::instance);
    if (StageSettings *s = stage(); s != nullptr && !ModSong::ApplyToStage(*s)) {
        QuitSong();
        co_return;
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
    if (std::string refused; !ReplaySession::OnChart(jsonDir, refused)) {
        RefuseReplay(refused);
        return;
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
    co_await Engine::WaitForSeconds{0.1};
    s = stage();
    if (s == nullptr) {
        co_return;
    }
    vocalClip = s->Voices(song);
    co_await Engine::WaitForSeconds{0.1};
    hasVoicesLoaded = true;
    // The clips decode on a loader thread and the count-in must not start before the music
    // can. Headless runs wait on the spot, so that the song starts on the same frame every
    // run and scripted input lands where it was meant to.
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

void LoadSong::RefuseReplay(const std::string &reason) {
    ReplaySession::StopWatching();
    if (ReplaySession::fromCommandLine()) {
        // marrowbeat --replay FILE: the refusal is the program's answer.
        std::fprintf(stderr, "marrowbeat: --replay: %s\n", reason.c_str());
        Engine::Log::Error("Replay refused: " + reason);
        Engine::Application::Quit(2);
        return;
    }
    CannotStart("replay refused: " + reason, "This replay cannot be watched:\n" + reason);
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
    ReplaySession::SetZeroNs(zero ? Engine::Clock::NanosecondsFromTicks(*zero)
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
        Songdata::SetSongTime(inst->time());
    }
    // This frame's presses are judged at their own moments before any note is given up
    // as lost at the frame's.
    if (Player *p = Player::instance) {
        p->HandleInput();
    }
    StepNotes();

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

    // Escape pauses and resumes too, as players of other PC games expect.
    const bool pausePressed = Engine::Input::GetKeyDown(Player::pauseKey) ||
                              Engine::Input::GetKeyDown(Engine::KeyCode::Escape);
    if (pausePressed && !exiting && songStarted) {
        if (paused) {
            ContinueSong();
        } else {
            PauseSong();
        }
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
    ReplaySession::OnSongEnd("finished");
    // Watching a replay changes nothing of what is stored.
    if (!ReplaySession::watching()) {
        SaveStats(songName);
    }
    if (GlobalDataRudiv::isStoryMode) {
        GlobalDataRudiv::weekScore =
            HealthBar::instance != nullptr ? HealthBar::instance->playerOneStats.currentScore : 0;
    }
    // The results screen goes on once the player has seen it.
    if (!ResultsScreen::ShowAfterSong(songName, botPlayed)) {
        MoveOnAfterSong();
    }
}

void LoadSong::MoveOnAfterSong() {
    if (GlobalDataRudiv::isStoryMode) {
        GlobalDataRudiv::LoadNextStoryModeSong();
    } else {
        StartRoutine(ReturnToMenu());
    }
}

float LoadSong::VisibleAheadMs() const {
    const float k = ScrollSettings::current().Factor(_song ? _song->Speed() : 1);
    const float rate = NoteLayout::UnitsPerMs(-k / 100.0f);
    if (!(rate > 0.0f)) {
        return 1.0e30f;
    }
    // From the receptor line down to a margin below the bottom edge of the view.
    const float distance = NoteLayout::kLine + viewHalfHeight + 2.0f;
    return distance / rate;
}

void LoadSong::StepNotes() {
    if (!songStarted) {
        return;
    }
    const std::int64_t e = stopwatch.ElapsedMilliseconds();
    const bool playing = inst != nullptr && inst->isPlaying();
    const float limit = static_cast<float>(e) + VisibleAheadMs() - Player::visualOffset;
    stepScratch_.clear();
    for (std::vector<LaneList> *side : {&player1NotesObjects, &player2NotesObjects}) {
        for (LaneList &lane : *side) {
            lane.MaterialiseUntil(limit);
            for (NoteObject *note : lane.live()) {
                if (note->strumTime > limit) {
                    break;
                }
                stepScratch_.push_back(note);
            }
        }
    }
    for (NoteObject *note : stepScratch_) {
        Engine::GameObject &go = note->gameObject();
        if (!go.activeSelf()) {
            go.SetActive(true);
        }
        note->Step(e, songStarted, playing);
    }
}

void LoadSong::PauseSong() {
    SetPaused(true);
}

void LoadSong::ContinueSong() {
    SetPaused(false);
}

void LoadSong::SetPaused(bool pause) {
    paused = pause;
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

void LoadSong::RestartSong() {
    ReplaySession::Abandon();
    Engine::SceneManager::LoadScene(Engine::SceneManager::GetActiveScene().buildIndex);
}

void LoadSong::QuitSong() {
    ReplaySession::Abandon();
    ReplaySession::StopWatching();
    StartRoutine(ReturnToMenu());
}

Engine::Routine LoadSong::ReturnToMenu() {
    exiting = true;
    if (blackFade != nullptr) {
        blackFade->SetTrigger("Change");
    }
    co_await Engine::WaitForSeconds{1.2};
    ReplaySession::StopWatching();
    Engine::SceneManager::LoadScene(0);
}

void LoadSong::SkipLevel() {
    if (GlobalDataRudiv::isStoryMode) {
        SaveStats(HealthBar::CurrentSongName());
        GlobalDataRudiv::weekScore =
            HealthBar::instance != nullptr ? HealthBar::instance->playerOneStats.currentScore : 0;
        exiting = true;
        GlobalDataRudiv::LoadNextStoryModeSong();
    } else {
        SaveStats(GlobalDataRudiv::songNameToLoad);
        StartRoutine(ReturnToMenu());
    }
}

bool LoadSong::SaveStats(const std::string &songname) {
    // The song name becomes a folder name: it must stay inside the statistics folder.
    const std::string folder = Engine::Paths::Join(Engine::Paths::PersistentDataPath(), "songdata");
    const auto songFolder = Engine::Paths::ResolveInside(folder, songname);
    if (!songFolder) {
        Engine::Log::Error("Statistics not saved: the song name \"" + songname +
                           "\" is not a valid folder name.");
        return false;
    }
    const std::string path = Engine::Paths::Join(*songFolder, "stats.dat");
    PlayerStat stats;
    if (HealthBar::instance != nullptr) {
        stats = HealthBar::instance->playerOneStats;
    }
    const std::vector<std::uint8_t> bytes = stats.ToNrbf();
    const Engine::FileStatus status = Engine::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (!status) {
        Engine::Log::Error("Statistics not saved: " + status.error);
        return false;
    }
    JudgementLog::Write("stats " + path);
    return true;
}

// --- note generation ----------------------------------------------------------------------

void LoadSong::DestroyAllNotes() {
    for (std::vector<LaneList> *side : {&player1NotesObjects, &player2NotesObjects}) {
        for (LaneList &lane : *side) {
            for (NoteObject *note : lane.live()) {
                Engine::Destroy(note->gameObject());
            }
            lane.clear();
        }
    }
}

void LoadSong::ResetLanes() {
    player1NotesObjects.assign(4, LaneList{});
    player2NotesObjects.assign(4, LaneList{});
    for (std::vector<LaneList> *side : {&player1NotesObjects, &player2NotesObjects}) {
        for (LaneList &lane : *side) {
            lane.SetFactory([this](const PendingNote &p) { return MakeNote(p); });
        }
    }
}

NoteObject *LoadSong::MakeNote(const PendingNote &p) {
    const auto lane = static_cast<std::size_t>(p.lane & 3);
    const std::array<const Engine::Template *, 4> heads = {&leftArrow, &downArrow, &upArrow,
                                                           &rightArrow};
    Engine::GameObject &go = Engine::Instantiate(p.susNote ? holdNote : *heads[lane]);
    // The pending note's place is worked out as in upscroll; downscroll mirrors it about the
    // camera.
    const float camY =
        Engine::Camera::main() != nullptr ? Engine::Camera::main()->transform().position().y : 0.0f;
    const ScrollSettings &scroll = ScrollSettings::current();
    go.transform().SetPosition(
        {p.position.x, camY + scroll.Place(p.position.y - camY), p.position.z});
    if (p.susNote) {
        if (auto *sr = go.GetComponent<Engine::SpriteRenderer>()) {
            sr->sprite = p.lastSusNote ? holdNoteEnd[lane] : holdNotes[lane];
        }
    }
    NoteObject *n = go.GetComponent<NoteObject>();
    if (n == nullptr) {
        n = &go.AddComponent<NoteObject>();
    }
    n->type = p.lane;
    n->_scrollSpeed = ScrollSettings::current().StoredSpeed(_song ? _song->Speed() : 0);
    n->strumTime = p.strumTime;
    n->mustHit = p.mustHit;
    n->susNote = p.susNote;
    n->lastSusNote = p.lastSusNote;
    n->dummyNote = false;
    n->generationOrder = p.order;
    n->_song = this;
    if (Engine::Camera *cam = Engine::Camera::main()) {
        n->cameraTransform = &cam->transform();
    }
    n->oldX = p.position.x;
    if (p.susNote) {
        n->GenerateHold(lastNote);
        // A trail hangs below its head in upscroll, above it in downscroll.
        if (scroll.downscroll) {
            go.transform().localScale.y = -go.transform().localScale.y;
        }
    }
    // Below the view until the note field reaches it.
    if (p.position.y < viewBottom_) {
        go.SetActive(false);
    }
    lastNote = n;
    return n;
}

void LoadSong::GenerateSong() {
    _song = std::make_unique<ZibSong>(jsonDir, ZibSong::DataReadType::AsRawJson, chartFile);
    ChartTempo::Check(*_song, jsonDir, chartFile);
    Songdata::Initialize(static_cast<float>(_song->Bpm()));

    DestroyAllNotes();
    ResetLanes();
    bpmChangeEvents.clear();
    lastNote = nullptr;

    const std::array<Engine::Transform *, 4> p1 = {player1Left, player1Down, player1Up,
                                                   player1Right};
    const std::array<Engine::Transform *, 4> p2 = {player2Left, player2Down, player2Up,
                                                   player2Right};
    const float startLength = startSound ? startSound->length() : 0.0f;
    const float stepMs = Songdata::susStepCrotchet;
    Engine::Camera *cam = Engine::Camera::main();
    const float camY = cam != nullptr ? cam->transform().position().y : 0.0f;
    viewBottom_ = camY - viewHalfHeight - 2.0f;
    int order = 0;

    auto startPosition = [&](Engine::Transform *receptor, double timeMs) {
        const Engine::Vec3 rp = receptor != nullptr ? receptor->position() : Engine::Vec3{};
        const float depth = NoteLayout::StartDepthAt(
            timeMs, notesOffset, ScrollSettings::current().Factor(_song->Speed()), noteDelay,
            startLength, _song->Bpm());
        return Engine::Vec3{rp.x, rp.y - depth, rp.z};
    };

    for (std::size_t s = 0; s < _song->Sections.size(); ++s) {
        const ZibSong::ZibSection &section = _song->Sections[s];
        // ChartTempo::Check made sure that every tempo change has a tempo.
        if (section.ChangeBpm().value_or(false) && section.NewBpm().has_value()) {
            bpmChangeEvents.emplace_back(*section.NewBpm(), static_cast<int>(s));
            Engine::Log::Info("Bpm Change Found at section " + std::to_string(s) +
                              ", adding event...");
        }
        for (std::size_t n = 0; n < section.Notes.size(); ++n) {
            const auto &zn = section.Notes[n];
            const double t = zn->Time.ToDouble();
            const auto y = static_cast<std::int64_t>(zn->Type);
            const float h = zn->Length.ToFloat();
            const LaneMapping::Placement where = LaneMapping::Map(y, section.MustHitSection());
            if (!where.valid) {
                const ChartError bad =
                    ChartJson::ErrorAt(ChartError::Kind::Conversion, jsonDir, chartFile,
                                       {"song", "notes", s, "sectionNotes", n, 1},
                                       "Invalid note data. (note type " + std::to_string(y) + ")");
                CannotStart(std::string("bad chart: ") + bad.what(),
                            "Its chart is broken:\n" + std::string(bad.what()));
                return;
            }
            const auto lane = static_cast<std::size_t>(where.lane);
            Engine::Transform *receptor = where.side == 1 ? p1[lane] : p2[lane];
            LaneList &list = (where.side == 1 ? player1NotesObjects : player2NotesObjects)[lane];

            PendingNote head;
            head.timeMs = t;
            head.strumTime = static_cast<float>(t);
            head.lane = where.lane;
            head.mustHit = where.side == 1;
            head.order = order++;
            head.position = startPosition(receptor, t);
            list.AddPending(head);

            const int pieces = NoteLayout::HoldPieceCount(h, stepMs);
            for (int i = 1; i <= pieces; ++i) {
                PendingNote piece = head;
                piece.susNote = true;
                piece.lastSusNote = i == pieces;
                piece.strumTime = NoteLayout::HoldPieceTime(static_cast<float>(t), stepMs, i);
                piece.order = order++;
                list.AddPending(piece);
            }
        }
    }
    // Sorting once at the end gives the same order as sorting after every section: the sort
    // is stable, so notes with equal times keep the order in which they were added. The
    // scene objects are then made for the notes that show before the song starts (and each
    // lane's first note); the others are made as the note field reaches them.
    for (std::vector<LaneList> *side : {&player1NotesObjects, &player2NotesObjects}) {
        for (LaneList &lane : *side) {
            lane.SortPending();
            while (const PendingNote *next = lane.nextPending()) {
                if (next->position.y < viewBottom_ && !lane.live().empty()) {
                    break;
                }
                lane.MaterialiseUntil(next->strumTime);
            }
        }
    }

    ApplyOpponent();

    // The song's cutscene and dialogue in story mode, then the count-in.
    SongIntro::Begin(*this);
}

void LoadSong::ApplyOpponent() {
    StageSettings *st = stage();
    // The player's icon follows the look the stage dresses the singer in.
    const BfAnimations *look = st != nullptr ? st->boyfriendAnimation.get() : nullptr;
    if (HealthBar *hb = HealthBar::instance; hb != nullptr && look != nullptr && look->icon) {
        hb->bf = look->icon;
        hb->bfDed = look->deadIcon ? look->deadIcon : look->icon;
        Engine::Log::Info("player look: " + look->characterFolder);
    }
    const std::string name = _song->Player2();
    const bool inTable = st != nullptr && st->charactersDictionary.count(name) > 0;
    Engine::Log::Info("Checking for and applying " + name + ". Result is " +
                      (inTable ? "True" : "False"));
    const Character *chosen = nullptr;
    if (inTable) {
        chosen = &st->charactersDictionary.at(name);
    } else {
        int found = -1;
        for (std::size_t i = 0; i < GlobalDataRudiv::customCharacters.size(); ++i) {
            if (GlobalDataRudiv::customCharacters[i].characterName == name) {
                found = static_cast<int>(i);
            }
        }
        if (found >= 0) {
            if (st != nullptr && st->enemyAnimation) {
                st->enemyAnimation->Initialize(true, found);
            }
            if (HealthBar *hb = HealthBar::instance) {
                const auto &icons =
                    GlobalDataRudiv::customCharacters[static_cast<std::size_t>(found)].icons;
                hb->opponent = icons[0];
                hb->opponentDed = icons[1];
            }
            return;
        }
        if (st != nullptr) {
            const auto it = st->charactersDictionary.find("dad");
            if (it != st->charactersDictionary.end()) {
                chosen = &it->second;
            } else {
                Engine::Log::Error("The stage has no \"dad\" character to fall back on.");
            }
        }
    }
    if (chosen == nullptr || st == nullptr) {
        return;
    }
    if (opponentAnimations *enemy = st->enemyAnimation.get()) {
        enemy->Initialize(false, 0);
        if (enemy->enemyAnimator != nullptr && chosen->overrideAnimator) {
            enemy->enemyAnimator->runtimeAnimatorController = chosen->overrideAnimator;
        }
        if (enemy->spriteRenderer != nullptr) {
            enemy->spriteRenderer->flipX = chosen->flipX;
        }
    }
    if (HealthBar *hb = HealthBar::instance) {
        hb->opponent = chosen->icon;
        hb->opponentDed = chosen->deadIcon;
        hb->Initialize();
    }
}

void LoadSong::CheckSectionEvent() {
    for (const BpmChangeEvent &ev : bpmChangeEvents) {
        if (ev.sectionID == Songdata::currSection) {
            const float b0 = Songdata::bpm;
            Songdata::ChangeBPM(ev.newBpm);
            Engine::Log::Info("Reached BpmChangeEvent at section " +
                              std::to_string(Songdata::currSection) + ", changing bpm from " +
                              FormatNumber(b0) + " to " + FormatNumber(ev.newBpm) + "...");
            return;
        }
    }
}

// --- hits and misses ----------------------------------------------------------------------

std::string LoadSong::Tally() const {
    const HealthBar *hb = HealthBar::instance;
    if (hb == nullptr) {
        return "";
    }
    return " score=" + std::to_string(hb->playerOneStats.currentScore) +
           " combo=" + std::to_string(hb->playerOneStats.currentSickCombo) +
           " hp=" + std::to_string(hb->hp);
}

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

void LoadSong::NoteHit(NoteObject *note, const PressTime *press) {
    if (note == nullptr || note->judged || note->gameObject().isDestroying()) {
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
        HealthBar *hb = HealthBar::instance;
        if (note->mustHit && hb != nullptr) {
            ShowRating(rating);
            ScoreRules::Hit(hb->playerOneStats, hb->hp, rating);
            if (rating == Rating::Sick) {
                if (Engine::Animator *splash = player1NotesSplashAnimators[lane]) {
                    splash->SetBool("Hit", !splash->GetBool("Hit"));
                }
            }
        }
        if (hb != nullptr) {
            hb->UpdateScoringInfo();
        }
    }
    if (JudgementLog::isOpen()) {
        JudgementLog::Hit(*note, e, rating, Tally(), press);
    }
    note->judged = true;
    RemoveFromLane(note);
    Engine::Destroy(note->gameObject());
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
    if (note == nullptr) {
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
    HealthBar *hb = HealthBar::instance;
    if (note->mustHit) {
        StageSettings *st = stage();
        if (st != nullptr) {
            if (BfAnimations *bf = st->boyfriendAnimation.get()) {
                bf->BoyfriendPlayAnimation(kMissStates[note->type & 3]);
            }
        }
        ShowRating(Rating::Shit);
    }
    if (hb != nullptr) {
        ScoreRules::Miss(hb->playerOneStats, hb->hp, note->mustHit);
        hb->UpdateScoringInfo();
    }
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
}

void LoadSong::PlayOnReceptor(Engine::Animator *animator, const std::string &animName) {
    if (animator == nullptr) {
        return;
    }
    animator->Play(animName, 0, 0.0f);
    animator->speed = 0.0f;
    animator->Play(animName);
    animator->speed = 1.0f;
}

void LoadSong::AnimateNote(int player, int type, const std::string &animName) {
    if (type < 0 || type > 3) {
        return;
    }
    const auto lane = static_cast<std::size_t>(type);
    if (player == 2) {
        PlayOnReceptor(player2NotesAnimators[lane], animName);
        if (corutinesEnemy[lane]) {
            StopRoutine(corutinesEnemy[lane]);
        }
        corutinesEnemy[lane] = StartRoutine(DumbThing(type));
    } else if (player == 1) {
        PlayOnReceptor(player1NotesAnimators[lane], animName);
        if (Player::demoMode) {
            if (corutines[lane]) {
                StopRoutine(corutines[lane]);
            }
            corutines[lane] = StartRoutine(DumbThingSinger(type));
        }
    }
}

Engine::Routine LoadSong::DumbThing(int type) {
    co_await Engine::WaitForSeconds{0.15};
    if (Engine::Animator *a = player2NotesAnimators[static_cast<std::size_t>(type)]) {
        a->Play("Normal");
    }
}

Engine::Routine LoadSong::DumbThingSinger(int type) {
    co_await Engine::WaitForSeconds{0.15};
    if (Engine::Animator *a = player1NotesAnimators[static_cast<std::size_t>(type)]) {
        a->Play("Normal");
    }
}

} // namespace Marrowbeat
