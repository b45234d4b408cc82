/*
 * Runs the section tool: a grid editor for chart pages with the song's audio beside it.
 * BuildSectionTool sets up the scene, where ExportSong loads and plays the instrumental and the
 * voices while SectionTool edits, imports, exports and playtests the pages. Edits made on the grid
 * go through Change, which refreshes the page's lists and records an undo step. PagesText turns
 * the whole book into chart text, and comparing that with state.savedText tells whether something
 * is not exported yet. Update takes each frame in turn: keys, hold lengths, audio, then the panels
 * and the question about leaving.
 */
#include "editors/SectionTool.h"

#include "chart/ChartError.h"
#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "editors/ChartDocument.h"
#include "editors/ToolGui.h"
#include "editors/ToolPlaytest.h"
#include "editors/ToolScenes.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/net/FileUrl.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ImGuiLayer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace Marrowbeat {

namespace {

// The key the song folder is remembered under: Start reads it, UseFolder writes it and both picker
// requests pass it, so they have to agree on it.
constexpr const char *kTool = "sectionTool";
// Indexed by difficulty and used as the chart's file name, so the entries must be names that
// ExportChart accepts.
const std::vector<std::string> kDifficulties = {"easy", "normal", "hard"};

std::string Round3(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
    return buffer;
}

} // namespace

// --- SectionToolState -------------------------------------------------------------------

SectionToolState &SectionToolState::Get() {
    // Built at the first call and kept until the program ends, which is how the pages outlast a
    // playtest in another scene.
    static SectionToolState state;
    return state;
}

void SectionToolState::Reset() {
    // Assigns a fresh state into the same object, so references to the object itself hold, while
    // pointers to pages or toggles inside it do not.
    Get() = SectionToolState();
}

// --- ExportSong -------------------------------------------------------------------------

void ExportSong::Start() {
    // A tempo already set is kept; 0 or less falls back to 150, the default of ChartSettings as
    // well.
    Songdata::Initialize(Songdata::bpm > 0.0f ? Songdata::bpm : 150.0f);
}

// The running load is stopped first, or an older folder's routine could still set its clip and
// songLoaded after the new one has begun. The song's name is the last part of the path, so
// "songs/test" gives "test"; the path should not end in a slash, as that part would then be empty.
void ExportSong::LoadFolder(const std::string &songFolder) {
    StopRoutine(loading_);
    songLoaded = false;
    audioError.clear();
    folder = songFolder;
    songName = std::filesystem::path(songFolder).filename().string();
    if (auto *i = inst.get()) {
        i->Stop();
    }
    if (auto *v = voices.get()) {
        v->Stop();
    }
    loading_ = StartRoutine(AudioRoutine(songFolder));
}

// Hands its results back through the references, which must live until it finishes; AudioRoutine
// awaits it, so its locals do. The path is taken by value because the routine still needs it after
// suspending. If the request fails, clip stays as the caller passed it and error holds the reason.
Engine::Routine ExportSong::ClipRoutine(std::string path,
                                        Engine::Handle<Engine::AudioSource> &source,
                                        std::shared_ptr<Engine::AudioClip> &clip,
                                        std::string &error) {
    Engine::WebRequest request =
        Engine::WebRequest::GetAudioClip(Engine::FileUrl::FromLocalPath(path));
    co_await request;
    if (request.result() != Engine::WebRequestResult::Success) {
        error = request.error();
        co_return;
    }
    clip = Engine::AudioClip::LoadFromMemory(request.bytes(),
                                             std::filesystem::path(path).filename().string());
    if (auto *s = source.get()) {
        s->clip = clip;
    }
    // Polls ten times a second until decoding has ended either way. A failed decode also ends the
    // loop, so the caller has to look at isLoaded().
    while (clip->loadState() == Engine::AudioDataLoadState::Loading ||
           clip->loadState() == Engine::AudioDataLoadState::Unloaded) {
        co_await Engine::WaitForSeconds{0.1};
    }
}

Engine::Routine ExportSong::AudioRoutine(std::string songFolder) {
    // The request goes through a file URL, which needs an absolute path; the folder as given is
    // kept for the messages.
    const std::string absolute = std::filesystem::absolute(songFolder).lexically_normal().string();
    const std::string instPath = absolute + "/Inst.ogg";
    // A folder without music says so at once, not once a request has come back.
    if (!Engine::FileExists(instPath)) {
        audioError = "no Inst.ogg in " + songFolder;
        Engine::Log::Error("section tool: " + audioError);
        co_return;
    }
    std::shared_ptr<Engine::AudioClip> instClip;
    std::string error;
    co_await ClipRoutine(instPath, inst, instClip, error);
    // No clip means the request itself failed; a clip that came back but did not decode is caught
    // by the next check. The file is looked up again because it may have gone since the first
    // test.
    if (!instClip) {
        audioError = Engine::FileExists(instPath)
                         ? "Inst.ogg in " + songFolder + " cannot be read: " + error
                         : "no Inst.ogg in " + songFolder;
        Engine::Log::Error("section tool: " + audioError);
        co_return;
    }
    if (!instClip->isLoaded()) {
        audioError = "the instrumental of " + songFolder + " does not decode: " + instClip->error();
        Engine::Log::Error("section tool: " + audioError);
        co_return;
    }
    if (Engine::FileExists(songFolder + "/Voices.ogg")) {
        // The song plays without voices that cannot be read.
        const std::string voicesPath = absolute + "/Voices.ogg";
        std::shared_ptr<Engine::AudioClip> voiceClip;
        co_await ClipRoutine(voicesPath, voices, voiceClip, error);
    }
    // Set last, once the instrumental is decoded and the voices have been tried, because Tick
    // neither plays nor seeks before this.
    songLoaded = true;
    Engine::Log::Info("section tool: song ready: " + songFolder);
}

// Keeps instrumental and voices together: each play, pause and seek on the first is repeated on
// the second when it exists. Until a song is loaded it only sets the text to the loading line or
// the error.
void ExportSong::Tick(bool keysFree, float wheel) {
    Engine::AudioSource *i = inst.get();
    Engine::AudioSource *v = voices.get();
    if (!songLoaded || i == nullptr) {
        songStats = audioError.empty() ? "Loading the song's audio..."
                                       : audioError + "\n(the pages can be edited and exported)";
        return;
    }
    if (keysFree && Engine::Input::GetKeyDown(Engine::KeyCode::Space)) {
        if (!i->isPlaying()) {
            // A paused source goes on from where it stood, while a stopped one is started with
            // Play.
            if (i->isPaused()) {
                i->UnPause();
                if (v != nullptr) {
                    v->UnPause();
                }
            } else {
                i->Play();
                if (v != nullptr) {
                    v->Play();
                }
            }
        } else {
            i->Pause();
            if (v != nullptr) {
                v->Pause();
            }
        }
    }
    Songdata::SetSongTime(*i);
    if (wheel != 0.0f) {
        const float length = i->clip ? i->clip->length() : 0.0f;
        // One unit of wheel moves a tenth of a second, and a positive wheel goes back: at 5.0 s a
        // wheel of -3 leads to 5.3 s. Without a clip the length is 0 and so is the target. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        const float to = std::clamp(i->time() - wheel / 10.0f, 0.0f, std::max(0.0f, length));
        i->SetTime(to);
        if (v != nullptr) {
            v->SetTime(to);
        }
        // songPosition was set from the source just before the seek, so a value beyond the target
        // means the song went backwards; the clock is then initialized again at the same tempo.
        if (Songdata::songPosition > to) {
            Songdata::Initialize(Songdata::bpm);
        }
    }
    char text[256];
    std::snprintf(text, sizeof text, "Bpm:%s\nSong Time:%s/%s\nBeat:%d\nBar:%d\nSection:%d",
                  ToolGui::Format3(Songdata::bpm).c_str(), Round3(i->time()).c_str(),
                  ToolGui::Format3(i->clip ? i->clip->length() : 0.0f).c_str(),
                  Songdata::beatNumber, Songdata::barNumber, Songdata::currSection);
    songStats = text;
}

// --- SectionTool ------------------------------------------------------------------------

void SectionTool::Awake() {
    ToolGui::Forget();
    // Relies on BuildSectionTool giving the object this exact name and creating it before the
    // tool. If it is not found, the handle stays empty, which is why its users test get() first.
    if (Engine::GameObject *debug = Engine::GameObject::Find("Debug menu")) {
        exportSong = Engine::Handle<ExportSong>(debug->GetComponent<ExportSong>());
    }
}

void SectionTool::Start() {
    const bool back = ToolPlaytest::Finish();
    // Closing the window with pages not exported asks first, as Escape does.
    Engine::Application::SetCloseGuard([this] {
        if (PagesText(true) == state.savedText) {
            return true;
        }
        quitAfter_ = true;
        leave_.Ask();
        Say("the window is closing with pages not exported: export, quit or stay?");
        return false;
    });
    // A folder already in the state wins, as when coming back from a playtest; the remembered
    // folder and the selected song's folder only fill in for an empty one.
    std::string folder = state.folder;
    if (folder.empty()) {
        // The song folder chosen last time, else the selected song's.
        folder = Engine::SettingsStore::GetString(FilePicker::FolderKey(kTool));
        if (folder.empty() || !Engine::DirectoryExists(folder)) {
            folder = GlobalDataRudiv::songPath + GlobalDataRudiv::songNameToLoad;
        }
    }
    // An empty savedText marks a fresh state, whose untouched pages become the baseline. This must
    // come before UseFolder, which opens the folder's chart only if the pages equal savedText.
    // After a playtest the old baseline stays, so edits made before it still count as not
    // exported.
    if (state.savedText.empty()) {
        state.savedText = PagesText(true);
    }
    UseFolder(folder);
    // Said last, so that it replaces any line the import in UseFolder left in the status.
    if (back) {
        Say("back in the section tool from the playtest");
    }
}

void SectionTool::UseFolder(const std::string &folder) {
    folderField_ = folder;
    if (ExportSong *song = exportSong.get()) {
        song->LoadFolder(folder);
    }
    FilePicker::RememberFolder(kTool, folder);
    // A folder that has a chart opens it into the pages, unless they hold edits of their own.
    const std::string chart =
        folder + "/" + kDifficulties[static_cast<std::size_t>(difficulty)] + ".json";
    if (Engine::FileExists(chart) && PagesText(true) == state.savedText) {
        ImportChart(chart);
    }
}

void SectionTool::Say(const std::string &line) {
    status = line;
    Engine::Log::Info("section tool: " + line);
}

// Runs the change at once and records the whole page before and after it. The change must
// therefore touch only the given page, since undo and redo bring back nothing else. The lists are
// rebuilt before the second copy is taken, so a redone page has lists that match its toggles.
template <class F> void SectionTool::Change(const std::string &what, int page, F &&change) {
    SectionId &target = book.sectionView[static_cast<std::size_t>(page)];
    const SectionId before = target;
    change();
    for (SectionLane &lane : target.lanes) {
        lane.UpdateList();
    }
    const SectionId after = target;
    SectionBook *pages = &book; // the tool's state, which outlives the scene
    auto restore = [pages, page](const SectionId &shown) {
        pages->sectionView[static_cast<std::size_t>(page)] = shown;
    };
    undo.Push(
        what, [restore, before] { restore(before); }, [restore, after] { restore(after); });
}

// The selection is kept as indices and looked up on each call, so undo may overwrite the page in
// between. The pointer returned is good only until the pages are replaced, so it should not be
// stored.
StepToggle *SectionTool::Selected() {
    if (!lastPlacedNote) {
        return nullptr;
    }
    return &book.sectionView[static_cast<std::size_t>(lastPlacedNote->page)]
                .lanes[static_cast<std::size_t>(lastPlacedNote->lane)]
                .toggles[static_cast<std::size_t>(lastPlacedNote->step)];
}

void SectionTool::Flip(int lane, int step) {
    // Has to be set before Change, because the lambda finds its toggle through Selected().
    lastPlacedNote = StepRef{book.sectionId, lane, step};
    Change("step " + std::to_string(step + 1) + " of " + SectionBook::kLaneNames[lane],
           book.sectionId, [&] {
               StepToggle &t = *Selected();
               t.isOn = !t.isOn;
               // Zeroes the hold length of a step just switched off before the second copy is
               // taken; undoing the flip brings the length back from the first copy.
               t.Settle();
           });
}

void SectionTool::HoldAdd() {
    if (StepToggle *t = Selected()) {
        // Works on the page of the step clicked last, which need not be the page shown.
        Change("hold length", lastPlacedNote->page, [&] { t->AddToCounter(); });
    }
}

void SectionTool::HoldSubtract() {
    if (StepToggle *t = Selected()) {
        Change("hold length", lastPlacedNote->page, [&] { t->SubtractFromCounter(); });
    }
}

// The result counts only when ok is true; otherwise it is the default settings, 150 bpm included,
// and must not be exported. The tempo has to be above 0, while any whole number passes as the
// speed.
ChartSettings SectionTool::Settings(bool &ok) {
    ChartSettings settings;
    ExportSong *song = exportSong.get();
    const auto bpm = ToolGui::ParseInt(state.bpm);
    const auto speed = ToolGui::ParseInt(state.scrollSpeed);
    ok = bpm && *bpm > 0 && speed;
    if (!ok) {
        return settings;
    }
    settings.song = song != nullptr ? song->songName : std::string();
    settings.player2 = player2;
    settings.bpm = *bpm;
    settings.speed = *speed;
    settings.needsVoices = Engine::FileExists(state.folder + "/Voices.ogg");
    return settings;
}

// Gives an empty string when the tempo or speed is not valid, so a caller can tell that from a
// chart, which is never empty. With asEdits the text serves for comparing: notes, sides, tempo,
// speed and opponent count as edits. The side of a page after the last note is not in the text, so
// switching it alone is no edit.
std::string SectionTool::PagesText(bool asEdits) {
    // Gather reads the lists, and Update's Settle changes toggles without rebuilding them, so
    // every page is refreshed first.
    for (SectionId &page : book.sectionView) {
        for (SectionLane &lane : page.lanes) {
            lane.UpdateList();
        }
    }
    bool ok = false;
    ChartSettings settings = Settings(ok);
    if (asEdits) {
        // What the folder gives (the song's name, whether it has voices) is no edit.
        settings.song.clear();
        settings.needsVoices = false;
    }
    return ok ? ChartFromPages(book, settings) : std::string();
}

// Returns true only once the chart is written; Update leaves the tool on that answer alone.
bool SectionTool::ExportChartNow() {
    ExportSong *song = exportSong.get();
    if (song == nullptr || song->folder.empty()) {
        Say("choose the song folder first");
        return false;
    }
    bool ok = false;
    const ChartSettings settings = Settings(ok);
    if (!ok) {
        Say("the tempo and the speed must be whole numbers (tempo above 0)");
        return false;
    }
    // Taken before the export for a second reason too: PagesText rebuilds the lists that
    // ExportChart reads. It becomes the new baseline only if the write succeeds, so after a
    // failure the pages still count as changed.
    const std::string text = PagesText(true);
    const std::string name = kDifficulties[static_cast<std::size_t>(difficulty)];
    const std::string error = ExportChart(book, settings, song->folder, name);
    if (!error.empty()) {
        Say("export failed: " + error);
        return false;
    }
    state.savedText = text;
    Say("exported " + song->folder + "/" + name + ".json at " + std::to_string(settings.bpm) +
        " bpm");
    return true;
}

// Builds the chart into a separate book and swaps it in at the end, so a file that cannot be read
// or parsed leaves the current pages alone. Notes that the grid cannot hold are counted in left
// and reported.
bool SectionTool::ImportChart(const std::string &path) {
    std::string error;
    const std::optional<std::string> text = Engine::ReadFile(path, &error);
    if (!text) {
        Say("cannot import: " + error);
        return false;
    }
    std::optional<ChartDocument> doc;
    try {
        doc.emplace(*text, path);
    } catch (const ChartError &e) {
        Say(std::string("cannot import: ") + e.what());
        return false;
    }
    const ZibSong &chart = doc->chart();
    SectionBook pages;
    const double stepMs = 60000.0 / static_cast<double>(chart.Bpm()) / 4.0;
    int left = 0;
    for (int s = 0; s < std::min(doc->sectionCount(), SectionBook::kPages); ++s) {
        pages.sectionView[static_cast<std::size_t>(s)].mustHitSection =
            chart.Sections[static_cast<std::size_t>(s)].MustHitSection();
    }
    for (const ChartNote &note : doc->Notes()) {
        // At 150 bpm a step is 100 ms, so a note at 3500 ms is step 35: page 2, step 3 of the
        // page. One at 3550 ms lies at 35.5 and is left out. The tolerance of a hundredth of a
        // step, here 1 ms, takes in times rounded to three decimals.
        const double steps = note.ms() / stepMs;
        const auto step = static_cast<long>(std::lround(steps));
        const long page = step / 16;
        const bool onStep = std::abs(steps - static_cast<double>(step)) < 0.01;
        // The pages run at one tempo: a note after a tempo change has no step of its own.
        if (!onStep || page >= SectionBook::kPages ||
            doc->SectionAt(note.ms()) != static_cast<int>(page) ||
            doc->SectionBpm(static_cast<int>(page)) != static_cast<double>(chart.Bpm())) {
            ++left;
            continue;
        }
        SectionId &shown = pages.sectionView[static_cast<std::size_t>(page)];
        if (note.player() != shown.mustHitSection) {
            ++left; // a page holds one side's notes
            continue;
        }
        StepToggle &t = shown.lanes[static_cast<std::size_t>(note.lane())]
                            .toggles[static_cast<std::size_t>(step % 16)];
        t.isOn = true;
        // Rounded to whole steps, halves upwards: 250 ms at 150 bpm is 2.5 steps and becomes 3.
        t.HoldNoteTime = static_cast<int32_t>(std::lround(note.lengthMs() / stepMs));
        t.AddUiElement();
    }
    for (SectionId &page : pages.sectionView) {
        for (SectionLane &lane : page.lanes) {
            lane.UpdateList();
        }
    }
    book = std::move(pages);
    // The undo entries hold pages of the book just replaced and would put them back among the new
    // ones.
    undo.Clear();
    lastPlacedNote.reset();
    state.bpm = std::to_string(chart.Bpm());
    state.scrollSpeed = std::to_string(chart.Speed());
    player2 = chart.Player2();
    Songdata::Initialize(static_cast<float>(chart.Bpm()));
    // Comes after tempo, speed and opponent are set, since PagesText reads them. The baseline is
    // the pages as imported, not the file, so notes left out do not count as an edit.
    state.savedText = PagesText(true);
    std::string line = "imported " + path + ": " + std::to_string(doc->sectionCount()) +
                       " sections at " + state.bpm + " bpm, opponent " + player2;
    if (left > 0) {
        line += "; " + std::to_string(left) +
                " notes left out (the other side's in a section, off the steps, after a tempo "
                "change or past page 99): exporting writes the chart without them";
    }
    Say(line);
    return true;
}

// Plays the pages as they stand, without writing the chart file. The text is parsed here first,
// both to count its sections and to report a chart error while still in the tool.
void SectionTool::Playtest() {
    const std::string text = PagesText();
    if (text.empty()) {
        Say("the tempo and the speed must be whole numbers (tempo above 0)");
        return;
    }
    ExportSong *song = exportSong.get();
    ToolPlaytestRequest request;
    request.chartText = text;
    request.songFolder = state.folder;
    request.title = song != nullptr ? song->songName : std::string();
    request.chartFile = request.title + " (the section tool's pages)";
    request.difficulty = difficulty;
    try {
        const ChartDocument doc(text, request.chartFile);
        // Sections in the request count from 1, and a page after the last note falls back to the
        // last section: page 12 of a chart with 5 sections gives min(12, 4) + 1 = 5.
        request.fromSection = std::min(book.sectionId, doc.sectionCount() - 1) + 1;
    } catch (const ChartError &e) {
        Say(std::string("cannot playtest: ") + e.what());
        return;
    }
    request.bot = botPlays;
    request.returnScene = ToolScenes::kSectionTool;
    if (const std::string error = ToolPlaytest::Start(request); !error.empty()) {
        Say(error);
        return;
    }
    Say("playtest of the pages from section " + std::to_string(request.fromSection) +
        (botPlays ? " (bot)" : ""));
}

// Drops the state first because it would otherwise outlive the scene and bring these pages back at
// the next visit.
void SectionTool::Leave() {
    SectionToolState::Reset();
    if (quitAfter_) {
        Engine::Application::Quit(0);
    } else {
        ToolScenes::BackToToolList();
    }
}

void SectionTool::OnDestroy() {
    // The guard installed in Start points at this component, so it must not remain once the
    // component is gone.
    Engine::Application::SetCloseGuard({});
}

Engine::Routine SectionTool::BrowseRoutine() {
    FilePicker::Request request = FilePicker::ForFolder("Select Song Folder", kTool);
    co_await picker.Ask(std::move(request));
    if (picker.confirmed()) {
        UseFolder(picker.paths().front());
    }
}

// Calls LoadFolder rather than UseFolder, which could open the chart of the current difficulty
// instead of the one picked. Audio is reloaded only when the chart lies in another folder.
Engine::Routine SectionTool::ImportRoutine() {
    FilePicker::Request request =
        FilePicker::ForFile("Select Chart", kTool, PickerFilter{"Charts", {".json"}}, "Import");
    co_await picker.Ask(std::move(request));
    if (picker.confirmed()) {
        const std::string path = picker.paths().front();
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (folder != state.folder) {
            folderField_ = folder;
            if (ExportSong *song = exportSong.get()) {
                song->LoadFolder(folder);
            }
        }
        ImportChart(path);
    }
}

void SectionTool::Update() {
    using Engine::Input;
    namespace K = Engine::KeyCode;
    // Keys belong to the tool only while neither the picker, a text field nor the leave question
    // needs them; otherwise typing a space would start the song.
    const bool keysFree = !picker.isOpen() && !ToolGui::WantsText() && !leave_.isOpen();
    if (keysFree) {
        if (Input::GetKeyDown(K::Return)) {
            Playtest();
            return;
        }
        // Escape with pages that differ from the chart last exported or imported asks first.
        if (Input::GetKeyDown(K::Escape) && PagesText(true) != state.savedText) {
            leave_.Ask();
            Say("the pages have changes that are not exported: export, leave or stay?");
        } else if (ToolGui::HandleToolKeys(undo, [this](const std::string &line) { Say(line); })) {
            SectionToolState::Reset();
            return;
        }
    }
    // Each frame an off toggle loses its hold length (its markers stay until redrawn).
    for (SectionLane &lane : book.Shown().lanes) {
        for (StepToggle &t : lane.toggles) {
            t.Settle();
        }
    }
    if (ExportSong *song = exportSong.get()) {
        // With the picker open the wheel counts as 0, so scrolling there does not seek the song.
        song->Tick(keysFree, picker.isOpen() ? 0.0f : Input::mouseScrollDelta().y);
    }
    // ImGui calls need an open frame. Keys and audio are handled above this, so they go on without
    // one.
    if (!Engine::ImGuiLayer::inFrame()) {
        return;
    }
    ToolGui::ApplyStyle();
    DrawPages();
    DrawDebugPanel();
    switch (leave_.Draw(quitAfter_
                            ? "The pages have changes that are not exported. Quit the game?"
                            : "The pages have changes that are not exported. Leave the section "
                              "tool?")) {
    case LeaveQuestion::Answer::Stay:
        // Cleared so that a later Escape leads back to the tool list and does not quit the game.
        quitAfter_ = false;
        Say("stayed in the section tool");
        break;
    case LeaveQuestion::Answer::Save:
        // If the export fails the tool stays open, with the reason in the status line.
        if (ExportChartNow()) {
            Leave();
        }
        break;
    case LeaveQuestion::Answer::Discard:
        Say("left without exporting");
        Leave();
        break;
    case LeaveQuestion::Answer::None:
        break;
    }
    picker.Draw();
}

void SectionTool::DrawPages() {
    ToolGui::BeginPanel("Section tool", 0, 0, 0, 400, false);
    if (ToolGui::Button("<", 40)) {
        book.SubtractSectionId();
    }
    ImGui::SameLine();
    ImGui::Text("Section %d", book.sectionId);
    ImGui::SameLine();
    if (ToolGui::Button(">", 40)) {
        book.AddSectionId();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Clear page", 110)) {
        Change("clear page " + std::to_string(book.sectionId), book.sectionId,
               [&] { book.CallFuncion(); });
    }
    ImGui::SameLine();
    // Taken after the page buttons, so the rest of the panel works on the page they have just
    // chosen.
    SectionId &page = book.Shown();
    // The checkbox writes to a copy, because Change must see the page with its old side when it
    // takes the first snapshot.
    bool mustHit = page.mustHitSection;
    if (ToolGui::Check("Player's section", &mustHit)) {
        Change("section side", book.sectionId, [&] { page.mustHitSection = mustHit; });
    }
    ImGui::SameLine(0, 40);
    StepToggle *selected = Selected();
    ImGui::Text("Hold: %d", selected != nullptr ? selected->HoldNoteTime : 0);
    ImGui::SameLine();
    if (ToolGui::Button("Hold -", 60)) {
        HoldSubtract();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Hold +", 60)) {
        HoldAdd();
    }
    ImGui::SameLine(0, 40);
    // Undo assigns a page in place, so the page reference stays valid for the grid below.
    ToolGui::UndoButtons(undo, 70);
    ImGui::Separator();
    for (int lane = 0; lane < 4; ++lane) {
        ImGui::Text("%-6s", SectionBook::kLaneNames[lane]);
        for (int step = 0; step < 16; ++step) {
            // The first step has a fixed offset so that the lanes line up; steps 4, 8 and 12 get a
            // wider gap, 14 against 4, which sets the beats apart.
            ImGui::SameLine(step == 0 ? 70.0f : 0.0f, step % 4 == 0 ? 14.0f : 4.0f);
            const StepToggle &t =
                page.lanes[static_cast<std::size_t>(lane)].toggles[static_cast<std::size_t>(step)];
            // Kept in a variable because a click moves lastPlacedNote between the push and the pop
            // of the border style, and the two must match.
            const bool isSelected = lastPlacedNote && lastPlacedNote->page == book.sectionId &&
                                    lastPlacedNote->lane == lane && lastPlacedNote->step == step;
            ImGui::PushStyleColor(ImGuiCol_Button, t.isOn ? ImVec4(0.95f, 0.7f, 0.25f, 1.0f)
                                                          : ImVec4(0.22f, 0.22f, 0.3f, 1.0f));
            if (isSelected) {
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            }
            const std::string label =
                std::string(SectionBook::kLaneNames[lane]) + " " + std::to_string(step + 1);
            // ImGui hides what follows "##" but still uses it as the id, so each button stays
            // blank and distinct by lane and step.
            const std::string id = "##" + label;
            if (ImGui::Button(id.c_str(), ImVec2(62, 62))) {
                Flip(lane, step);
            }
            ToolGui::Track(label);
            if (isSelected) {
                ImGui::PopStyleVar();
            }
            ImGui::PopStyleColor();
            // One marker per held step, under the toggle.
            const ImVec2 min = ImGui::GetItemRectMin();
            ImDrawList *draw = ImGui::GetWindowDrawList();
            // Twelve is what fits: marker 11 spans 59 to 62 pixels from the left edge of a button
            // 62 wide. Longer holds show twelve markers, and the full number stands in the Hold
            // text.
            for (int m = 0; m < t.markers && m < 12; ++m) {
                draw->AddRectFilled(ImVec2(min.x + 4 + static_cast<float>(m) * 5, min.y + 50),
                                    ImVec2(min.x + 7 + static_cast<float>(m) * 5, min.y + 58),
                                    IM_COL32(255, 255, 255, 220));
            }
        }
    }
    ImGui::TextWrapped(
        "Click a step to place or remove a note; Hold +/- sets the length of the "
        "step clicked last. Space plays and pauses, the wheel seeks, Return playtests "
        "the pages from the page shown, Escape leaves, Ctrl+Z / Ctrl+Y.");
    ImGui::End();
}

void SectionTool::DrawDebugPanel() {
    ExportSong *song = exportSong.get();
    if (song == nullptr) {
        return;
    }
    ToolGui::BeginPanel("Debug menu", 0, 400, 0, 0, false);
    ImGui::Columns(2, nullptr, false);
    if (ToolGui::Field("Song folder", &folderField_, 420)) {
        UseFolder(folderField_);
    }
    // The isOpen test, here and at the import button, keeps a second routine from asking a picker
    // already in use.
    if (ToolGui::Button("Browse", 100) && !picker.isOpen()) {
        StartRoutine(BrowseRoutine());
    }
    ImGui::SameLine();
    if (ToolGui::Button("Reload audio", 120)) {
        // Loads only the audio; the pages stay as they are and no chart is opened, unlike with
        // UseFolder.
        song->LoadFolder(folderField_);
    }
    ImGui::SameLine();
    if (ToolGui::Button("Play / Pause", 120) && song->songLoaded) {
        if (Engine::AudioSource *i = song->inst.get(); i != nullptr && i->isPlaying()) {
            i->Pause();
            if (auto *v = song->voices.get()) {
                v->Pause();
            }
        } else if (i != nullptr) {
            i->Play();
            if (auto *v = song->voices.get()) {
                v->Play();
            }
        }
    }
    // Printed without formatting, since the text may contain a folder name with a percent sign.
    ImGui::TextUnformatted(song->songStats.c_str());
    ImGui::NextColumn();
    if (ToolGui::Field("Tempo", &song->bpm, 120)) {
        // The clock counts beats at the tempo the chart is made for.
        if (const auto bpm = ToolGui::ParseInt(song->bpm); bpm && *bpm > 0) {
            Songdata::Initialize(static_cast<float>(*bpm));
        }
    }
    ToolGui::Field("Speed", &song->scrollSpeed, 120);
    ToolGui::Field("Opponent", &player2, 200);
    // Choosing a difficulty loads nothing; it decides which file is exported and which chart
    // UseFolder looks for.
    ToolGui::Combo("Difficulty", &difficulty, kDifficulties, 200);
    if (ToolGui::Button("Export chart", 200)) {
        ExportChartNow();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Import chart", 140) && !picker.isOpen()) {
        StartRoutine(ImportRoutine());
    }
    if (ToolGui::Button("Playtest", 120)) {
        Playtest();
    }
    ImGui::SameLine();
    ToolGui::Check("Bot plays", &botPlays);
    ImGui::TextWrapped("%s", status.c_str());
    ImGui::Columns(1);
    ImGui::End();
}

// The "Debug menu" object comes before the tool because SectionTool::Awake looks it up by that
// name. The voices get an audio source on a child object, apart from the instrumental's, so both
// can sound at once.
void ToolScenes::BuildSectionTool(Engine::Scene &scene) {
    Engine::Camera::AddMain(scene, {0.1f, 0.1f, 0.13f, 1.0f});
    Engine::GameObject &debug = scene.CreateObject("Debug menu");
    auto &panel = debug.AddComponent<ExportSong>();
    panel.inst = Engine::Handle<Engine::AudioSource>(&debug.AddComponent<Engine::AudioSource>());
    Engine::GameObject &voices = scene.CreateObject("Voices", &debug.transform());
    panel.voices = Engine::Handle<Engine::AudioSource>(&voices.AddComponent<Engine::AudioSource>());
    Engine::GameObject &tool = scene.CreateObject("Section Menager");
    tool.AddComponent<Engine::ImGuiLayer>();
    tool.AddComponent<SectionTool>();
}

} // namespace Marrowbeat
