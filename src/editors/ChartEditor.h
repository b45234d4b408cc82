// The chart editor: any chart (a built-in song's, a mod song's, or a file) on a timeline that
// scrolls over the instrumental's waveform, with snaps, holds, tempo changes, selection,
// copy, paste and mirror, undo, playback with hit sounds at a slower rate, playtests from the
// playhead and saving with a backup.
//
// Index: ChartEditorState (what outlives the scene: the chart, its file, undo, the view),
// ChartEditor (the scene component: keys, the panel, the timeline, playback, playtests).
#pragma once

#include "editors/ChartDocument.h"
#include "editors/FilePicker.h"
#include "editors/ToolGui.h"
#include "editors/UndoStack.h"
#include "editors/Waveform.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
class AudioSource;
} // namespace Engine

namespace Marrowbeat {

// A song whose charts the editor opens: its folder holds Inst.ogg, Voices.ogg and the charts
// easy.json, normal.json and hard.json.
struct ChartSong {
    std::string label;   // as listed: the title, or "mod / title"
    std::string title;   // the song's name (its folder's)
    std::string folder;  // the song folder
    std::string modPath; // the mod's folder for a mod song, else empty
};

// What the editor keeps while a playtest runs (the scene is gone meanwhile) and drops when
// the user leaves it.
struct ChartEditorState {
    std::optional<ChartDocument> doc;
    std::string chartPath;  // where Save writes; empty for a chart never saved
    std::string songFolder; // where its audio is read
    std::string savedText;  // the text last opened or saved: anything else is unsaved
    ChartSong song;         // the song it belongs to (title only for a loose file)
    int difficulty = 2;
    UndoStack undo;
    double cursorMs = 0.0;
    int snapIndex = 3; // 16 a bar
    std::vector<ChartNote> selection;
    std::vector<CopiedNote> clipboard;
    float pixelsPerBeat = 96.0f;
    int rateIndex = 10; // 1.0
    bool hitSounds = true;
    bool botPlays = false; // a playtest plays itself

    bool unsaved = false; // the chart differs from savedText (worked out after each change)
    void Recheck() { unsaved = doc && doc->Text() != savedText; }
    int snap() const { return ChartDocument::kSnaps[snapIndex]; }
    // The state the editor keeps across scenes.
    static ChartEditorState &Get();
    static void Reset();
};

class ChartEditor final : public Engine::Component {
public:
    Engine::Handle<Engine::AudioSource> inst;
    Engine::Handle<Engine::AudioSource> voices;
    Engine::Handle<Engine::AudioSource> hits;
    FilePicker picker;
    std::string status;

    static constexpr const char *kTool = "chartEditor";
    // Playback rates offered, 0.5 to 1.0 in steps of 0.05.
    static constexpr int kRates = 11;
    static double RateAt(int index) { return 0.5 + 0.05 * index; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // --- What the panel's buttons do ------------------------------------------------------
    // Opens a song's chart of a difficulty (a new, empty one when the folder has none).
    bool OpenSong(const ChartSong &song, int difficulty);
    // Opens a chart file; its folder gives the audio.
    bool OpenFile(const std::string &path);
    bool Save();
    // Places a note (or removes the one there) at a time and column, as one undo step.
    void ToggleNote(double ms, int column, double lengthMs = 0.0);
    void DeleteSelection();
    void MirrorSelection();
    void CopySelection();
    void Paste();
    void ChangeHold(int rows);
    void SetSectionTempo(std::optional<int64_t> bpm);
    void Playtest();
    void TogglePlayback();

    // Every song the editor offers: the built-in ones, then each mod's.
    static std::vector<ChartSong> Songs();

private:
    // Records an edit of the chart (and what it selects) for undo.
    template <class F> void Change(const std::string &what, F &&change);
    void Say(const std::string &line);
    bool Open(std::string text, const std::string &source, const std::string &path,
              const ChartSong &song, int difficulty);
    void LoadAudio();
    void Leave();
    void HandleKeys();
    void StepPlayback();
    void DrawPanel();
    void DrawTimeline();
    void DrawLeavePrompt();
    void FillFields();
    bool Selected(const ChartNote &note) const;
    Engine::Routine OpenFileRoutine();
    Engine::Routine SaveAsRoutine();

    ChartEditorState &state_ = ChartEditorState::Get();
    std::vector<ChartSong> songs_;
    int songIndex_ = 0;
    std::shared_ptr<Engine::AudioClip> instClip_;
    std::shared_ptr<Engine::AudioClip> voicesClip_;
    std::shared_ptr<Engine::AudioClip> hitClip_;
    Waveform waveform_;
    bool waveformBuilt_ = false;
    bool playing_ = false;
    double lastPlayedMs_ = 0.0;
    int hitsPlayed_ = 0; // since playback started
    LeaveQuestion leave_;
    bool quitAfter_ = false; // the question came from closing the window
    // A note being placed with the mouse: its length follows the drag until release.
    std::optional<ChartNote> placing_;
    // A box being dragged with Shift held: its first corner (time, column).
    std::optional<std::pair<double, int>> boxFrom_;
    std::string titleField_, opponentField_, speedField_, bpmField_, sectionBpmField_;
};

} // namespace Marrowbeat
