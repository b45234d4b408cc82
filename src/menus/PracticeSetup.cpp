/*
 * Runs the practice dialog of the freeplay panel: P opens it for the selected song, the arrows
 * pick a row and change its value, and Return starts the song with the choices made. Build creates
 * the hidden plate and its text, and Update then reads the keys, passes steps to Change and
 * redraws through Show. A file-wide pointer to the open setup doubles as the open flag that IsOpen
 * reports. The choices outlive a close, so Open first fits them to the new song's section count.
 */
#include "menus/PracticeSetup.h"

#include "chart/ZibSong.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "menus/FreeplayMenu.h"
#include "menus/FreeplayReplays.h"
#include "menus/freeplayItem.h"
#include "replay/ReplaySession.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>
#include <exception>

namespace Marrowbeat {

namespace {
PracticeSetup *openSetup = nullptr;
constexpr int kRows = 3;

// Null for an index outside the list, as with an empty one; the item's handle may be empty too, so
// callers test the result.
freeplayItem *Selected(FreeplayMenu &menu) {
    const int i = menu.selectedItem;
    if (i < 0 || i >= static_cast<int>(menu.items.size())) {
        return nullptr;
    }
    return menu.items[static_cast<std::size_t>(i)].get();
}

// The sections of a song's chart at a difficulty: the built-in song's, or the mod song's in
// its songs folder; 0 when there is none to read.
int SectionCount(const freeplayItem &item, int difficulty) {
    const std::string file =
        difficulty == 0 ? "easy.json" : (difficulty == 1 ? "normal.json" : "hard.json");
    for (const std::string &folder :
         {Engine::Paths::Join(Engine::Paths::Join(Engine::Paths::AssetsPath(), "songs"),
                              item.songName),
          Engine::Paths::Join(item.songPath, item.songName)}) {
        // A chart that throws only ends this folder's turn: the loop moves on to the next folder,
        // and 0 comes back when both fail.
        try {
            const ZibSong song(Engine::Paths::Join(folder, file),
                               ZibSong::DataReadType::AsLocalFile);
            return static_cast<int>(song.Sections.size());
        } catch (const std::exception &) {
        }
    }
    return 0;
}
} // namespace

// The component sits on the freeplay panel, not on the plate, so hiding the plate does not stop
// Update from listening for P.
PracticeSetup &PracticeSetup::Build(Engine::GameObject &freeplayPanel, FreeplayMenu &menu) {
    auto &setup = freeplayPanel.AddComponent<PracticeSetup>();
    setup.freeplay = Engine::Handle<FreeplayMenu>(&menu);
    Engine::GameObject &plate = MenuWidgets::Node("PracticeSetup", &freeplayPanel.transform(),
                                                  {0.5f, 0.5f}, {0, 0}, {620, 340});
    MenuWidgets::AddPlain(plate, Engine::Color(0.05f, 0.04f, 0.08f, 0.92f));
    Engine::GameObject &label =
        MenuWidgets::Node("PracticeText", &plate.transform(), {0.5f, 0.5f}, {0, 0}, {580, 310});
    setup.text =
        Engine::Handle<Engine::Text>(&MenuWidgets::AddText(label, "", 28, MenuWidgets::kAccent, 4));
    setup.panel = Engine::Handle<Engine::GameObject>(&plate);
    plate.SetActive(false);
    return setup;
}

bool PracticeSetup::IsOpen() {
    return openSetup != nullptr;
}

void PracticeSetup::OnDisable() {
    if (openSetup == this) {
        openSetup = nullptr;
    }
}

void PracticeSetup::Open() {
    FreeplayMenu *menu = freeplay.get();
    freeplayItem *item = menu != nullptr ? Selected(*menu) : nullptr;
    if (item == nullptr || menu->loading) {
        return;
    }
    sections_ = SectionCount(*item, menu->selectedDifficulty);
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs, when the count is 0.
    // For a song of 8 sections, a kept start of 12 becomes 8 and a loop end of 10 becomes 8, while
    // 0 (off) stays 0.
    choice_.fromSection = std::clamp(choice_.fromSection, 1, std::max(1, sections_));
    if (sections_ > 0) {
        choice_.loopToSection = std::min(choice_.loopToSection, sections_);
    }
    row_ = 0;
    openSetup = this;
    if (Engine::GameObject *p = panel.get()) {
        p->SetActive(true);
    }
    Show();
    Engine::Log::Info("freeplay: practice setup of " + item->songName + " (" +
                      std::to_string(sections_) + " sections)");
}

void PracticeSetup::Close() {
    openSetup = nullptr;
    if (Engine::GameObject *p = panel.get()) {
        p->SetActive(false);
    }
}

void PracticeSetup::Change(int delta) {
    // With an unknown count the high limit still lets the sections be stepped.
    const int last = sections_ > 0 ? sections_ : 100000;
    if (row_ == 0) {
        choice_.fromSection = std::clamp(choice_.fromSection + delta, 1, last);
        // The loop end may not lie before the start: with both at 4, moving the start to 5 takes
        // the end to 5. An end of 0 means off and stays so.
        if (choice_.loopToSection != 0) {
            choice_.loopToSection = std::max(choice_.loopToSection, choice_.fromSection);
        }
    } else if (row_ == 1) {
        // Off, then the start section and on to the last.
        int to = choice_.loopToSection == 0 ? choice_.fromSection - 1 : choice_.loopToSection;
        // One below the start stands for off while stepping. With the start at 3, off counts as 2:
        // right gives 3, and left from 3 gives 2, which is stored as 0.
        to = std::clamp(to + delta, choice_.fromSection - 1, last);
        choice_.loopToSection = to < choice_.fromSection ? 0 : to;
    } else {
        choice_.rateHundredths =
            std::clamp(choice_.rateHundredths + delta * PracticeSession::kRateStep,
                       PracticeSession::kMinRate, PracticeSession::kMaxRate);
    }
}

void PracticeSetup::Show() {
    Engine::Text *t = text.get();
    if (t == nullptr) {
        return;
    }
    const std::string of = sections_ > 0 ? " of " + std::to_string(sections_) : "";
    const std::string rows[kRows] = {
        "Start at section < " + std::to_string(choice_.fromSection) + of + " >",
        "Loop to section < " +
            (choice_.loopToSection == 0 ? std::string("off")
                                        : std::to_string(choice_.loopToSection)) +
            " >",
        "Rate < " + PracticeSession::RateText(choice_.rateHundredths) + " >"};
    std::string s = "PRACTICE\n\n";
    for (int i = 0; i < kRows; ++i) {
        s += (i == row_ ? "> " : "  ") + rows[i] + "\n";
    }
    s += "\nReturn: start   P: close";
    t->text = s;
}

void PracticeSetup::Update() {
    using Engine::Input;
    namespace Key = Engine::KeyCode;
    if (starting_) {
        return;
    }
    if (openSetup != this) {
        FreeplayMenu *menu = freeplay.get();
        if (Input::GetKeyDown('p') && menu != nullptr && !menu->loading &&
            !FreeplayReplays::TakesKeys()) {
            Open();
        }
        // Returning here keeps the P press that opened the setup from closing it again below.
        return;
    }
    if (Input::GetKeyDown('p')) {
        Close();
        return;
    }
    if (Input::GetKeyDown(Key::UpArrow)) {
        // Adding kRows - 1 avoids a negative remainder: row 0 goes to (0 + 2) % 3 = 2, the last
        // row.
        row_ = (row_ + kRows - 1) % kRows;
    }
    if (Input::GetKeyDown(Key::DownArrow)) {
        row_ = (row_ + 1) % kRows;
    }
    if (Input::GetKeyDown(Key::LeftArrow)) {
        Change(-1);
    }
    if (Input::GetKeyDown(Key::RightArrow)) {
        Change(1);
    }
    Show();
    if (Input::GetKeyDown(Key::Return)) {
        FreeplayMenu *menu = freeplay.get();
        freeplayItem *item = menu != nullptr ? Selected(*menu) : nullptr;
        // LoadSong takes the item's text by reference, so an item without one cannot be started.
        if (item == nullptr || item->text.get() == nullptr) {
            return;
        }
        // The list stays deaf (the setup stays open) until the song has loaded.
        starting_ = true;
        ReplaySession::StopWatching();
        // The choice is handed over before LoadSong begins the load.
        PracticeSession::Begin(choice_);
        Engine::Log::Info("freeplay: practice of " + item->songName + " from section " +
                          std::to_string(choice_.fromSection) + " at " +
                          PracticeSession::RateText(choice_.rateHundredths));
        item->LoadSong(*item->text.get());
    }
}

} // namespace Marrowbeat
