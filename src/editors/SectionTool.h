// The section tool's scene: the pages of step toggles with the hold-note menu, and the debug
// panel that plays the song's instrumental and voices against the song clock.
#pragma once

#include "editors/FilePicker.h"
#include "editors/SectionPages.h"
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

// The debug panel ("Debug menu"): loads Inst.ogg and Voices.ogg of the song folder.
class ExportSong final : public Engine::Component {
public:
    bool songLoaded = false;
    std::string songName;
    std::string bpm = "150";
    std::string scrollSpeed = "2";
    Engine::Handle<Engine::AudioSource> inst;
    Engine::Handle<Engine::AudioSource> voices;
    std::string songStats;
    std::string folder; // the song folder the audio came from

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
    SectionBook book;
    Engine::Handle<ExportSong> exportSong;
    // The hold-note menu's step being edited: page, lane, step.
    struct StepRef {
        int page = 0;
        int lane = 0;
        int step = 0;
    };
    std::optional<StepRef> lastPlacedNote;
    UndoStack undo;
    FilePicker picker;
    std::string player2 = "dad";
    int difficulty = 2;
    std::string status;

    void Awake() override;
    void Update() override;

    // One step toggle flipped (what a click on it does), through undo.
    void Flip(int lane, int step);
    void HoldAdd();
    void HoldSubtract();
    void ExportChartNow();

private:
    // Records a change of one page for undo.
    template <class F> void Change(const std::string &what, int page, F &&change);
    void DrawPages();
    void DrawDebugPanel();
    void Say(const std::string &line);
    Engine::Routine BrowseRoutine();
    StepToggle *Selected();
    std::string folderField_;
};

} // namespace Marrowbeat
