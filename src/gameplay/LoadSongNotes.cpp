// The gameplay driver's notes: read from the chart, made as the note field reaches them,
// moved every frame; tempo changes at their sections.
#include "gameplay/LoadSong.h"

#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "chart/ChartRules.h"
#include "chart/ZibSong.h"
#include "core/Songdata.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/ChartNotes.h"
#include "gameplay/NoteLayout.h"
#include "gameplay/NoteObject.h"
#include "gameplay/PlaySession.h"
#include "gameplay/ScrollSettings.h"
#include "gameplay/SongHooks.h"
#include "hud/Player.h"

#include <cstdio>
#include <initializer_list>

namespace Marrowbeat {

namespace {
// A float as the log lines show it: 150 as "150", 96.5 as "96.5".
std::string FormatNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}
} // namespace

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
    // What needs no press is judged while the music plays.
    if (playing) {
        judge.rules = Player::JudgingRules();
        judge.Settle(e);
    }
}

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
    ChartRules::Check(*_song, jsonDir, chartFile);
    Songdata::Initialize(static_cast<float>(_song->Bpm()));

    if (std::string refused; !PlaySession::current().ChartRead(jsonDir, *_song, refused)) {
        Refuse(refused);
        return;
    }
    bpmChangeEvents.clear();
    if (!FillNotes()) {
        return;
    }

    ApplyOpponent();
    PlaySession::current().BeforeCountIn();

    // The song's cutscene and dialogue in story mode, then the count-in.
    if (const SongHooks &hooks = SongHooks::installed(); hooks.intro) {
        hooks.intro(*this);
    } else {
        StartRoutine(StartSong());
    }
}

void LoadSong::RefillNotes() {
    FillNotes(false);
}

bool LoadSong::FillNotes(bool withTempoChanges) {
    DestroyAllNotes();
    ResetLanes();
    lastNote = nullptr;

    const float startLength = startSound ? startSound->length() : 0.0f;
    Engine::Camera *cam = Engine::Camera::main();
    const float camY = cam != nullptr ? cam->transform().position().y : 0.0f;
    viewBottom_ = camY - viewHalfHeight - 2.0f;

    for (std::size_t s = 0; withTempoChanges && s < _song->Sections.size(); ++s) {
        const ZibSong::ZibSection &section = _song->Sections[s];
        // ChartRules::Check made sure that every tempo change has a tempo.
        if (section.ChangeBpm().value_or(false) && section.NewBpm().has_value()) {
            bpmChangeEvents.emplace_back(*section.NewBpm(), static_cast<int>(s));
            Engine::Log::Info("Bpm Change Found at section " + std::to_string(s) +
                              ", adding event...");
        }
    }
    // Hold pieces are a step of the song's own tempo apart (the song clock's tempo has moved
    // on when a practice loop fills the lanes again). A practice run plays only the notes of
    // its sections.
    ChartNotes::Lanes notes;
    if (const auto bad = ChartNotes::Build(
            *_song, notes, [](double t) { return PlaySession::current().KeepsNote(t); })) {
        const ChartError error =
            ChartJson::ErrorAt(ChartError::Kind::Conversion, jsonDir, chartFile,
                               {"song", "notes", bad->section, "sectionNotes", bad->note, 1},
                               "Invalid note data. (note type " + std::to_string(bad->type) + ")");
        CannotStart(std::string("bad chart: ") + error.what(),
                    "Its chart is broken:\n" + std::string(error.what()));
        return false;
    }
    for (const std::vector<PlayNote> &lane : notes) {
        for (const PlayNote &n : lane) {
            const auto l = static_cast<std::size_t>(n.lane & 3);
            Engine::Transform *receptor = laneReceptors[n.mustHit ? 0 : 1][l];
            const Engine::Vec3 rp = receptor != nullptr ? receptor->position() : Engine::Vec3{};
            const float depth = NoteLayout::StartDepthAt(
                n.timeMs, notesOffset, ScrollSettings::current().Factor(_song->Speed()), noteDelay,
                startLength, _song->Bpm());
            (n.mustHit ? player1NotesObjects : player2NotesObjects)[l].AddPending(
                PendingNote{n, Engine::Vec3{rp.x, rp.y - depth, rp.z}});
        }
    }
    // The lanes come in time order. The scene objects are made for the notes that show before
    // the song starts (and each lane's first note); the others are made as the note field
    // reaches them.
    for (std::vector<LaneList> *side : {&player1NotesObjects, &player2NotesObjects}) {
        for (LaneList &lane : *side) {
            while (const PendingNote *next = lane.nextPending()) {
                if (next->position.y < viewBottom_ && !lane.live().empty()) {
                    break;
                }
                lane.MaterialiseUntil(next->strumTime);
            }
        }
    }
    return true;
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

} // namespace Marrowbeat
