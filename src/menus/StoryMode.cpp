// The story-mode panel: the week list, difficulty, track list, score line and opponent.
#include "menus/StoryMode.h"

#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "gameplay/LoadSong.h"
#include "menus/MenuMenager.h"
#include "menus/MenuRules.h"
#include "menus/StoryModeWeeks.h"
#include "menus/WeekData.h"
#include "mods/Mod.h"
#include "mods/ModWeek.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

using Engine::Input;
namespace Key = Engine::KeyCode;

// Restores the last difficulty, or 1 when none is stored. The value goes through WrapList before
// it is used and is written back, so the field and the store agree from the start.
void StoryMode::Awake() {
    selectedDifficulty = Engine::SettingsStore::HasKey("selectedDifficulty")
                             ? Engine::SettingsStore::GetInt("selectedDifficulty")
                             : 1;
    selectedDifficulty = MenuRules::WrapList(selectedDifficulty, 3);
    Engine::SettingsStore::SetInt("selectedDifficulty", selectedDifficulty);
    ShowDifficulty();
    created_ = true;
}

// Rebuilds the panel's state from GlobalDataRudiv each time it is enabled. The mod weeks must be
// added before the selection is limited to the list: with 11 built-in and 2 mod weeks a selection
// of 12 is kept, while without the mod entries it would be cut to 10.
void StoryMode::OnEnable() {
    AddModWeeks();
    selectedWeek = GlobalDataRudiv::selectedWeek;
    // A week past the end (the last week was just finished) stays on the last entry.
    if (!weeks.empty() && selectedWeek > static_cast<int>(weeks.size()) - 1)
        selectedWeek = static_cast<int>(weeks.size()) - 1;
    // With an empty list the selection may still lie past the end; Selected() then returns null
    // and UpdateUI leaves the labels alone.
    if (selectedWeek < 0)
        selectedWeek = 0;
    // Puts the list at the selected week at once, without the sliding that Scroll does.
    if (auto *layout = weeksLayout.get())
        layout->padding.top = selectedWeek > 0 ? MenuRules::StoryPaddingForWeek(selectedWeek) : 0;
    // A Scroll routine that ended before its last line would leave the flag set, and clickUp and
    // clickDown would then ignore every press.
    isScrolling = false;
    GlobalDataRudiv::weekDead = 4;
    UpdateUI();
    Engine::Log::Info("story mode panel: week " + std::to_string(selectedWeek) + " on " +
                      MenuRules::DifficultyName(selectedDifficulty));
}

// Returning early because the mods are not loaded leaves modWeeksAdded_ false, so the next
// OnEnable tries again. Once the flag is set, reopening the panel cannot append the same weeks
// twice.
void StoryMode::AddModWeeks() {
    auto *layout = weeksLayout.get();
    if (modWeeksAdded_ || !GlobalDataRudiv::hasLoadedMods || layout == nullptr)
        return;
    modWeeksAdded_ = true;
    using W = MenuWidgets;
    Engine::Transform *list = &layout->gameObject().transform();
    for (const ModWeekRef &ref : ModWeek::All()) {
        const StoryWeek week = StoryModeWeeks::FromMod(ref);
        // Taken before the entry is appended, so it is the entry's own index in weeks: after 11
        // built-in weeks the first mod entry is named Week11.
        const std::size_t place = weeks.size();
        Engine::GameObject &entry =
            W::Node("Week" + std::to_string(place), list, {0.5f, 1.0f}, {0, 0}, {560, 100});
        auto &banner = entry.AddComponent<Engine::Image>();
        banner.sprite = ref.week().weekIcon;
        banner.preserveAspect = true;
        banner.raycastTarget = false;
        // The mod's icon at the entry's left end, its title under it (in the spacing).
        Engine::GameObject &icon =
            W::Node("ModIcon", &entry.transform(), {0.0f, 0.5f}, {40, 0}, {80, 80});
        auto &iconImage = icon.AddComponent<Engine::Image>();
        iconImage.sprite = ref.mod->modIcon;
        iconImage.preserveAspect = true;
        iconImage.raycastTarget = false;
        // A mod without an icon keeps the node, but its image is fully transparent.
        iconImage.color = iconImage.sprite ? Engine::Color::white() : Engine::Color(0, 0, 0, 0);
        Engine::GameObject &title =
            W::Node("ModTitle", &entry.transform(), {0.5f, 0.0f}, {0, -22}, {560, 36});
        W::AddText(title, "Mod: " + week.modTitle, 24, W::kInk,
                   static_cast<int>(Engine::TextAnchor::MiddleCenter))
            .raycastTarget = false;
        // The entry carries its own copy of the week's texts and tracks, which UpdateUI and
        // SelectedWeek read later. A non-empty modWeek is what marks it as a mod week.
        auto &data = entry.AddComponent<WeekData>();
        data.weekName = week.weekName;
        data.songsPath = week.songsPath;
        data.tracks = week.tracks;
        data.modWeek = week.modWeek;
        data.modTitle = week.modTitle;
        // Both lists grow together, so a new entry has its data and its object appended in the
        // same step.
        weeks.push_back(Engine::Handle<WeekData>(&data));
        weekObject.push_back(Engine::Handle<Engine::GameObject>(&entry));
    }
    // The comparison also guards the unsigned subtraction, which would wrap with fewer entries
    // than built-in weeks. With 13 entries the log reports 2 mod weeks.
    if (weeks.size() > static_cast<std::size_t>(StoryModeWeeks::kBuiltInWeeks))
        Engine::Log::Info(
            "story mode: " + std::to_string(weeks.size() - StoryModeWeeks::kBuiltInWeeks) +
            " mod weeks after the built-in ones");
}

// Copies the selected entry into a plain value for StoryModeWeeks. Without a valid selection the
// result has no tracks and an empty modWeek.
StoryWeek StoryMode::SelectedWeek() const {
    StoryWeek week;
    if (const WeekData *data = Selected()) {
        week.weekName = data->weekName;
        week.songsPath = data->songsPath;
        week.tracks = data->tracks;
        week.stage = selectedWeek;
        week.modWeek = data->modWeek;
        week.modTitle = data->modTitle;
    }
    return week;
}

// Returns null when the index is outside the list, so callers check the result before using it.
WeekData *StoryMode::Selected() const {
    if (selectedWeek < 0 || selectedWeek >= static_cast<int>(weeks.size()))
        return nullptr;
    return weeks[static_cast<size_t>(selectedWeek)].get();
}

// Sets the picture and its size together, as each difficulty has its own size. The range check
// protects the two arrays of three entries.
void StoryMode::ShowDifficulty() {
    auto *image = difficultyImage.get();
    if (image == nullptr || selectedDifficulty < 0 || selectedDifficulty > 2)
        return;
    const auto index = static_cast<size_t>(selectedDifficulty);
    image->sprite = difficulties[index];
    if (image->rectTransform() != nullptr)
        image->rectTransform()->sizeDelta = spriteSizes[index];
}

// Every way of choosing (keys, pad, touch) stores the choice for the next visit.
void StoryMode::StepDifficulty(int delta) {
    // The sum can be -1 or 3 here; WrapList has to bring it back to 0 to 2, since ShowDifficulty
    // draws nothing outside that range.
    selectedDifficulty = MenuRules::WrapList(selectedDifficulty + delta, 3);
    ShowDifficulty();
    Engine::SettingsStore::SetInt("selectedDifficulty", selectedDifficulty);
}

// Fills the labels from the selected entry; every change of week calls it, and so does OnEnable.
// The score of a built-in week is stored under its list position, that of a mod week under its id,
// so a mod week's score does not depend on its place in the list.
void StoryMode::UpdateUI() {
    WeekData *week = Selected();
    if (week == nullptr)
        return;
    if (auto *label = weekName.get())
        label->text = week->weekName;
    if (auto *preview = oponenent.get()) {
        // A mod week has no opponent picture: its entry shows the mod's icon instead.
        preview->gameObject().SetActive(week->modWeek.empty());
        // The opponent's animation state has the week's name; a week without such a state leaves
        // the animation as it was.
        if (week->modWeek.empty() && preview->HasState(week->weekName))
            preview->Play(week->weekName);
    }
    if (auto *label = weekTracks.get())
        label->text = MenuRules::TrackListText(week->tracks);
    if (auto *label = weekScore.get())
        label->text = MenuRules::WeekScoreText(Engine::SettingsStore::GetInt(
            week->modWeek.empty() ? MenuRules::WeekScoreKey(selectedWeek)
                                  : GlobalDataRudiv::ModWeekScoreKey(week->modWeek),
            0));
}

void StoryMode::Update() {
    // Once a week is loading, presses change nothing and start no second load.
    if (loading_)
        return;
    if (Input::GetKeyDown(Key::LeftArrow))
        StepDifficulty(-1);
    if (Input::GetKeyDown(Key::RightArrow))
        StepDifficulty(1);
    if (Input::GetKeyDown(Key::DownArrow))
        clickDown();
    if (Input::GetKeyDown(Key::UpArrow))
        clickUp();
    // Return is checked last, so a difficulty or week step pressed in the same frame already
    // counts for the load.
    if (Input::GetKeyDown(Key::Return))
        StartRoutine(LoadWeek());
}

// Moves one week down and stops at the last entry instead of wrapping. Presses during a slide are
// dropped, because Scroll takes its start from the padding of the moment. The labels change at
// once while the list is still sliding.
void StoryMode::clickDown() {
    if (loading_ || isScrolling || weeks.empty() ||
        selectedWeek >= static_cast<int>(weeks.size()) - 1)
        return;
    ++selectedWeek;
    if (auto *s = scrollSound.get())
        s->Play();
    UpdateUI();
    // Speed 5 makes the slide last about 0.2 seconds, as Scroll counts up to 1.
    StartRoutine(Scroll(1, 5.0f));
    // OnEnable reads the selection back from here when the panel opens again.
    GlobalDataRudiv::selectedWeek = selectedWeek;
}

void StoryMode::clickUp() {
    if (loading_ || isScrolling || selectedWeek <= 0)
        return;
    --selectedWeek;
    if (auto *s = scrollSound.get())
        s->Play();
    UpdateUI();
    StartRoutine(Scroll(0, 5.0f));
    GlobalDataRudiv::selectedWeek = selectedWeek;
}

// StepDifficulty does not look at loading_ itself, so the touch handlers must; the keys are
// covered by the check in Update.
void StoryMode::clickLeft() {
    if (!loading_)
        StepDifficulty(-1);
}
void StoryMode::clickRight() {
    if (!loading_)
        StepDifficulty(1);
}

void StoryMode::clickOK() {
    if (loading_)
        return;
    StartRoutine(LoadWeek());
    // Our list has no mod-page entry, so confirming never opens a browser.
    if (auto *s = scrollSound.get())
        s->Play();
}

// Moves the list by changing the layout's top padding a little each frame, from its present value
// to the target for the mode (1 from clickDown, 0 from clickUp).
Engine::Routine StoryMode::Scroll(int mode, float scrollSpeed) {
    if (isScrolling)
        co_return;
    isScrolling = true;
    auto *layout = weeksLayout.get();
    const int start = layout != nullptr ? layout->padding.top : 0;
    const int target = MenuRules::ScrollTarget(mode, start);
    float elapsed = 0.0f;
    while (elapsed < 1.0f) {
        // The sum is not limited to 1: a frame of 0.3 seconds passes 1.5 to ScrollPadding.
        elapsed += Engine::Time::deltaTime * scrollSpeed;
        // The layout is fetched again each frame, because it may be gone after a wait.
        if (auto *l = weeksLayout.get())
            l->padding.top = MenuRules::ScrollPadding(start, target, elapsed);
        co_await Engine::NextFrame{};
    }
    isScrolling = false;
}

// Checks the selected week, writes it into the global state, starts the fade and changes the scene
// after a wait. A refused week returns before loading_ is set, so another one can be chosen; its
// message stays in the track label until UpdateUI next rewrites it.
Engine::Routine StoryMode::LoadWeek() {
    WeekData *week = Selected();
    if (loading_ || week == nullptr || week->tracks.empty())
        co_return;
    const StoryWeek chosen = SelectedWeek();
    if (const std::optional<std::string> refusal =
            StoryModeWeeks::Refusal(chosen, selectedDifficulty)) {
        Engine::Log::Error("story mode: the week \"" + week->weekName +
                           "\" cannot be played: " + *refusal);
        if (auto *label = weekTracks.get())
            label->text = "Cannot be played:\n" + *refusal;
        co_return;
    }
    loading_ = true;
    if (MenuMenager *shell = MenuMenager::instance) {
        // The shell's moves (Escape back to the main menu) wait for the scene change too.
        shell->IsClicked = true;
        if (auto *s = shell->selectSound.get())
            s->Play();
    }
    // Must come before the log line, which reads the songNameToLoad set here, and before the scene
    // change.
    StoryModeWeeks::Begin(chosen, selectedWeek, static_cast<Diffuculty>(selectedDifficulty));
    Engine::Log::Info("story mode: week " + std::to_string(selectedWeek) + " \"" + week->weekName +
                      "\" on " + MenuRules::DifficultyName(selectedDifficulty) + ", first song " +
                      GlobalDataRudiv::songNameToLoad);
    if (auto *fade = blackFade.get()) {
        fade->gameObject().SetActive(true);
        fade->SetTrigger("Transition");
    }
    // The week's stage decodes during the fade.
    LoadSong::PrepareStart();
    // The routine pauses here while the fade runs; the week pointer is not used after this point.
    co_await Engine::WaitForSeconds{1.2};
    Engine::SceneManager::LoadScene(1);
}

} // namespace Marrowbeat
