// The section tool's scene: the pages of step toggles with the hold-note menu, and the debug
// panel that plays the song's instrumental and voices against the song clock.
#pragma once

#include "editors/FilePicker.h"
#include "editors/SectionPages.h"
#include "editors/ToolGui.h"
#include "editors/UndoStack.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine {
class AudioClip;
class AudioSource;
} // namespace Engine

namespace Marrowbeat {

// The hold-note menu's step being edited: page, lane, step.
struct StepRef {
    int page = 0;
    int lane = 0;
    int step = 0;
};

// What the section tool keeps while a playtest runs (its scene is gone meanwhile): the
// pages, their undo steps and the chart's settings. Dropped when the user leaves the tool.
struct SectionToolState {
    SectionBook book;
    UndoStack undo;
    std::optional<StepRef> lastPlacedNote;
    std::string folder; // the song folder; empty until one is chosen
    std::string bpm = "150";
    std::string scrollSpeed = "2";
    std::string player2 = "dad";
    int difficulty = 2;
    // The chart the pages held when last exported or imported (or when the tool opened).
    std::string savedText;

    static SectionToolState &Get();
    static void Reset();
};

// The debug panel ("Debug menu"): loads Inst.ogg and Voices.ogg of the song folder.
class ExportSong final : public Engine::Component {
public:
    bool songLoaded = false;
    std::string songName;
    std::string &bpm = SectionToolState::Get().bpm;
    std::string &scrollSpeed = SectionToolState::Get().scrollSpeed;
    Engine::Handle<Engine::AudioSource> inst;
    Engine::Handle<Engine::AudioSource> voices;
    std::string songStats;
    std::string &folder = SectionToolState::Get().folder; // the song folder the audio came from
    // Why the audio is not there (no Inst.ogg, or one that does not decode); empty otherwise.
    std::string audioError;

    void Start() override;
    // Loads the song folder's audio (again); the panel is not ready until it has.
    void LoadFolder(const std::string &songFolder);
    // Space, the wheel and the clock; reads nothing while the audio is not ready.
    void Tick(bool keysFree, float wheel);

private:
    Engine::Routine AudioRoutine(std::string songFolder);
    // Asks for the audio file, puts the clip on source and waits until it has decoded (or
    // failed to); clip stays null when the file could not be read, error saying why.
    Engine::Routine ClipRoutine(std::string path, Engine::Handle<Engine::AudioSource> &source,
                                std::shared_ptr<Engine::AudioClip> &clip, std::string &error);
    Engine::RoutineHandle loading_{};
};

class SectionTool final : public Engine::Component {
public:
    SectionToolState &state = SectionToolState::Get();
    SectionBook &book = state.book;
    Engine::Handle<ExportSong> exportSong;
    std::optional<StepRef> &lastPlacedNote = state.lastPlacedNote;
    UndoStack &undo = state.undo;
    FilePicker picker;
    std::string &player2 = state.player2;
    int &difficulty = state.difficulty;
    std::string status;
    bool botPlays = false; // a playtest plays itself

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // One step toggle flipped (what a click on it does), through undo.
    void Flip(int lane, int step);
    void HoldAdd();
    void HoldSubtract();
    bool ExportChartNow();
    // Fills the pages from a chart file: its tempo, speed and opponent, each section on its
    // page. Notes the pages cannot hold (the other side's in a section, off the 16 steps,
    // after a tempo change, past page 99) are left out and counted in the status line.
    bool ImportChart(const std::string &path);
    // Return: the chart the pages hold, played from the page shown.
    void Playtest();

private:
    // Records a change of one page for undo.
    template <class F> void Change(const std::string &what, int page, F &&change);
    // The chart the pages make with the settings typed; empty when the settings are not
    // numbers. asEdits leaves out what the song folder gives (to compare edits).
    std::string PagesText(bool asEdits = false);
    ChartSettings Settings(bool &ok);
    void Leave();
    // Reads the folder's audio, remembers it, and opens its chart when the pages hold no
    // edits of their own.
    void UseFolder(const std::string &folder);
    void DrawPages();
    void DrawDebugPanel();
    void Say(const std::string &line);
    Engine::Routine BrowseRoutine();
    Engine::Routine ImportRoutine();
    StepToggle *Selected();
    std::string folderField_;
    LeaveQuestion leave_;
    bool quitAfter_ = false; // the question came from closing the window
};

} // namespace Marrowbeat
