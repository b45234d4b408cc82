// Freeplay's "Replays" list: the recorded plays of the selected song, newest first.
#include "menus/FreeplayReplays.h"

#include "engine/core/Files.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hud/ScoreLine.h"
#include "menus/FreeplayMenu.h"
#include "menus/MenuRules.h"
#include "menus/PracticeSetup.h"
#include "menus/freeplayItem.h"
#include "mods/ModSong.h"
#include "replay/ReplayFile.h"
#include "replay/ReplaySession.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace Marrowbeat {

using Engine::GameObject;
using Engine::Input;
using W = MenuWidgets;
namespace Key = Engine::KeyCode;

// Set in Awake and cleared in OnDestroy, so that the static TakesKeys can answer without a
// reference to the list.
FreeplayReplays *FreeplayReplays::instance = nullptr;

namespace {

constexpr int kLeft = static_cast<int>(Engine::TextAnchor::MiddleLeft);
constexpr int kCenter = static_cast<int>(Engine::TextAnchor::MiddleCenter);
constexpr float kRowHeight = 56.0f;
constexpr Engine::Color kRowPlate{0.14f, 0.11f, 0.20f, 0.95f};
constexpr Engine::Color kRowSelected{0.34f, 0.26f, 0.46f, 1.0f};

int DifficultyIndex(const std::string &word) {
    // A word other than "easy" or "normal" counts as 2, so an unknown difficulty is treated like
    // the hardest of the three.
    return word == "easy" ? 0 : (word == "normal" ? 1 : 2);
}

} // namespace

// Turns the UTC stamp at the start of a replay's file name into local time for display. It gives
// nothing when the name does not begin with such a stamp, and callers then show the file name
// itself.
std::optional<std::string> FreeplayReplays::StampText(const std::string &fileName) {
    // "YYYYMMDD-HHMMSS-mmm" first, in UTC.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // The extra character takes whatever follows the stamp, such as the dot of the extension. It
    // is optional: a count of 7 or 8 passes, while a missing number stops the scan below 7.
    char tail = 0;
    if (std::sscanf(fileName.c_str(), "%4d%2d%2d-%2d%2d%2d-%3d%c", &y, &mo, &d, &h, &mi, &s, &ms,
                    &tail) < 7 ||
        mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = y - 1900;
    utc.tm_mon = mo - 1;
    utc.tm_mday = d;
    utc.tm_hour = h;
    utc.tm_min = mi;
    utc.tm_sec = s;
    // timegm reads the fields as UTC, where mktime would take them as local time and shift the
    // result by the zone's offset.
    const std::time_t t = timegm(&utc);
    std::tm local{};
    if (t == static_cast<std::time_t>(-1) || localtime_r(&t, &local) == nullptr) {
        return std::nullopt;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(buf);
}

// Builds the row text from the stamp, difficulty, score and accuracy, with "failed" added when the
// play ended that way.
std::string FreeplayReplays::Describe(const std::string &fileName, const ReplayData &replay) {
    std::string line = StampText(fileName).value_or(fileName);
    line += "   " + std::string(MenuRules::DifficultyName(DifficultyIndex(replay.difficulty)));
    // A file of the first version has no counters.
    if (replay.judged > 0 || replay.score != 0) {
        line += "   score " + std::to_string(replay.score) + "   " +
                ScoreLine::FormatAccuracy(ScoreLine::Accuracy(replay.sickHits, replay.judged)) +
                "%";
    }
    if (replay.result == "failed") {
        line += "   failed";
    }
    return line;
}

// Reads and parses each recorded file of the song when the list opens. A file that cannot be used
// still gets a row, and its refusal text tells Choose to explain instead of loading.
std::vector<FreeplayReplays::Entry> FreeplayReplays::Read(const std::string &song) {
    std::vector<Entry> out;
    for (const std::string &path : ReplaySession::ListFor(song)) {
        Entry entry;
        entry.path = path;
        const std::string name = std::filesystem::path(path).filename().string();
        std::string error;
        const std::optional<std::string> text =
            Engine::ReadFile(path, &error, Engine::kRecordFileLimit);
        ReplayData replay;
        std::string why;
        if (!text) {
            entry.text = name + "   unreadable";
            entry.refusal = error;
        } else if (!ReplayFile::Parse(*text, replay, why)) {
            // The row names the line; choosing it shows the whole reason.
            entry.text = StampText(name).value_or(name) + "   unreadable (" +
                         why.substr(0, why.find(':')) + ")";
            entry.refusal = name + ": " + why;
        } else {
            entry.text = Describe(name, replay);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Creates the button, the overlay and its rows once, leaving the overlay hidden; Open and Show
// fill them later. The returned component belongs to the "Replays" node.
FreeplayReplays &FreeplayReplays::Build(Engine::Transform &freeplayPanel, FreeplayMenu &freeplay) {
    Engine::Transform *root = &freeplayPanel;
    // The component sits on a node of its own, not on the overlay. Hiding the overlay would
    // otherwise stop Update, and the key that opens the list would go unheard.
    GameObject &host = W::Node("Replays", root, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto &list = host.AddComponent<FreeplayReplays>();
    list.freeplay = Engine::Handle<FreeplayMenu>(&freeplay);
    // The button callbacks hold this handle instead of a reference, and do nothing once the list
    // is gone.
    const Engine::Handle<FreeplayReplays> h(&list);
    // Beside "Back", in the panel's free corner.
    W::MakeButton("ReplaysButton", root, {0.0f, 0.0f}, {340, 56}, {240, 72}, "Replays (R)", [h] {
        if (auto *l = h.get(); l != nullptr && !l->isOpen()) {
            l->Open();
        }
    });

    GameObject &overlay = W::SubPanel(root, "ReplaysPanel", "REPLAYS",
                                      "Up / Down choose, Return or tap watches, Escape goes back");
    list.panel = Engine::Handle<GameObject>(&overlay);
    Engine::Transform *p = &overlay.transform();
    // The sub-panel's "Done" closes the list the same way Escape does.
    if (Engine::Transform *done = p->Find("Done")) {
        if (auto *button = done->gameObject().GetComponent<Engine::Button>()) {
            button->onClick.AddListener([h] {
                if (auto *l = h.get()) {
                    l->Close();
                }
            });
        }
    }
    GameObject &songLine = W::Node("ReplaysSong", p, {0.5f, 1.0f}, {0, -170}, {1000, 40});
    list.title = &W::AddText(songLine, "", 28, W::kInk, kCenter);
    for (int i = 0; i < kRows; ++i) {
        // Rows are 56 high with a gap of 6, so each sits 62 below the one before: 125, 63, 1 and
        // so on.
        const float y = 125.0f - static_cast<float>(i) * (kRowHeight + 6.0f);
        Engine::Button &row = W::MakeButton("ReplayRow" + std::to_string(i), p, {0.5f, 0.5f},
                                            {0, y}, {1000, kRowHeight}, "", [h, i] {
                                                if (auto *l = h.get()) {
                                                    l->Tap(i);
                                                }
                                            });
        // Plates and rows are filled in the same pass, so index i means the same row in both, as
        // Show expects.
        list.plates.push_back(row.gameObject().GetComponent<Engine::Image>());
        GameObject &label = W::Node("Label", &row.transform(), {0.5f, 0.5f}, {0, 0}, {960, 50});
        Engine::Text &text = W::AddText(label, "", 24, W::kInk, kLeft);
        text.wrap = false;
        list.rows.push_back(&text);
    }
    GameObject &messageGo = W::Node("ReplaysMessage", p, {0.5f, 0.0f}, {40, 112}, {1120, 56});
    list.message = &W::AddText(messageGo, "", 20, W::kAccent, kCenter);
    overlay.SetActive(false);
    return list;
}

void FreeplayReplays::Awake() {
    instance = this;
}

void FreeplayReplays::OnDestroy() {
    // The check keeps an old list that is destroyed late from clearing the pointer of a newer one.
    if (instance == this) {
        instance = nullptr;
    }
}

bool FreeplayReplays::TakesKeys() {
    const FreeplayReplays *l = instance;
    // The closing frame still counts as taken. Otherwise the key that closed the list could also
    // act on the freeplay panel if that updates later in the same frame.
    return l != nullptr && (l->open_ || l->closedFrame_ == Engine::Time::frameCount);
}

void FreeplayReplays::Open() {
    FreeplayMenu *menu = freeplay.get();
    if (menu == nullptr || menu->loading || menu->selectedItem < 0 ||
        menu->selectedItem >= static_cast<int>(menu->items.size())) {
        return;
    }
    const freeplayItem *item = menu->items[static_cast<std::size_t>(menu->selectedItem)].get();
    if (item == nullptr) {
        return;
    }
    // The song's name and path are copied, so the list goes on describing the song it was opened
    // for.
    song_ = item->songName;
    songPath_ = item->songPath;
    // The files are read afresh on each opening, so a play recorded since the last visit appears.
    entries_ = Read(song_);
    selected_ = 0;
    top_ = 0;
    open_ = true;
    loading_ = false;
    if (GameObject *p = panel.get()) {
        p->SetActive(true);
    }
    if (message != nullptr) {
        message->text = "";
    }
    Engine::Log::Info("freeplay replays of " + song_ + ": " + std::to_string(entries_.size()));
    for (const Entry &e : entries_) {
        Engine::Log::Info("freeplay replay: " + e.text);
    }
    Show();
}

void FreeplayReplays::Close() {
    // Once a song is loading the list stays up, since closing it would hand the keys back to the
    // freeplay panel in the middle of the load.
    if (!open_ || loading_) {
        return;
    }
    open_ = false;
    closedFrame_ = Engine::Time::frameCount;
    if (GameObject *p = panel.get()) {
        p->SetActive(false);
    }
}

void FreeplayReplays::Show() {
    if (title != nullptr) {
        title->text =
            song_ + (entries_.empty() ? ""
                                      : "  -  " + std::to_string(entries_.size()) +
                                            (entries_.size() == 1 ? " replay" : " replays"));
    }
    // The selected row stays in view.
    top_ = std::clamp(top_, std::max(0, selected_ - kRows + 1), selected_);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int index = top_ + i;
        // Rows past the last entry are cleared and their plates made transparent, so nothing
        // remains from a longer list.
        const bool used = index < static_cast<int>(entries_.size());
        std::string text;
        if (used) {
            text = entries_[static_cast<std::size_t>(index)].text;
        } else if (entries_.empty() && i == 0) {
            text = "No replays of this song yet: every play you finish or fail is kept here.";
        }
        rows[static_cast<std::size_t>(i)]->text = text;
        if (Engine::Image *plate = plates[static_cast<std::size_t>(i)]) {
            plate->color =
                used ? (index == selected_ ? kRowSelected : kRowPlate) : Engine::Color(0, 0, 0, 0);
        }
    }
}

void FreeplayReplays::Move(int delta) {
    // The empty check comes first because there is no index to wrap to in a list of size 0.
    if (!open_ || loading_ || entries_.empty()) {
        return;
    }
    selected_ = MenuRules::WrapList(selected_ + delta, static_cast<int>(entries_.size()));
    if (message != nullptr) {
        message->text = "";
    }
    Show();
}

void FreeplayReplays::Tap(int row) {
    // Screen rows are turned into entry indexes by adding the scroll position: row 2 with top_ at
    // 3 is entry 5. A tap on an unused row falls past the end and is ignored.
    const int index = top_ + row;
    if (!open_ || loading_ || index >= static_cast<int>(entries_.size())) {
        return;
    }
    // The first tap on a row selects it and a second tap on the same row starts it.
    if (index == selected_) {
        Choose();
        return;
    }
    selected_ = index;
    Show();
}

// Goes from the cheapest check to the costliest: the refusal found while listing, then loading the
// file, then the mod's chart. The song load starts once all have passed.
void FreeplayReplays::Choose() {
    if (!open_ || loading_ || selected_ >= static_cast<int>(entries_.size())) {
        return;
    }
    const Entry &entry = entries_[static_cast<std::size_t>(selected_)];
    const auto refuse = [this](const std::string &why) {
        Engine::Log::Warning("freeplay: this replay cannot be watched: " + why);
        if (message != nullptr) {
            message->text = "This replay cannot be watched:\n" + why;
        }
    };
    if (!entry.refusal.empty()) {
        refuse(entry.refusal);
        return;
    }
    std::string error;
    // The file is loaded again here, so it can still be refused although it was readable when the
    // list was opened.
    if (!ReplaySession::LoadForWatching(entry.path, error)) {
        refuse(error);
        return;
    }
    const int difficulty = DifficultyIndex(ReplaySession::watched().difficulty);
    // A mod song plays its own chart of the replay's difficulty, or nothing.
    if (const auto modSong = ModSong::Find(songPath_, song_)) {
        if (const auto refusal = ModSong::Refusal(*modSong, difficulty)) {
            // From a successful LoadForWatching on, each early return has to end the session, or
            // the replay would stay set up for watching with no song started for it.
            ReplaySession::StopWatching();
            refuse(*refusal);
            return;
        }
    }
    FreeplayMenu *menu = freeplay.get();
    freeplayItem *item = menu != nullptr && menu->selectedItem >= 0 &&
                                 menu->selectedItem < static_cast<int>(menu->items.size())
                             ? menu->items[static_cast<std::size_t>(menu->selectedItem)].get()
                             : nullptr;
    if (item == nullptr) {
        ReplaySession::StopWatching();
        return;
    }
    // From here Move, Tap, Choose and Close do nothing, so a second load cannot be started from
    // this list.
    loading_ = true;
    Engine::Log::Info("freeplay: watching the replay " + entry.path);
    // The song loads as freeplay loads it, at the replay's difficulty (not stored).
    menu->selectedDifficulty = difficulty;
    // Both difficulty fields are set directly and not through StepDifficulty, which would save the
    // replay's difficulty as the player's own choice.
    menu->diffuculty = static_cast<Diffuculty>(difficulty);
    item->StartRoutine(item->ActuallyLoadSong(song_));
}

void FreeplayReplays::Update() {
    if (!open_) {
        // R, or a pad's left face button (A in the menus' pad layout), opens the list.
        const FreeplayMenu *menu = freeplay.get();
        if (menu != nullptr && !menu->loading && !PracticeSetup::IsOpen() &&
            (Input::GetKeyDown('r') || Input::GetKeyDown(Key::A))) {
            Open();
        }
        // The frame that opens the list ends here, so its key presses do not also move or choose
        // in the new list.
        return;
    }
    if (loading_) {
        return;
    }
    if (Input::GetKeyDown(Key::Escape)) {
        Close();
        // Leaving at once keeps a Return pressed in the same frame from reaching Choose.
        return;
    }
    if (Input::GetKeyDown(Key::UpArrow)) {
        Move(-1);
    }
    if (Input::GetKeyDown(Key::DownArrow)) {
        Move(1);
    }
    if (Input::GetKeyDown(Key::Return)) {
        Choose();
    }
}

} // namespace Marrowbeat
