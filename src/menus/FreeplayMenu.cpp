// The freeplay panel: every song met so far, its last statistics, difficulty and bot play.
#include "menus/FreeplayMenu.h"

#include "menus/PracticeSetup.h"

#include "core/GlobalDataRudiv.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "gameplay/BuiltInSongTable.h"
#include "hud/Player.h"
#include "menus/FreeplayReplays.h"
#include "menus/MenuRules.h"
#include "menus/SongFolders.h"
#include "menus/freeplayItem.h"
#include "mods/Mod.h"
#include "mods/ModSong.h"

#include <set>

namespace Marrowbeat {

using Engine::Input;
namespace Key = Engine::KeyCode;

namespace {
// For root R and song S this names stats.dat inside S inside songdata under R. The song name is
// joined without a check, so a name that comes from a mod or from the global song to load has to
// pass IsSafePathPiece first.
std::string StatsPath(const std::string &root, const std::string &song) {
    return Engine::Paths::Join(Engine::Paths::Join(Engine::Paths::Join(root, "songdata"), song),
                               "stats.dat");
}
} // namespace

void FreeplayMenu::Awake() {
    // Without a stored choice the menu starts on 2, the same default as the field.
    selectedDifficulty = Engine::SettingsStore::HasKey("selectedDifficulty")
                             ? Engine::SettingsStore::GetInt("selectedDifficulty")
                             : 2;
    // The stored number passes through WrapList before the cast, since a settings value need not
    // be one of the three difficulties.
    selectedDifficulty = MenuRules::WrapList(selectedDifficulty, 3);
    diffuculty = static_cast<Diffuculty>(selectedDifficulty);
}

std::optional<PlayerStat> FreeplayMenu::LoadFile(const std::string &destination) {
    std::string path = destination;
    // A destination of nothing but spaces, tabs or line ends counts as blank, and so does an empty
    // one, because find_first_not_of then finds no character.
    if (path.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (!MenuRules::IsSafePathPiece(GlobalDataRudiv::songNameToLoad))
            return std::nullopt;
        path = StatsPath(Engine::Paths::PersistentDataPath(), GlobalDataRudiv::songNameToLoad);
    }
    return GlobalDataRudiv::LoadFile<PlayerStat>(path);
}

// Creates the list object for one song from the template and fills in its freeplayItem. Start
// calls it once per listed song, and the call order becomes the order of the list.
void FreeplayMenu::AddEntry(const std::string &songName, const std::string &songPath,
                            const std::string &statsPath) {
    auto *parent = contents.get();
    Engine::GameObject &entry =
        Engine::Instantiate(item, parent != nullptr ? &parent->transform() : nullptr);
    entry.name = songName;
    auto *listItem = entry.GetComponent<freeplayItem>();
    if (listItem == nullptr) {
        Engine::Log::Error("the freeplay entry template has no freeplayItem");
        // Leaving here, before the push and the count, keeps items and lenght in step.
        return;
    }
    listItem->freeplay = Engine::Handle<FreeplayMenu>(this);
    // The count before this entry is added is also its index in items, so itemId can be used as a
    // position in the list.
    listItem->itemId = lenght;
    listItem->songName = songName;
    listItem->songPath = songPath;
    if (auto *label = listItem->text.get())
        label->text = songName;
    // The entry joins the list before its statistics are read, so an exception from the read
    // cannot drop it.
    items.push_back(Engine::Handle<freeplayItem>(listItem));
    ++lenght;
    // A broken statistics file costs only that entry its statistics: the song stays
    // listed, and so do the songs after it.
    try {
        listItem->songStats = LoadFile(statsPath);
    } catch (const std::exception &error) {
        Engine::Log::Error("freeplay: statistics of " + songName + " unreadable: " + error.what());
    }
}

void FreeplayMenu::Start() {
    const std::string dataRoot = Engine::Paths::PersistentDataPath();
    std::string listed;
    {
        // A mod song that has been played has a statistics folder too; it is listed once,
        // with its mod, so that picking it plays the mod's charts.
        std::set<std::string> modSongs;
        for (const auto &mod : GlobalDataRudiv::mods) {
            if (mod)
                modSongs.insert(mod->songNames.begin(), mod->songNames.end());
        }
        for (const auto &folder : SongFolders::List(Engine::Paths::Join(dataRoot, "songdata"))) {
            // A played mod song's folder is skipped here and the song is added in the mod loop
            // below. A built-in song keeps its folder entry even if a mod has a song of the same
            // name, so that name can appear twice, each time with its own song path.
            if (modSongs.count(folder.name) > 0 && !BuiltInSongTable::Find(folder.name))
                continue;
            AddEntry(folder.name, Engine::Paths::Join(dataRoot, "songdata"),
                     StatsPath(dataRoot, folder.name));
        }
        // The game writes every song's statistics to the data folder, mod songs included,
        // so that is where they are read from.
        for (const auto &mod : GlobalDataRudiv::mods) {
            if (!mod)
                continue;
            for (const std::string &song : mod->songNames) {
                if (!MenuRules::IsSafePathPiece(song)) {
                    Engine::Log::Warning("freeplay: mod song \"" + song + "\" left out");
                    continue;
                }
                AddEntry(song, ModSong::SongsPath(*mod), StatsPath(dataRoot, song));
            }
        }
    }
    for (const auto &entry : items) {
        if (auto *e = entry.get())
            listed += (listed.empty() ? "" : ", ") + e->songName;
    }
    Engine::Log::Info("freeplay list: " + listed);
    // This needs the finished list, so it comes after both loops.
    SelectAtOnce(GlobalDataRudiv::songNameToLoad);
}

void FreeplayMenu::SelectAtOnce(const std::string &songName) {
    // Back from a song, the list opens on that song.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const freeplayItem *entry = items[static_cast<size_t>(i)].get();
        if (entry == nullptr || entry->songName != songName)
            continue;
        // The list scrolls by changing the layout's top padding. Going from entry 0 to entry 3
        // takes three entry heights off it in one step, where MoveList would spread the change
        // over several waits.
        if (auto *layout = layoutGroup.get())
            layout->padding.top -= (i - selectedItem) * MenuRules::FreeplayEntryHeight();
        selectedItem = i;
        Engine::Log::Info("freeplay: " + songName + " selected");
        return;
    }
}

void FreeplayMenu::OnEnable() {
    if (auto *toggle = myToggle.get()) {
        // Bot play lives in Player::demoMode, which outlasts this panel, so the toggle is brought
        // in line with it each time the panel is enabled, without firing the listener.
        toggle->SetIsOnWithoutNotify(Player::demoMode);
        // OnEnable can run many times; the flag keeps a second listener from being added. It is
        // set only once a toggle was there, so a missing one is tried again next time.
        if (!built_) {
            toggle->onValueChanged.AddListener([this](bool isOn) { ToggleValueChanged(isOn); });
            built_ = true;
        }
    }
}

void FreeplayMenu::ToggleValueChanged(bool isOn) {
    Engine::Log::Info(isOn ? "Toggle is ON" : "Toggle is OFF");
    Player::demoMode = isOn;
}

void FreeplayMenu::MoveSelection(int delta) {
    // The index changes at once and may briefly leave the list, to -1 or to lenght; Update wraps
    // it. The scrolling follows in a routine of its own.
    selectedItem += delta;
    if (auto *s = scrollSound.get())
        s->Play();
    StartRoutine(MoveList(delta < 0 ? 0 : 1));
}

void FreeplayMenu::Update() {
    // Once a song is loading, presses change nothing and start no second load. The
    // practice setup and the Replays list over the panel take the keys while they are open.
    if (loading || PracticeSetup::IsOpen() || FreeplayReplays::TakesKeys())
        return;
    if (Input::GetKeyDown(Key::UpArrow))
        MoveSelection(-1);
    if (Input::GetKeyDown(Key::DownArrow))
        MoveSelection(1);
    // Wrapping runs after the key steps, and also catches steps made by the click methods. A
    // negative operation means the selection needed no wrap, so no extra scroll is started.
    const auto wrap = MenuRules::WrapFreeplay(selectedItem, lenght);
    selectedItem = wrap.selected;
    if (wrap.operation >= 0)
        StartRoutine(MoveList(wrap.operation));
    if (Input::GetKeyDown(Key::LeftArrow))
        StepDifficulty(-1);
    if (Input::GetKeyDown(Key::RightArrow))
        StepDifficulty(1);
    diffuculty = static_cast<Diffuculty>(selectedDifficulty);
    // Keyboard and gamepad: Space (or the pad's upper face button, W) flips bot play.
    if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::W)) {
        // SetIsOn is used here, not the silent setter, because the listener is what writes the new
        // value to Player::demoMode.
        if (auto *toggle = myToggle.get())
            toggle->SetIsOn(!toggle->isOn());
    }

    // An empty list has no valid index, so the statistics below are skipped.
    if (selectedItem < 0 || selectedItem >= static_cast<int>(items.size()))
        return;
    // A refusal stays shown until the song or the difficulty changes.
    if (refusalItem_ == selectedItem && refusalDifficulty_ == selectedDifficulty)
        return;
    // Reaching this line means the song or difficulty differs from the refused one. Forgetting the
    // refusal lets the statistics return, even if the player later comes back to that same pair.
    refusalItem_ = -1;
    freeplayItem *selected = items[static_cast<size_t>(selectedItem)].get();
    if (selected == nullptr || !selected->songStats)
        return;
    if (auto *label = stats.get()) {
        const PlayerStat &s = *selected->songStats;
        std::string text = MenuRules::FreeplayStatsText(s.currentScore, s.missedHits,
                                                        s.highestSickCombo, selectedDifficulty);
        // Update runs each frame, so the comparison limits the log line and the label write to
        // real changes.
        if (text != label->text) {
            Engine::Log::Info("freeplay stats of " + selected->songName + ": score " +
                              std::to_string(s.currentScore) + ", misses " +
                              std::to_string(s.missedHits) + ", combo " +
                              std::to_string(s.highestSickCombo) + ", " +
                              MenuRules::DifficultyName(selectedDifficulty));
            label->text = std::move(text);
        }
    }
}

void FreeplayMenu::ShowRefusal(const std::string &message) {
    Engine::Log::Warning("freeplay: " + message);
    // Remembering the pair is what makes Update leave the message alone; otherwise it would write
    // the statistics over it on the next frame.
    refusalItem_ = selectedItem;
    refusalDifficulty_ = selectedDifficulty;
    if (auto *label = stats.get())
        label->text = "Cannot play:\n\n" + message;
}

void FreeplayMenu::ClickUp() {
    MoveSelection(-1);
}
void FreeplayMenu::ClickDown() {
    MoveSelection(1);
}

// Every way of choosing (keys, pad, touch) stores the choice for the next visit.
void FreeplayMenu::StepDifficulty(int delta) {
    if (loading)
        return;
    // Left from 0 and Right from 2 pass -1 and 3 to WrapList, which brings them back into the list
    // of three.
    selectedDifficulty = MenuRules::WrapList(selectedDifficulty + delta, 3);
    diffuculty = static_cast<Diffuculty>(selectedDifficulty);
    Engine::SettingsStore::SetInt("selectedDifficulty", selectedDifficulty);
}

void FreeplayMenu::ClickLeft() {
    StepDifficulty(-1);
}

void FreeplayMenu::ClickRight() {
    StepDifficulty(1);
}

void FreeplayMenu::ClickOk() {
    // This raises a static flag shared by the freeplayItem entries and starts no load itself.
    freeplayItem::isOkSlicked = true;
}

void FreeplayMenu::SelectEntry(int entry) {
    if (entry < 0 || entry >= lenght)
        return;
    // MoveSelection changes selectedItem before it returns, so the loops end. A tap on entry 4
    // from entry 1 makes three steps, each with its own sound and scroll routine; the routines
    // overlap and their padding changes add up.
    while (selectedItem < entry)
        MoveSelection(1);
    while (selectedItem > entry)
        MoveSelection(-1);
}

// Applies the plan's padding in small steps with a 0.01 second wait after each. The layout handle
// is looked up again on every step because the layout may be gone after a wait. The change is
// relative, so routines running side by side do not overwrite each other.
Engine::Routine FreeplayMenu::MoveList(int Operation) {
    const auto plan = MenuRules::MoveListPlan(Operation, lenght);
    for (int i = 0; i < plan.steps; ++i) {
        if (auto *layout = layoutGroup.get())
            layout->padding.top += plan.perStep;
        co_await Engine::WaitForSeconds{0.01};
    }
}

} // namespace Marrowbeat
