/*
 * Runs the chart editor as one component: Update takes the keys, moves playback on, then draws the
 * panel, the timeline, the leave question and the file picker. Chart edits pass through Change,
 * which records the chart text and the selection before and after as an undo step. The document,
 * cursor, selection and undo steps live in ChartEditorState, a static object that outlasts the
 * component, so Start finds them again after a playtest and Leave has to reset them. Playback,
 * keys and the wheel share the cursor time, and the timeline is drawn around it.
 */
#include "editors/ChartEditor.h"

#include "chart/ChartError.h"
#include "editors/FileBackup.h"
#include "editors/ToolGui.h"
#include "editors/ToolPlaytest.h"
#include "editors/ToolScenes.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ImGuiLayer.h"
#include "gameplay/BuiltInSongTable.h"
#include "mods/ModFolder.h"
#include "mods/ModLoader.h"
#include "practice/PracticeSession.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Marrowbeat {

namespace {

namespace fs = std::filesystem;

// The position in this list is the difficulty number: it picks the file name, the combo entry and
// the value handed to a playtest, so the order must stay.
const std::vector<std::string> kDifficulties = {"easy", "normal", "hard"};
// Indexed by column. The names also form the labels under which the grid cells are tracked, as in
// "Beat 4 Player Left", so renaming one changes what an input script has to click.
const char *const kColumnNames[ChartDocument::kColumns] = {
    "Opponent Left", "Opponent Down", "Opponent Up", "Opponent Right",
    "Player Left",   "Player Down",   "Player Up",   "Player Right"};
// Indexed by lane, so both sides share the four colours.
const ImU32 kLaneColours[4] = {IM_COL32(194, 75, 153, 255), IM_COL32(0, 255, 255, 255),
                               IM_COL32(18, 250, 5, 255), IM_COL32(249, 57, 63, 255)};

// The timeline's place on the screen: right of the 400-pixel panel.
constexpr float kPanelWidth = 400.0f;
// The 120 pixels between the panel and the grid hold the bar labels, which start 64 pixels left of
// the grid.
constexpr float kGridLeft = 520.0f;
constexpr float kColumnWidth = 64.0f;
constexpr float kSideGap = 24.0f;
// The playhead stays at this height and the chart moves past it.
constexpr float kPlayheadY = 220.0f;

// The gap comes in before the player's half: column 3 ends at 520 + 4 * 64 = 776 and column 4
// starts at 800.
float ColumnX(int column) {
    return kGridLeft + static_cast<float>(column) * kColumnWidth + (column >= 4 ? kSideGap : 0.0f);
}
float GridRight() {
    return ColumnX(7) + kColumnWidth;
}
// The column under an x, or -1.
int ColumnAtX(float x) {
    // An x in the gap between the halves, from 776 up to 800, belongs to no column and gives -1,
    // as does one outside the grid.
    for (int c = 0; c < ChartDocument::kColumns; ++c) {
        if (x >= ColumnX(c) && x < ColumnX(c) + kColumnWidth) {
            return c;
        }
    }
    return -1;
}

// A line down the screen, in short pieces: one long thin quad loses pixels where its two
// triangles meet.
void VerticalLine(ImDrawList *draw, float x, float top, float bottom) {
    for (float y = top; y < bottom; y += 32.0f) {
        draw->AddRectFilled(ImVec2(x, y), ImVec2(x + 1.0f, std::min(bottom, y + 32.0f)),
                            IM_COL32(90, 90, 110, 120));
    }
}

// What counts as the same note for toggling, selecting and pasting: same column and less than half
// a millisecond apart. The length is ignored, so a hold and a tap in one place are one note.
bool SameNote(const ChartNote &a, const ChartNote &b) {
    return a.column == b.column && std::abs(a.ms() - b.ms()) < 0.5;
}

std::vector<std::string> RateChoices() {
    std::vector<std::string> out;
    for (int i = 0; i < ChartEditor::kRates; ++i) {
        out.push_back(ToolGui::Format3(static_cast<float>(ChartEditor::RateAt(i))) + "x");
    }
    return out;
}

std::vector<std::string> SnapChoices() {
    std::vector<std::string> out;
    for (const int s : ChartDocument::kSnaps) {
        out.push_back(std::to_string(s));
    }
    return out;
}

// A short high tick, made once: what a note sounds like when playback passes it.
std::shared_ptr<Engine::AudioClip> HitSound() {
    // 1920 frames, 40 ms at 48000 a second. The decay reaches exp(-3.6), about 0.03, by the end,
    // so the tick stops without a loud cut.
    constexpr int kFrames = 48000 / 25;
    std::vector<float> samples(static_cast<std::size_t>(kFrames) * 2);
    for (int i = 0; i < kFrames; ++i) {
        const double t = i / 48000.0;
        const auto v = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * 1760.0 * t) *
                                          std::exp(-t * 90.0));
        // The samples are interleaved, with the same value for left and right, which is why the
        // buffer holds two per frame.
        samples[static_cast<std::size_t>(i) * 2] = v;
        samples[static_cast<std::size_t>(i) * 2 + 1] = v;
    }
    return Engine::AudioClip::Create("hit", std::move(samples));
}

bool Ctrl() {
    using Engine::Input;
    return Input::GetKey(Engine::KeyCode::LeftControl) ||
           Input::GetKey(Engine::KeyCode::RightControl);
}
bool Shift() {
    using Engine::Input;
    return Input::GetKey(Engine::KeyCode::LeftShift) || Input::GetKey(Engine::KeyCode::RightShift);
}

} // namespace

// --- ChartEditorState ------------------------------------------------------------------

ChartEditorState &ChartEditorState::Get() {
    static ChartEditorState state;
    return state;
}

void ChartEditorState::Reset() {
    // Assigning into the one object, rather than replacing it, keeps references to the state
    // valid.
    Get() = ChartEditorState();
}

// --- Songs -----------------------------------------------------------------------------

std::vector<ChartSong> ChartEditor::Songs() {
    std::vector<ChartSong> out;
    const std::string builtIn = Engine::Paths::Join(Engine::Paths::AssetsPath(), "songs");
    for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
        const std::string title(BuiltInSongTable::At(i).title);
        // The empty last field is the mod path. OpenSong and LoadAudio take an empty one to mean a
        // song outside any mod.
        out.push_back({title, title, Engine::Paths::Join(builtIn, title), ""});
    }
    // Read from the mods folder itself: the tool may be started before any mod is loaded.
    std::vector<std::string> mods = ModFolder::SubFolders(ModLoader::ModsFolder());
    // Sorted here and again within each mod, so the list does not depend on the order in which the
    // folders are returned.
    std::sort(mods.begin(), mods.end());
    for (const std::string &modPath : mods) {
        std::vector<std::string> songs =
            ModFolder::SubFolders(Engine::Paths::Join(modPath, "Songs"));
        std::sort(songs.begin(), songs.end());
        const std::string modName = fs::path(modPath).filename().string();
        for (const std::string &folder : songs) {
            const std::string title = fs::path(folder).filename().string();
            out.push_back({modName + " / " + title, title, folder, modPath});
        }
    }
    return out;
}

// --- Opening and saving ----------------------------------------------------------------

void ChartEditor::Awake() {
    ToolGui::Forget();
    // Start searches this list after a playtest, so it is filled here first.
    songs_ = Songs();
    hitClip_ = HitSound();
}

void ChartEditor::Start() {
    // Closing the window with unsaved changes asks first, as Escape does.
    Engine::Application::SetCloseGuard([this] {
        if (!state_.unsaved) {
            return true;
        }
        // Returning false holds the window open while the question is asked; quitAfter_ makes a
        // later Leave end the program instead of going back to the tool list.
        quitAfter_ = true;
        leave_.Ask();
        Say("the window is closing with unsaved changes: save, quit without saving or stay?");
        return false;
    });
    ToolPlaytest::Finish();
    if (state_.doc) {
        // Back from a playtest: the same chart, its audio read again.
        for (std::size_t i = 0; i < songs_.size(); ++i) {
            // The list was rebuilt with this component, so the song is found again by its folder.
            // A chart opened from a file elsewhere may match none, and the index then stays as it
            // was.
            if (songs_[i].folder == state_.song.folder) {
                songIndex_ = static_cast<int>(i);
            }
        }
        FillFields();
        LoadAudio();
        Say("back in the chart editor: " + state_.chartPath);
    }
}

void ChartEditor::Say(const std::string &line) {
    status = line;
    Engine::Log::Info("chart editor: " + line);
}

bool ChartEditor::Open(std::string text, const std::string &source, const std::string &path,
                       const ChartSong &song, int difficulty) {
    try {
        // The text is parsed into a local document first: if it throws, state_ has not been
        // touched and the chart open before stays open.
        ChartDocument doc(text, source);
        ChartEditorState &s = state_;
        s.doc.emplace(std::move(doc));
        s.chartPath = path;
        s.songFolder = song.folder;
        s.song = song;
        s.difficulty = difficulty;
        // The saved text is the document's own output, as in Save, not the file's bytes, so a
        // different spacing in the file does not look like an edit. A chart without a file gets an
        // empty one.
        s.savedText = Engine::FileExists(path) ? s.doc->Text() : std::string();
        // The old steps hold the text of the previous chart; undoing one would put that chart
        // under the new path.
        s.undo.Clear();
        s.selection.clear();
        s.cursorMs = 0.0;
        s.Recheck();
    } catch (const ChartError &e) {
        Say(std::string("cannot open: ") + e.what());
        return false;
    }
    FillFields();
    LoadAudio();
    return true;
}

bool ChartEditor::OpenSong(const ChartSong &song, int difficulty) {
    // The difficulty indexes the list without a check, so callers must pass 0, 1 or 2.
    const std::string path = Engine::Paths::Join(
        song.folder, kDifficulties[static_cast<std::size_t>(difficulty)] + ".json");
    if (!Engine::FileExists(path)) {
        // A missing file still goes through Open, so a new chart meets the same checks as one read
        // from disk. Nothing is written until Save.
        const bool ok = Open(ChartDocument::EmptyChartText(song.title, 150, 2, "dad"), path, path,
                             song, difficulty);
        if (ok) {
            Say("no " + kDifficulties[static_cast<std::size_t>(difficulty)] + ".json in " +
                song.folder + " yet: a new chart at 150 bpm (Save writes it there)");
        }
        return ok;
    }
    std::optional<std::string> text;
    std::string error;
    // A mod's chart is read through ModFolder, which gives its own reason on failure; other charts
    // are read straight from the path. Both leave the reason in error.
    if (!song.modPath.empty()) {
        ModProblem problem;
        text = ModFolder(song.modPath).ReadText(path, &problem);
        error = problem.reason;
    } else {
        text = Engine::ReadFile(path, &error);
    }
    if (!text) {
        Say("cannot read " + path + ": " + error);
        return false;
    }
    if (!Open(std::move(*text), path, path, song, difficulty)) {
        return false;
    }
    Say("opened " + path + " (" + std::to_string(state_.doc->Notes().size()) + " notes)");
    return true;
}

bool ChartEditor::OpenFile(const std::string &path) {
    std::string error;
    std::optional<std::string> text = Engine::ReadFile(path, &error);
    if (!text) {
        Say("cannot read " + path + ": " + error);
        return false;
    }
    const fs::path file(path);
    // The song is made up from the path: ".../Tutorial/easy.json" gives the title "Tutorial" and
    // difficulty 0. A file with another name counts as 2, hard. The mod path stays empty.
    ChartSong song;
    song.folder = file.parent_path().string();
    song.title = file.parent_path().filename().string();
    song.label = song.title;
    int difficulty = 2;
    for (std::size_t d = 0; d < kDifficulties.size(); ++d) {
        if (file.stem() == kDifficulties[d]) {
            difficulty = static_cast<int>(d);
        }
    }
    if (!Open(std::move(*text), path, path, song, difficulty)) {
        return false;
    }
    Say("opened " + path + " (" + std::to_string(state_.doc->Notes().size()) + " notes)");
    return true;
}

bool ChartEditor::Save() {
    ChartEditorState &s = state_;
    if (!s.doc) {
        return false;
    }
    // Without a path the folder picker takes over and the result is false, since nothing has been
    // written yet. The leave question relies on this: it leaves only after a true.
    if (s.chartPath.empty()) {
        StartRoutine(SaveAsRoutine());
        return false;
    }
    const std::string text = s.doc->Text();
    if (const std::string error = FileBackup::Replace(s.chartPath, text); !error.empty()) {
        Say("cannot save " + s.chartPath + ": " + error);
        return false;
    }
    // Reached only once the file is written, so after a failed write the saved text is still the
    // old one.
    s.savedText = text;
    s.Recheck();
    Say("saved " + s.chartPath + " (" + std::to_string(s.doc->Notes().size()) + " notes)");
    return true;
}

Engine::Routine ChartEditor::OpenFileRoutine() {
    FilePicker::Request request =
        FilePicker::ForFile("Select Chart", kTool, PickerFilter{"Charts", {".json"}}, "Open");
    co_await picker.Ask(std::move(request));
    if (picker.confirmed()) {
        OpenFile(picker.paths().front());
    }
}

Engine::Routine ChartEditor::SaveAsRoutine() {
    FilePicker::Request request = FilePicker::ForFolder("Save Chart In", kTool);
    co_await picker.Ask(std::move(request));
    // Frames pass while the picker is open, so the document is checked again after the wait.
    if (!picker.confirmed() || !state_.doc) {
        co_return;
    }
    // The path is set before Save is called; with an empty one Save would start this routine
    // again.
    state_.chartPath =
        Engine::Paths::Join(picker.paths().front(),
                            kDifficulties[static_cast<std::size_t>(state_.difficulty)] + ".json");
    Save();
}

void ChartEditor::LoadAudio() {
    // The old waveform and clips go first. Loading may finish later, so StepPlayback builds the
    // new waveform once waveformBuilt_ is false and the clip has settled.
    waveform_ = Waveform();
    waveformBuilt_ = false;
    playing_ = false;
    instClip_.reset();
    voicesClip_.reset();
    const std::string folder = state_.songFolder;
    const std::string instPath = Engine::Paths::Join(folder, "Inst.ogg");
    const std::string voicesPath = Engine::Paths::Join(folder, "Voices.ogg");
    const ModFolder mod(state_.song.modPath);
    auto allowed = [&](const std::string &path) {
        // A song from a mod must also have the file accepted by its mod folder; for other songs,
        // existing is enough.
        return Engine::FileExists(path) && (state_.song.modPath.empty() || mod.Contains(path));
    };
    if (allowed(instPath)) {
        instClip_ = Engine::AudioClip::Load(instPath);
    } else {
        Say("no Inst.ogg in " + folder + ": the chart is edited without its music");
    }
    // Missing voices pass without a message, unlike missing music: the chart can be played back
    // with Inst.ogg alone.
    if (allowed(voicesPath)) {
        voicesClip_ = Engine::AudioClip::Load(voicesPath);
    }
    // Both sources are set even when a clip is null, so the previous song's audio does not stay
    // attached.
    for (auto [source, clip] : {std::pair{inst.get(), instClip_}, {voices.get(), voicesClip_}}) {
        if (source != nullptr) {
            source->Stop();
            source->clip = clip;
        }
    }
}

void ChartEditor::FillFields() {
    if (!state_.doc) {
        return;
    }
    const ZibSong &chart = state_.doc->chart();
    titleField_ = chart.SongName();
    opponentField_ = chart.Player2();
    speedField_ = std::to_string(chart.Speed());
    bpmField_ = std::to_string(chart.Bpm());
    const int section = state_.doc->SectionAt(state_.cursorMs);
    // Shows the tempo in force at the cursor, whether the section sets it or takes it over from an
    // earlier one.
    sectionBpmField_ = ToolGui::Format3(static_cast<float>(state_.doc->SectionBpm(section)));
}

// --- Edits -----------------------------------------------------------------------------

template <class F> void ChartEditor::Change(const std::string &what, F &&change) {
    ChartEditorState &s = state_;
    if (!s.doc) {
        return;
    }
    // The whole chart is kept as text on both sides of the edit. When the two are equal the edit
    // did nothing to the chart, and no undo step is made, even if the selection moved.
    auto before = std::make_shared<const std::string>(s.doc->Text());
    auto beforeSelection = s.selection;
    change(*s.doc);
    auto after = std::make_shared<const std::string>(s.doc->Text());
    if (*before == *after) {
        return;
    }
    auto afterSelection = s.selection;
    // The steps reach the state through Get and capture no pointer to the component, because they
    // outlive it: after a playtest a new component works with the same undo stack.
    auto restore = [](const std::shared_ptr<const std::string> &text,
                      const std::vector<ChartNote> &selection) {
        ChartEditorState &st = ChartEditorState::Get();
        st.doc.emplace(*text, st.chartPath);
        st.selection = selection;
        st.Recheck();
    };
    s.undo.Push(
        what, [restore, before, beforeSelection] { restore(before, beforeSelection); },
        [restore, after, afterSelection] { restore(after, afterSelection); });
    s.Recheck();
}

bool ChartEditor::Selected(const ChartNote &note) const {
    // The selection holds copies of notes, not indexes, so it still matches after SetNotes has
    // rebuilt the sections.
    return std::any_of(state_.selection.begin(), state_.selection.end(),
                       [&](const ChartNote &n) { return SameNote(n, note); });
}

void ChartEditor::ToggleNote(double ms, int column, double lengthMs) {
    if (!state_.doc || column < 0 || column >= ChartDocument::kColumns) {
        return;
    }
    const ChartNote placed = ChartDocument::Make(ms, column, lengthMs);
    const std::string where = "beat " +
                              ToolGui::Format3(static_cast<float>(state_.doc->BeatAt(ms))) + " " +
                              kColumnNames[column];
    std::vector<ChartNote> notes = state_.doc->Notes();
    // The iterator points into the local list that the lambda below erases from, so that list must
    // not change in between.
    const auto there = std::find_if(notes.begin(), notes.end(),
                                    [&](const ChartNote &n) { return SameNote(n, placed); });
    // A note already in this place is removed whatever its length, and the length passed in then
    // plays no part.
    if (there != notes.end()) {
        Change("remove note at " + where, [&](ChartDocument &doc) {
            notes.erase(there);
            doc.SetNotes(notes);
            state_.selection.clear();
        });
        Say("removed the note at " + where);
        return;
    }
    Change("note at " + where, [&](ChartDocument &doc) {
        notes.push_back(placed);
        doc.SetNotes(notes);
        state_.selection = {placed};
    });
    Say("note at " + where);
}

void ChartEditor::DeleteSelection() {
    if (state_.selection.empty()) {
        return;
    }
    // Counted first, because the edit empties the selection before the message is made.
    const std::size_t n = state_.selection.size();
    Change("delete " + std::to_string(n) + " notes", [&](ChartDocument &doc) {
        std::vector<ChartNote> notes = doc.Notes();
        // Selected reads state_.selection, so the selection can be cleared only after the notes
        // have been erased.
        std::erase_if(notes, [&](const ChartNote &note) { return Selected(note); });
        doc.SetNotes(notes);
        state_.selection.clear();
    });
    Say("deleted " + std::to_string(n) + " notes");
}

void ChartEditor::MirrorSelection() {
    if (state_.selection.empty()) {
        return;
    }
    Change("mirror", [&](ChartDocument &doc) {
        std::vector<ChartNote> notes = doc.Notes();
        // The mirrored notes are gathered apart. Writing them into the selection during the loop
        // would make Selected match notes that were not chosen. Column 5 becomes 4 + 3 - 1 = 6,
        // which stays on the player's side.
        std::vector<ChartNote> mirrored;
        for (ChartNote &note : notes) {
            if (Selected(note)) {
                note.column = ChartDocument::Mirror(note.column);
                mirrored.push_back(note);
            }
        }
        doc.SetNotes(notes);
        state_.selection = mirrored;
    });
    Say("mirrored " + std::to_string(state_.selection.size()) + " notes");
}

void ChartEditor::CopySelection() {
    if (!state_.doc || state_.selection.empty()) {
        return;
    }
    // Opening another chart leaves the clipboard alone, so notes can be carried from one chart to
    // the next.
    state_.clipboard = state_.doc->Copy(state_.selection);
    Say("copied " + std::to_string(state_.clipboard.size()) + " notes");
}

void ChartEditor::Paste() {
    if (!state_.doc || state_.clipboard.empty()) {
        return;
    }
    // The cursor is put on a row, so the first copied note lands there; the others keep their
    // distances in beats and are not snapped.
    const double at = state_.doc->Snap(state_.cursorMs, state_.snap());
    Change("paste", [&](ChartDocument &doc) {
        std::vector<ChartNote> notes = doc.Notes();
        const std::vector<ChartNote> placed = doc.Place(state_.clipboard, at);
        // A pasted note replaces one already in its place.
        std::erase_if(notes, [&](const ChartNote &n) {
            return std::any_of(placed.begin(), placed.end(),
                               [&](const ChartNote &p) { return SameNote(n, p); });
        });
        notes.insert(notes.end(), placed.begin(), placed.end());
        doc.SetNotes(notes);
        // The pasted notes become the selection, ready to be mirrored, lengthened or deleted
        // together.
        state_.selection = placed;
    });
    Say("pasted " + std::to_string(state_.clipboard.size()) + " notes at beat " +
        ToolGui::Format3(static_cast<float>(state_.doc->BeatAt(at))));
}

void ChartEditor::ChangeHold(int rows) {
    if (!state_.doc || state_.selection.empty()) {
        return;
    }
    Change(rows > 0 ? "hold longer" : "hold shorter", [&](ChartDocument &doc) {
        std::vector<ChartNote> notes = doc.Notes();
        std::vector<ChartNote> changed;
        for (ChartNote &note : notes) {
            if (!Selected(note)) {
                continue;
            }
            // The end of the hold moves by a row, not the length. At 150 bpm with 16 rows, a tap
            // at 1600 ms made longer ends at 1700, a length of 100 ms.
            const double end = note.ms() + note.lengthMs();
            double to = doc.Snap(end, state_.snap());
            to = doc.StepRow(to, state_.snap(), rows > 0 ? 1 : -1);
            // Shortening a tap puts the end before the note; the length is held at 0, and since
            // the chart text stays the same, Change makes no undo step.
            note.length = ChartDocument::Ms(std::max(0.0, to - note.ms()));
            changed.push_back(note);
        }
        doc.SetNotes(notes);
        state_.selection = changed;
    });
}

void ChartEditor::SetSectionTempo(std::optional<int64_t> bpm) {
    if (!state_.doc) {
        return;
    }
    const int section = state_.doc->SectionAt(state_.cursorMs);
    // The document refuses such a tempo too, but Change drops its answer, so the check here is
    // what gives the user a message.
    if (bpm && *bpm <= 0) {
        Say("a tempo must be above 0");
        return;
    }
    Change("tempo of section " + std::to_string(section),
           [&](ChartDocument &doc) { doc.SetSectionTempo(section, bpm); });
    Say(bpm ? "section " + std::to_string(section) + " changes the tempo to " + std::to_string(*bpm)
            : "section " + std::to_string(section) + " keeps the tempo before it");
}

// --- Playback --------------------------------------------------------------------------

void ChartEditor::TogglePlayback() {
    Engine::AudioSource *i = inst.get();
    if (i == nullptr || !instClip_ || !instClip_->isLoaded()) {
        Say(instClip_ ? "the music is still loading" : "no music to play");
        return;
    }
    Engine::AudioSource *v = voices.get();
    const double rate = RateAt(state_.rateIndex);
    if (playing_) {
        playing_ = false;
        i->Pause();
        if (v != nullptr) {
            v->Pause();
        }
        Say("paused at " + ToolGui::Format3(static_cast<float>(state_.cursorMs)) + " ms, " +
            std::to_string(hitsPlayed_) + " hit sounds");
        return;
    }
    // Playing starts afresh from the cursor, also after a pause, because the cursor may have been
    // moved meanwhile. Both sources get the same position and rate to stay together; one without a
    // clip is skipped.
    for (Engine::AudioSource *source : {i, v}) {
        if (source != nullptr && source->clip) {
            source->rate = rate;
            source->Stop();
            source->SetTime(static_cast<float>(state_.cursorMs / 1000.0));
            source->Play();
        }
    }
    playing_ = true;
    // Hit sounds are looked for after this time, so notes before the starting point stay silent.
    lastPlayedMs_ = state_.cursorMs;
    hitsPlayed_ = 0;
    Say("playing from " + ToolGui::Format3(static_cast<float>(state_.cursorMs)) + " ms at " +
        ToolGui::Format3(static_cast<float>(rate)) + "x");
}

void ChartEditor::StepPlayback() {
    // Waits until loading has ended, well or badly. The flag is set before the result is looked
    // at, so the waveform is built, or the failure reported, once per song.
    if (!waveformBuilt_ && instClip_ &&
        instClip_->loadState() != Engine::AudioDataLoadState::Loading &&
        instClip_->loadState() != Engine::AudioDataLoadState::Unloaded) {
        waveformBuilt_ = true;
        if (instClip_->isLoaded()) {
            waveform_ = Waveform(*instClip_);
            Say("music ready: " + ToolGui::Format3(instClip_->length()) + " s");
        } else {
            Say("the music of " + state_.songFolder + " does not decode: " + instClip_->error());
        }
    }
    if (!playing_) {
        return;
    }
    Engine::AudioSource *i = inst.get();
    // The music has stopped by itself, for example at its end. The cursor keeps the last time it
    // was given.
    if (i == nullptr || !i->isPlaying()) {
        playing_ = false;
        return;
    }
    const double now = static_cast<double>(i->time()) * 1000.0;
    if (state_.hitSounds && state_.doc) {
        for (const ChartNote &note : state_.doc->Notes()) {
            // The span excludes the last time and includes the present one, so a note on the
            // border does not sound in two frames running.
            if (note.ms() > lastPlayedMs_ && note.ms() <= now) {
                if (Engine::AudioSource *h = hits.get()) {
                    h->PlayOneShot(hitClip_, 0.8f);
                }
                ++hitsPlayed_;
                // One tick a frame is enough: a chord, or several notes passed in the same frame,
                // sounds once and counts once in hitsPlayed_.
                break;
            }
        }
    }
    lastPlayedMs_ = now;
    state_.cursorMs = now;
}

// --- Keys and leaving ------------------------------------------------------------------

void ChartEditor::Leave() {
    if (Engine::AudioSource *i = inst.get()) {
        i->Stop();
    }
    // Without this the next visit would find the old chart, as after a playtest. When Leave comes
    // from a key, the rest of the frame still draws, and panel and timeline take their path for no
    // document.
    ChartEditorState::Reset();
    if (quitAfter_) {
        Engine::Application::Quit(0);
    } else {
        ToolScenes::BackToToolList();
    }
}

void ChartEditor::OnDestroy() {
    // The guard set in Start captures this component, so it must be gone before the component is.
    Engine::Application::SetCloseGuard({});
}

void ChartEditor::HandleKeys() {
    using Engine::Input;
    namespace K = Engine::KeyCode;
    ChartEditorState &s = state_;
    // Handled before the check for a document, so Escape also works when no chart is open.
    if (Input::GetKeyDown(K::Escape)) {
        if (s.unsaved) {
            leave_.Ask();
            Say("the chart has unsaved changes: save, leave without saving or stay?");
        } else {
            Leave();
        }
        return;
    }
    if (const std::string step = s.undo.HandleKeys(); !step.empty()) {
        Say("undid or redid: " + step);
    }
    if (!s.doc) {
        return;
    }
    const int snap = s.snap();
    if (Input::GetKeyDown(K::Space)) {
        TogglePlayback();
    }
    if (Input::GetKeyDown(K::Return)) {
        Playtest();
        // Playtest may already have asked for another scene, so no further key is handled in this
        // frame.
        return;
    }
    if (Ctrl()) {
        if (Input::GetKeyDown(K::S)) {
            Save();
        }
        if (Input::GetKeyDown(K::C)) {
            CopySelection();
        }
        if (Input::GetKeyDown(K::V)) {
            Paste();
        }
        if (Input::GetKeyDown(K::A)) {
            s.selection = s.doc->Notes();
        }
        // With Ctrl held the keys below are not looked at, so Ctrl with a digit or a letter does
        // not also place or change notes.
        return;
    }
    // During playback StepPlayback writes the cursor from the music, which would undo a move made
    // here.
    if (!playing_) {
        if (Input::GetKeyDown(K::DownArrow)) {
            s.cursorMs = s.doc->StepRow(s.cursorMs, snap, 1);
        }
        if (Input::GetKeyDown(K::UpArrow)) {
            s.cursorMs = s.doc->StepRow(s.cursorMs, snap, -1);
        }
        if (Input::GetKeyDown(K::PageDown)) {
            // From the last section this goes on past the chart's end, where SectionStartMs
            // continues at the last tempo.
            s.cursorMs = s.doc->SectionStartMs(s.doc->SectionAt(s.cursorMs) + 1);
        }
        if (Input::GetKeyDown(K::PageUp)) {
            const int section = s.doc->SectionAt(s.cursorMs);
            const double start = s.doc->SectionStartMs(section);
            // More than 1 ms into a section goes to its start, otherwise to the one before: with a
            // section starting at 1600 ms, 1700 gives 1600, and 1600 gives the previous start.
            // Before section 0 the answer is 0.
            s.cursorMs = s.doc->SectionStartMs(s.cursorMs - start > 1.0 ? section : section - 1);
        }
        if (Input::GetKeyDown(K::Home)) {
            s.cursorMs = 0.0;
        }
        if (Input::GetKeyDown(K::End)) {
            s.cursorMs = s.doc->SectionStartMs(s.doc->sectionCount() - 1);
        }
    }
    // 1 to 8 place (or remove) a note at the playhead: the keyboard's way to chart.
    for (int c = 0; c < ChartDocument::kColumns; ++c) {
        // Relies on the key codes of the digits following one another. It works during playback
        // too, placing notes at the row nearest the playhead.
        if (Input::GetKeyDown(K::Alpha1 + c)) {
            ToggleNote(s.doc->Snap(s.cursorMs, snap), c);
        }
    }
    if (Input::GetKeyDown(K::Delete) || Input::GetKeyDown(K::Backspace)) {
        DeleteSelection();
    }
    if (Input::GetKeyDown(K::M)) {
        MirrorSelection();
    }
    if (Input::GetKeyDown(K::E)) {
        ChangeHold(1);
    }
    if (Input::GetKeyDown(K::Q)) {
        ChangeHold(-1);
    }
}

void ChartEditor::Update() {
    // Keys belong to the picker, a text field or the leave question while one of them is in use;
    // otherwise typing a title would place notes and start the music.
    const bool keysFree = !picker.isOpen() && !ToolGui::WantsText() && !leave_.isOpen();
    if (keysFree) {
        HandleKeys();
    }
    // Stands before the frame check, so playback and its hit sounds go on even when no interface
    // frame is being drawn.
    StepPlayback();
    if (!Engine::ImGuiLayer::inFrame()) {
        return;
    }
    ToolGui::ApplyStyle();
    DrawPanel();
    DrawTimeline();
    DrawLeavePrompt();
    picker.Draw();
}

void ChartEditor::DrawLeavePrompt() {
    const char *question =
        quitAfter_ ? "The chart has changes that are not saved. Quit the game?"
                   : "The chart has changes that are not saved. Leave the chart editor?";
    switch (leave_.Draw(question)) {
    case LeaveQuestion::Answer::Stay:
        // Cleared so that a later Escape asks about leaving the editor, not about quitting.
        quitAfter_ = false;
        Say("stayed in the chart editor");
        break;
    case LeaveQuestion::Answer::Save:
        // A failed write, or a Save that turned into the folder picker, gives false, and the chart
        // stays open.
        if (Save()) {
            Leave();
        }
        break;
    case LeaveQuestion::Answer::Discard:
        Say(quitAfter_ ? "quit without saving" : "left without saving");
        Leave();
        break;
    case LeaveQuestion::Answer::None:
        break;
    }
}

// --- Drawing ---------------------------------------------------------------------------

void ChartEditor::DrawPanel() {
    ChartEditorState &s = state_;
    ToolGui::BeginPanel("Chart editor", 0, 0, kPanelWidth, 0);
    std::vector<std::string> labels;
    for (const ChartSong &song : songs_) {
        labels.push_back(song.label);
    }
    ToolGui::Combo("Song", &songIndex_, labels, 240);
    ToolGui::Combo("Difficulty", &s.difficulty, kDifficulties, 120);
    // The index is checked against the list as well, which also covers an empty list.
    if (ToolGui::Button("Open song", 120) && songIndex_ >= 0 &&
        songIndex_ < static_cast<int>(songs_.size())) {
        OpenSong(songs_[static_cast<std::size_t>(songIndex_)], s.difficulty);
    }
    ImGui::SameLine();
    if (ToolGui::Button("Open file", 110) && !picker.isOpen()) {
        StartRoutine(OpenFileRoutine());
    }
    if (!s.doc) {
        ImGui::TextWrapped("Choose a song and a difficulty and press \"Open song\", or open a "
                           "chart file. Escape goes back to the tool list.");
        ImGui::TextWrapped("%s", status.c_str());
        ImGui::End();
        return;
    }
    if (ToolGui::Button("Save", 70)) {
        Save();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Save as", 80) && !picker.isOpen()) {
        StartRoutine(SaveAsRoutine());
    }
    ImGui::TextWrapped("%s%s", s.chartPath.empty() ? "(not saved yet)" : s.chartPath.c_str(),
                       s.unsaved ? "  *unsaved*" : "");
    ImGui::Separator();
    // Taken after the Open button has been handled, because opening a song replaces the document
    // in s.doc.
    ChartDocument &doc = *s.doc;
    if (ToolGui::Field("Title", &titleField_, 200)) {
        Change("title", [&](ChartDocument &d) { d.SetSongName(titleField_); });
    }
    if (ToolGui::Field("Opponent", &opponentField_, 200)) {
        Change("opponent", [&](ChartDocument &d) { d.SetPlayer2(opponentField_); });
    }
    if (ToolGui::Field("Speed", &speedField_, 80)) {
        // A value that is no whole number above 0 leaves the chart as it was; the field and the
        // message are all that change.
        if (const auto v = ToolGui::ParseInt(speedField_); v && *v > 0) {
            Change("speed", [&](ChartDocument &d) { d.SetSpeed(*v); });
        } else {
            Say("the speed is a whole number above 0");
        }
    }
    ImGui::SameLine();
    if (ToolGui::Field("Tempo", &bpmField_, 80)) {
        if (const auto v = ToolGui::ParseInt(bpmField_); v && *v > 0) {
            Change("tempo", [&](ChartDocument &d) { d.SetSongBpm(*v); });
            Say("the song's tempo is " + std::to_string(*v));
        } else {
            Say("the tempo is a whole number above 0");
        }
    }
    ImGui::Separator();
    // Worked out after the Tempo field, since a new tempo can put the cursor in another section.
    // Sections count from 0 in the code and from 1 on the screen.
    const int section = doc.SectionAt(s.cursorMs);
    ImGui::Text("Section %d of %d, beat %s, %s ms", section + 1, doc.sectionCount(),
                ToolGui::Format3(static_cast<float>(doc.BeatAt(s.cursorMs))).c_str(),
                ToolGui::Format3(static_cast<float>(s.cursorMs)).c_str());
    // The cursor may be past the last section, where there is no flag to read, so the box shows as
    // ticked. Changing it there adds the sections up to the cursor.
    bool mustHit = section < doc.sectionCount()
                       ? doc.chart().Sections[static_cast<std::size_t>(section)].MustHitSection()
                       : true;
    if (ToolGui::Check("Player's section", &mustHit)) {
        Change("section side", [&](ChartDocument &d) { d.SetSectionMustHit(section, mustHit); });
    }
    // The result of the field is not used: the tempo is applied by the button beside it.
    ToolGui::Field("Section tempo", &sectionBpmField_, 80);
    ImGui::SameLine();
    if (ToolGui::Button("Change tempo here", 150)) {
        if (const auto v = ToolGui::ParseInt(sectionBpmField_); v && *v > 0) {
            SetSectionTempo(*v);
        } else {
            Say("the tempo is a whole number above 0");
        }
    }
    if (ToolGui::Button("No tempo change here", 180)) {
        SetSectionTempo(std::nullopt);
    }
    ImGui::Separator();
    static const std::vector<std::string> snaps = SnapChoices();
    ToolGui::Combo("Snap", &s.snapIndex, snaps, 80);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100);
    ImGui::SliderFloat("Zoom", &s.pixelsPerBeat, 32.0f, 400.0f, "%.0f px/beat");
    if (ToolGui::Button(playing_ ? "Pause" : "Play", 80)) {
        TogglePlayback();
    }
    ImGui::SameLine();
    static const std::vector<std::string> rates = RateChoices();
    if (ToolGui::Combo("Rate", &s.rateIndex, rates, 80)) {
        // Sets the new rate on the sources at once, so a change is heard during playback;
        // TogglePlayback sets it again at each start.
        for (Engine::AudioSource *source : {inst.get(), voices.get()}) {
            if (source != nullptr) {
                source->rate = RateAt(s.rateIndex);
            }
        }
    }
    ImGui::SameLine();
    ToolGui::Check("Hit sounds", &s.hitSounds);
    ImGui::Separator();
    ImGui::Text("Selected: %zu", s.selection.size());
    if (ToolGui::Button("Copy", 60)) {
        CopySelection();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Paste", 60)) {
        Paste();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Mirror", 70)) {
        MirrorSelection();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Delete", 70)) {
        DeleteSelection();
    }
    if (ToolGui::Button("Hold -", 70)) {
        ChangeHold(-1);
    }
    ImGui::SameLine();
    if (ToolGui::Button("Hold +", 70)) {
        ChangeHold(1);
    }
    ImGui::SameLine(0, 20);
    ToolGui::UndoButtons(s.undo, 70);
    ImGui::Separator();
    if (ToolGui::Button("Playtest from here", 200)) {
        Playtest();
    }
    ImGui::SameLine();
    ToolGui::Check("Bot plays", &s.botPlays);
    ImGui::TextWrapped("%s", status.c_str());
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped(
        "Click: place a note (drag down: a hold), or select one (Ctrl: add); "
        "Shift+drag: select a box; right click: remove. 1-8 place at the "
        "playhead, Up/Down and the wheel move it a row, PageUp/PageDown a bar, Home/End to the "
        "first/last. "
        "Space plays, Return playtests, Q/E hold, M mirrors, Delete, Ctrl+C/V/A/S/Z/Y, "
        "Escape leaves.");
    ImGui::PopStyleColor();
    ImGui::End();
}

void ChartEditor::DrawTimeline() {
    ChartEditorState &s = state_;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ToolGui::BeginPanel("Timeline", kPanelWidth, 0, 0, 0, false);
    if (!s.doc) {
        ImGui::End();
        return;
    }
    ChartDocument &doc = *s.doc;
    ImDrawList *draw = ImGui::GetWindowDrawList();
    const float top = 0.0f; // the panel reaches from the top of the screen to its bottom
    const float bottom = screen.y;
    const float ppb = s.pixelsPerBeat;
    const double cursorBeat = doc.BeatAt(s.cursorMs);
    // Heights are linear in beats, not in time, so bars are equally tall at any tempo. With 100
    // pixels a beat and the cursor at beat 4, beat 6 is at 220 + 200 = 420. beatOfY is the
    // inverse, and msOfY holds it at beat 0 or later.
    auto yOfBeat = [&](double beat) {
        return kPlayheadY + static_cast<float>((beat - cursorBeat) * ppb);
    };
    auto beatOfY = [&](float y) { return cursorBeat + (y - kPlayheadY) / ppb; };
    auto msOfY = [&](float y) { return doc.MsAtBeat(std::max(0.0, beatOfY(y))); };

    // The grid takes the mouse: clicks place and select, the wheel moves the playhead.
    const float gridTop = ImGui::GetCursorScreenPos().y;
    ImGui::SetCursorScreenPos(ImVec2(kGridLeft, gridTop));
    // The IsItem calls further down ask about the item added last, which must still be this
    // button. What lies between them goes straight to the draw list; a widget added there would
    // take the mouse handling away from the grid.
    ImGui::InvisibleButton("##grid", ImVec2(GridRight() - kGridLeft, screen.y - gridTop - 8.0f),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 mouse = ImGui::GetIO().MousePos;

    // The music's loudness behind the lanes.
    if (!waveform_.empty()) {
        const float mid = (kGridLeft + GridRight()) * 0.5f;
        const float half = (GridRight() - kGridLeft) * 0.5f;
        for (float y = top; y < bottom; y += 2.0f) {
            const double from = msOfY(y);
            const double to = msOfY(y + 2.0f);
            // Above the song's start msOfY answers 0, so without this the loudness at time 0 would
            // be smeared over the empty space.
            if (beatOfY(y) < 0.0) {
                continue;
            }
            const float w = waveform_.Peak(from, to) * half;
            draw->AddRectFilled(ImVec2(mid - w, y), ImVec2(mid + w, y + 2.0f),
                                IM_COL32(70, 90, 150, 110));
        }
    }
    // Rows of the snap, beats and bars.
    const int snap = s.snap();
    const double rowBeats = 4.0 / snap;
    // Rounded down to a whole row, so the first line is at or above the top edge and the rows keep
    // to the bars while scrolling. A snap of 16 gives rows of 0.25 beats.
    const double firstBeat = std::max(0.0, std::floor(beatOfY(top) / rowBeats) * rowBeats);
    // The cells move with the chart, so the labels of the previous frame are dropped before this
    // frame's are added.
    ToolGui::ForgetPrefix("Beat ");
    for (double b = firstBeat; yOfBeat(b) < bottom; b += rowBeats) {
        const float y = yOfBeat(b);
        // Adding rows of 1/3 beat can give 3.9999999 instead of 4, whose remainder would be nearly
        // 4. The small addition carries it over, and the remainder then falls below the 1e-3
        // tested for a bar or a beat.
        const double inBar = std::fmod(b + 1e-6, 4.0);
        const double inBeat = std::fmod(b + 1e-6, 1.0);
        const ImU32 colour = inBar < 1e-3    ? IM_COL32(230, 230, 240, 200)
                             : inBeat < 1e-3 ? IM_COL32(150, 150, 170, 140)
                                             : IM_COL32(90, 90, 110, 90);
        // One line for each half, which leaves the gap between the sides open.
        for (int side = 0; side < 2; ++side) {
            draw->AddLine(ImVec2(ColumnX(side * 4), y),
                          ImVec2(ColumnX(side * 4 + 3) + kColumnWidth, y), colour,
                          inBar < 1e-3 ? 2.0f : 1.0f);
        }
        if (inBar < 1e-3) {
            const std::string label =
                "bar " + std::to_string(static_cast<int>(std::lround(b / 4.0)));
            draw->AddText(ImVec2(kGridLeft - 64, y - 8), IM_COL32(230, 230, 240, 255),
                          label.c_str());
        }
        // Every cell of the row can be clicked by label from an input script.
        const std::string beat = ToolGui::Format3(static_cast<float>(b));
        for (int c = 0; c < ChartDocument::kColumns; ++c) {
            ToolGui::TrackRect("Beat " + beat + " " + kColumnNames[c],
                               Engine::Rect(ColumnX(c), y - 4.0f, kColumnWidth, 8.0f));
        }
    }
    for (int c = 0; c <= ChartDocument::kColumns; ++c) {
        const float x = c < ChartDocument::kColumns ? ColumnX(c) : GridRight();
        VerticalLine(draw, x, top, bottom);
    }
    // The loop draws the left edge of the columns and the right end of the grid; because of the
    // gap, the opponent's half needs a right edge of its own.
    VerticalLine(draw, ColumnX(3) + kColumnWidth, top, bottom);
    draw->AddText(ImVec2(ColumnX(0), top + 4), IM_COL32(200, 200, 220, 255), "Opponent");
    draw->AddText(ImVec2(ColumnX(4), top + 4), IM_COL32(200, 200, 220, 255), "Player");
    // Tempo changes, at their sections' starts.
    for (int sec = 0; sec < doc.sectionCount(); ++sec) {
        const auto &section = doc.chart().Sections[static_cast<std::size_t>(sec)];
        if (!section.ChangeBpm().value_or(false)) {
            continue;
        }
        const float y = yOfBeat(4.0 * sec);
        if (y > top - 20 && y < bottom) {
            const std::string text = std::to_string(section.NewBpm().value_or(0)) + " bpm";
            draw->AddText(ImVec2(GridRight() + 8, y - 8), IM_COL32(255, 200, 80, 255),
                          text.c_str());
        }
    }
    // The notes and their holds.
    std::vector<ChartNote> notes = doc.Notes();
    // The note being placed is not in the chart until the button is released, so it is added to
    // this frame's list to be seen.
    if (placing_) {
        notes.push_back(*placing_);
    }
    for (const ChartNote &note : notes) {
        const float y = yOfBeat(doc.BeatAt(note.ms()));
        // Head and end are turned into beats separately, so a hold across a tempo change reaches
        // the right row.
        const float yEnd = yOfBeat(doc.BeatAt(note.ms() + note.lengthMs()));
        // Tests the end against the top and the head against the bottom, so a long hold that
        // started above the screen is still drawn. The 20 pixels leave room for the head and its
        // selection frame.
        if (yEnd < top - 20 || y > bottom + 20) {
            continue;
        }
        const float x = ColumnX(note.column);
        const ImU32 colour = kLaneColours[note.lane()];
        // The hold comes first so that the head is drawn over it.
        if (note.lengthMs() > 0.0) {
            draw->AddRectFilled(ImVec2(x + kColumnWidth * 0.4f, y),
                                ImVec2(x + kColumnWidth * 0.6f, yEnd), colour);
        }
        draw->AddRectFilled(ImVec2(x + 6, y - 8), ImVec2(x + kColumnWidth - 6, y + 8), colour,
                            4.0f);
        if (Selected(note)) {
            draw->AddRect(ImVec2(x + 3, y - 11), ImVec2(x + kColumnWidth - 3, y + 11),
                          IM_COL32(255, 255, 255, 255), 4.0f, 0, 3.0f);
        }
    }
    // The box being dragged.
    if (boxFrom_) {
        // The first corner is kept as a time and a column, not as pixels, so it stays on its place
        // in the chart when the view moves during the drag.
        const float y0 = yOfBeat(doc.BeatAt(boxFrom_->first));
        draw->AddRect(ImVec2(ColumnX(boxFrom_->second), y0), mouse, IM_COL32(255, 255, 255, 200));
    }
    // The playhead.
    draw->AddLine(ImVec2(kGridLeft - 10, kPlayheadY), ImVec2(GridRight() + 10, kPlayheadY),
                  IM_COL32(255, 80, 80, 255), 2.0f);

    // --- The mouse on the grid ---
    const int column = ColumnAtX(mouse.x);
    const double mouseMs = msOfY(mouse.y);
    const double snapped = doc.Snap(mouseMs, snap);
    const double rowMs = doc.RowMs(snapped, snap);
    // The button is activated by the right mouse button too, hence the separate test for a left
    // click.
    if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && column >= 0) {
        // Uses the mouse's own time rather than the snapped one, so notes off the present snap can
        // be hit. The reach is half a row: 50 ms at 150 bpm with 16 rows.
        const std::optional<ChartNote> hit = doc.NoteAt(mouseMs, column, rowMs * 0.5);
        // Shift is looked at before the hit, so a box can be started on top of a note.
        if (Shift()) {
            boxFrom_ = std::pair{mouseMs, column};
        } else if (hit) {
            if (Ctrl()) {
                if (Selected(*hit)) {
                    std::erase_if(s.selection,
                                  [&](const ChartNote &n) { return SameNote(n, *hit); });
                } else {
                    s.selection.push_back(*hit);
                }
            } else {
                s.selection = {*hit};
            }
        } else {
            // Placing only begins here; the chart changes on release, so a note and its dragged
            // hold make one undo step.
            placing_ = ChartDocument::Make(snapped, column);
        }
    }
    if (placing_ && ImGui::IsItemActive()) {
        // Dragging above the note counts as its own time and gives a tap. At 150 bpm with 16 rows,
        // dragging from 1600 to 1930 ms ends at 1900, a hold of 300 ms.
        const double end = doc.Snap(std::max(placing_->ms(), mouseMs), snap);
        placing_->length = ChartDocument::Ms(end - placing_->ms());
    }
    if (ImGui::IsItemDeactivated()) {
        if (placing_) {
            const ChartNote note = *placing_;
            // Cleared before the note goes into the chart, so it is not drawn a second time as
            // still being placed.
            placing_.reset();
            ToggleNote(note.ms(), note.column, note.lengthMs());
        }
        if (boxFrom_) {
            // The corners are put in order, so the box can be dragged up as well as down. The half
            // millisecond allows for notes right on its edge.
            const double a = std::min(boxFrom_->first, mouseMs);
            const double b = std::max(boxFrom_->first, mouseMs);
            const int c0 = std::min(boxFrom_->second, std::max(0, column));
            const int c1 = std::max(boxFrom_->second, column);
            s.selection.clear();
            for (const ChartNote &n : doc.Notes()) {
                if (n.ms() >= a - 0.5 && n.ms() <= b + 0.5 && n.column >= c0 && n.column <= c1) {
                    s.selection.push_back(n);
                }
            }
            boxFrom_.reset();
            Say("selected " + std::to_string(s.selection.size()) + " notes");
        }
    }
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right) && column >= 0) {
        if (const std::optional<ChartNote> hit = doc.NoteAt(mouseMs, column, rowMs * 0.5)) {
            // The note's own time is passed on, not the mouse's, so ToggleNote finds it in place
            // and removes it.
            ToggleNote(hit->ms(), hit->column);
        }
    }
    const float wheel = ImGui::GetIO().MouseWheel;
    if (hovered && wheel != 0.0f && !playing_) {
        const int steps = static_cast<int>(std::lround(std::abs(wheel)));
        // A small wheel movement can round to 0 steps; it still moves one row. A wheel turned
        // down, below 0, goes forward in the song.
        for (int i = 0; i < std::max(1, steps); ++i) {
            s.cursorMs = doc.StepRow(s.cursorMs, snap, wheel < 0 ? 1 : -1);
        }
    }
    ImGui::End();
}

// --- Playtest --------------------------------------------------------------------------

void ChartEditor::Playtest() {
    ChartEditorState &s = state_;
    if (!s.doc) {
        return;
    }
    ToolPlaytestRequest request;
    // The test plays the document's text, including changes that have not been saved.
    request.chartText = s.doc->Text();
    request.chartFile = s.chartPath.empty() ? s.song.title : s.chartPath;
    request.songFolder = s.songFolder;
    request.title = s.song.title;
    request.modPath = s.song.modPath;
    request.difficulty = s.difficulty;
    // A cursor past the end starts at the last section, and the number is turned to count from 1:
    // with 4 sections and the cursor in section 6, the result is 3 + 1 = 4.
    request.fromSection =
        std::clamp(s.doc->SectionAt(s.cursorMs), 0, s.doc->sectionCount() - 1) + 1;
    // Rounded rather than cut off, so a product a hair below a whole number keeps its hundredth.
    request.rateHundredths = static_cast<int>(std::lround(RateAt(s.rateIndex) * 100.0));
    request.bot = s.botPlays;
    request.returnScene = ToolScenes::kChartEditor;
    if (Engine::AudioSource *i = inst.get()) {
        i->Stop();
    }
    // On an error the editor stays and shows the reason. The state is not reset in either case,
    // which is how Start finds the chart on the way back.
    if (const std::string error = ToolPlaytest::Start(request); !error.empty()) {
        Say(error);
        return;
    }
    Say("playtest of " + request.chartFile + " from section " +
        std::to_string(request.fromSection) + " at " +
        PracticeSession::RateText(request.rateHundredths) + (s.botPlays ? " (bot)" : ""));
}

void ToolScenes::BuildChartEditor(Engine::Scene &scene) {
    Engine::Camera::AddMain(scene, {0.06f, 0.06f, 0.09f, 1.0f});
    Engine::GameObject &editor = scene.CreateObject("Chart Editor");
    editor.AddComponent<Engine::ImGuiLayer>();
    auto &tool = editor.AddComponent<ChartEditor>();
    // Each source gets its own object under the editor's, so their positions and rates can be set
    // apart. Music and voices share a sound group, and the hit sounds use the effects group.
    auto source = [&](const char *name, Engine::AudioGroup group) {
        Engine::GameObject &go = scene.CreateObject(name, &editor.transform());
        auto &s = go.AddComponent<Engine::AudioSource>();
        s.group = group;
        return Engine::Handle<Engine::AudioSource>(&s);
    };
    tool.inst = source("Inst", Engine::AudioGroup::Music);
    tool.voices = source("Voices", Engine::AudioGroup::Music);
    tool.hits = source("Hit sounds", Engine::AudioGroup::Effects);
}

} // namespace Marrowbeat
