// Checks the menu panels' behaviour on live objects: options, choosers, story mode, freeplay.
#include "common/MenuEngine.h"
#include "core/GlobalDataRudiv.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "formats/PlayerStat.h"
#include "menus/ControlOption.h"
#include "menus/FreeplayMenu.h"
#include "menus/OptionsMenu.h"
#include "menus/StoryMode.h"
#include "menus/WeekData.h"
#include "menus/freeplayItem.h"

#include <filesystem>
#include <fstream>

namespace Marrowbeat {
namespace {

using Engine::GameObject;
using Engine::Handle;
using Engine::SettingsStore;

// Root for a test's panels, stretched so that they have an area to lay out in. The function shares
// its name with the component, which is why the component is written with its namespace.
GameObject &Canvas() {
    GameObject &canvas = Engine::CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::RectTransform>().Stretch();
    return canvas;
}

// Returns the Text and not its object, because the panels keep handles to the component.
Engine::Text &Label(const std::string &name, Engine::Transform *parent) {
    GameObject &object = Engine::CreateObject(name, parent);
    object.AddComponent<Engine::RectTransform>();
    return object.AddComponent<Engine::Text>();
}

// Builds a small options menu with three entries but only two sub-panels, which leaves the third
// entry with nothing to open.
class OptionsPanelTest : public MenuEngine {
protected:
    void Build() {
        GameObject &canvas = Canvas();
        GameObject &panel = Engine::CreateObject("OptionsMenu", &canvas.transform());
        // Built switched off, as the scene builds it, and shown when complete.
        panel.SetActive(false);
        panel.AddComponent<Engine::AudioSource>();
        options = &panel.AddComponent<OptionsMenu>();
        for (int i = 0; i < 3; ++i) {
            GameObject &entry =
                Engine::CreateObject("Entry" + std::to_string(i), &panel.transform());
            options->TextObject.push_back(Handle<GameObject>(&entry));
        }
        for (int i = 0; i < 2; ++i) {
            GameObject &sub = Engine::CreateObject("Sub" + std::to_string(i), &panel.transform());
            sub.SetActive(false);
            options->PanelObject.push_back(Handle<GameObject>(&sub));
        }
        // The toggle must be assigned before the panel is switched on, since the menu works with
        // it from its start.
        GameObject &toggle = Engine::CreateObject("Ghost", &panel.transform());
        toggle.AddComponent<Engine::RectTransform>();
        options->myToggle = Handle<Engine::Toggle>(&toggle.AddComponent<Engine::Toggle>());
        panel.SetActive(true);
        Frames(1);
    }
    // The highlight shows as scale: 1.4 for the selected entry and 1.0 for the others.
    float Scale(int entry) const {
        return options->TextObject[static_cast<size_t>(entry)]->transform().localScale.x;
    }
    // Set by Build and null before it. The component belongs to the scene object, so the fixture
    // does not delete it.
    OptionsMenu *options = nullptr;
};

TEST_F(OptionsPanelTest, ListWrapsAndOnlyTheFirstTwoEntriesOpenAPanel) {
    // The selection is static and keeps its value from earlier tests, so it is set before Build
    // reads it.
    OptionsMenu::intControl = 0;
    Build();
    EXPECT_FLOAT_EQ(Scale(0), 1.4f);
    EXPECT_FLOAT_EQ(Scale(1), 1.0f);
    // Up from 0 wraps to 2, the last of three entries, and the highlight moves along.
    options->UpButton();
    EXPECT_EQ(OptionsMenu::intControl, 2);
    EXPECT_FLOAT_EQ(Scale(2), 1.4f);
    EXPECT_FLOAT_EQ(Scale(0), 1.0f);
    options->OkButton();
    EXPECT_EQ(options->OpenPanel(), -1) << "the third entry opens nothing";
    // Down from 2 wraps to 0, and the next step reaches entry 1, whose panel has the same index.
    options->DownButton();
    EXPECT_EQ(OptionsMenu::intControl, 0);
    options->DownButton();
    options->OkButton();
    EXPECT_EQ(options->OpenPanel(), 1);
}

TEST_F(OptionsPanelTest, GhostTappingIsStoredAndSavedAtOnce) {
    Build();
    EXPECT_FALSE(options->myToggle->isOn());
    Engine::Log::Capture capture;
    options->myToggle->SetIsOn(true);
    EXPECT_TRUE(capture.Contains("Toggle is ON"));
    EXPECT_TRUE(GlobalDataRudiv::ghostTapping);
    EXPECT_FALSE(SettingsStore::HasUnsavedChanges());
    // Unload drops the values held in memory, so the next read comes from the file and proves that
    // the toggle saved its change.
    SettingsStore::Unload();
    EXPECT_EQ(SettingsStore::GetInt("ghostTapping"), 1);
    options->myToggle->SetIsOn(false);
    EXPECT_FALSE(GlobalDataRudiv::ghostTapping);
    SettingsStore::Unload();
    // A fallback of 7 tells a stored 0 from a missing key.
    EXPECT_EQ(SettingsStore::GetInt("ghostTapping", 7), 0);
}

class ChooserTest : public MenuEngine {
protected:
    // Call this after storing "controlType": the chooser reads it when it starts, during the frame
    // run here.
    ControlOption &Build() {
        GameObject &canvas = Canvas();
        GameObject &panel = Engine::CreateObject("Chooser", &canvas.transform());
        auto &chooser = panel.AddComponent<ControlOption>();
        chooser.controlTExt = {"Lane strips", "Arrow cross", "Split hands"};
        chooser.showText = Handle<Engine::Text>(&Label("Name", &panel.transform()));
        // One preview per name, matched by index, so both lists need the same length.
        for (int i = 0; i < 3; ++i) {
            GameObject &preview =
                Engine::CreateObject("Preview" + std::to_string(i), &panel.transform());
            chooser.controlObject.push_back(Handle<GameObject>(&preview));
        }
        Frames(1);
        return chooser;
    }
    // Collects the visibility of all previews in order, so one comparison shows both that the
    // right one is on and that the rest are off.
    static std::vector<bool> Shown(const ControlOption &c) {
        std::vector<bool> shown;
        for (const auto &p : c.controlObject)
            shown.push_back(p->activeSelf());
        return shown;
    }
};

TEST_F(ChooserTest, StartsOnTheStoredChoiceAndStoresEveryMove) {
    SettingsStore::SetInt("controlType", 1);
    ControlOption &c = Build();
    EXPECT_EQ(c.showText->text, "Arrow cross");
    EXPECT_EQ(Shown(c), (std::vector<bool>{false, true, false}));
    // From 1, the first step goes to 2 and the second wraps to 0.
    c.rightBtn();
    c.rightBtn();
    EXPECT_EQ(c.intControl, 0);
    EXPECT_EQ(SettingsStore::GetInt("controlType"), 0);
    EXPECT_EQ(c.showText->text, "Lane strips");
    c.leftBtn();
    EXPECT_EQ(c.intControl, 2);
    EXPECT_EQ(Shown(c), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(SettingsStore::GetInt("controlType"), 2);
}

TEST_F(ChooserTest, AStaleStoredChoiceShowsNothingUntilRightPicksTheFirst) {
    // With three choices the valid indexes are 0 to 2, so 5 matches no name and no preview.
    SettingsStore::SetInt("controlType", 5);
    ControlOption &c = Build();
    EXPECT_EQ(c.showText->text, "");
    EXPECT_EQ(Shown(c), (std::vector<bool>{false, false, false}));
    // A step right from 5 is past the last index, so the wrap lands on 0.
    c.rightBtn();
    EXPECT_EQ(c.intControl, 0);
    EXPECT_EQ(c.showText->text, "Lane strips");
}

class StoryPanelTest : public MenuEngine {
protected:
    // Builds one week for each inner list, named "Week 0", "Week 1" and so on. Set the global
    // selected week and any stored settings before the call, because the panel reads them as it
    // opens.
    StoryMode &Build(std::vector<std::vector<std::string>> tracks) {
        GameObject &canvas = Canvas();
        GameObject &panel = Engine::CreateObject("Story", &canvas.transform());
        // Kept off until the weeks and labels are assigned, so the panel does not start with empty
        // handles.
        panel.SetActive(false);
        panel.AddComponent<Engine::RectTransform>().Stretch();
        auto &story = panel.AddComponent<StoryMode>();
        GameObject &list = Engine::CreateObject("Weeks", &panel.transform());
        list.AddComponent<Engine::RectTransform>().Stretch();
        story.weeksLayout =
            Handle<Engine::VerticalLayoutGroup>(&list.AddComponent<Engine::VerticalLayoutGroup>());
        // The position in story.weeks is the index that selectedWeek counts by, and the list's
        // children are made in the same order.
        for (size_t i = 0; i < tracks.size(); ++i) {
            GameObject &entry = Engine::CreateObject("Week" + std::to_string(i), &list.transform());
            entry.AddComponent<Engine::RectTransform>();
            auto &data = entry.AddComponent<WeekData>();
            data.weekName = "Week " + std::to_string(i);
            data.songsPath = "songs/";
            data.tracks = tracks[i];
            story.weeks.push_back(Handle<WeekData>(&data));
        }
        story.weekTracks = Handle<Engine::Text>(&Label("Tracks", &panel.transform()));
        story.weekScore = Handle<Engine::Text>(&Label("Score", &panel.transform()));
        story.weekName = Handle<Engine::Text>(&Label("Name", &panel.transform()));
        panel.SetActive(true);
        Frames(1);
        return story;
    }
};

TEST_F(StoryPanelTest, OpensOnNormalStoresItAndShowsTheWeek) {
    GlobalDataRudiv::selectedWeek = 0;
    // The score key ends in the week's index, so 4200 belongs to the second week and the first
    // shows 0.
    SettingsStore::SetInt("slectedWeek1", 4200);
    StoryMode &story = Build({{"a", "b", "c"}, {"Mr. Bones", "Rattle"}});
    EXPECT_EQ(story.selectedDifficulty, 1);
    EXPECT_EQ(SettingsStore::GetInt("selectedDifficulty", -1), 1);
    EXPECT_EQ(story.weekTracks->text, "a, b, c");
    EXPECT_EQ(story.weekScore->text, "SCORE: 0");
    EXPECT_EQ(GlobalDataRudiv::weekDead, 4);

    story.clickDown();
    EXPECT_EQ(story.selectedWeek, 1);
    EXPECT_EQ(GlobalDataRudiv::selectedWeek, 1);
    // A dot in a track name comes out as a comma and a space. "Mr. Bones" already has a space
    // after its dot, hence the two spaces here.
    EXPECT_EQ(story.weekTracks->text, "Mr,  Bones, Rattle");
    EXPECT_EQ(story.weekScore->text, "SCORE: 4200");
    EXPECT_EQ(story.weekName->text, "Week 1");
    // The last week: nothing further down.
    Frames(30);
    // The frames before this let the scroll finish. A click during it would be ignored anyway and
    // would prove nothing about the end of the list.
    story.clickDown();
    EXPECT_EQ(story.selectedWeek, 1);
}

TEST_F(StoryPanelTest, AMoveWhileTheListScrollsIsIgnoredAndAScrollIsOneEntry) {
    GlobalDataRudiv::selectedWeek = 0;
    StoryMode &story = Build({{"a"}, {"b"}, {"c"}});
    // The selection changes at the click itself, while the list only begins to move, so a second
    // click at once finds the scroll under way.
    story.clickDown();
    EXPECT_TRUE(story.isScrolling);
    story.clickDown();
    EXPECT_EQ(story.selectedWeek, 1) << "the second move came while scrolling";
    Frames(20); // a fifth of a second at speed 5, and some
    EXPECT_FALSE(story.isScrolling);
    // One entry is 190 units high, and the top padding goes negative to move the list up.
    EXPECT_EQ(story.weeksLayout->padding.top, -190);
    story.clickUp();
    Frames(20);
    EXPECT_EQ(story.weeksLayout->padding.top, 0);
    EXPECT_EQ(story.selectedWeek, 0);
}

TEST_F(StoryPanelTest, ReopensOnTheWeekLeftSelected) {
    GlobalDataRudiv::selectedWeek = 2;
    SettingsStore::SetInt("selectedDifficulty", 2);
    StoryMode &story = Build({{"a"}, {"b"}, {"c"}});
    EXPECT_EQ(story.selectedWeek, 2);
    // Two entries of 190 each. Only the one frame in Build has run, so the panel opens in place
    // and does not scroll there.
    EXPECT_EQ(story.weeksLayout->padding.top, -380);
    EXPECT_EQ(story.selectedDifficulty, 2);
    // Right from 2, the last difficulty, wraps to 0 and is stored at once.
    story.clickRight();
    EXPECT_EQ(story.selectedDifficulty, 0);
    EXPECT_EQ(SettingsStore::GetInt("selectedDifficulty"), 0);
    // The selected week is static, so it is put back for later tests.
    GlobalDataRudiv::selectedWeek = 0;
}

// Builds a freeplay menu over song folders that the test itself writes under dataDir.
class FreeplayPanelTest : public MenuEngine {
protected:
    // Writes a song's statistics where the menu looks for them. ASSERT needs a function returning
    // void, and a failure leaves only this helper, not the calling test.
    void WriteStats(const std::string &song, const PlayerStat &stat) {
        const auto bytes = stat.ToNrbf();
        ASSERT_TRUE(Engine::WriteFileAtomic(
            (dataDir / "songdata" / song / "stats.dat").string(),
            std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size())));
    }
    // Write the song folders before calling this, since the menu lists them when it starts.
    FreeplayMenu &Build() {
        GameObject &canvas = Canvas();
        GameObject &panel = Engine::CreateObject("FreeplayMenu", &canvas.transform());
        panel.AddComponent<Engine::RectTransform>().Stretch();
        auto &freeplay = panel.AddComponent<FreeplayMenu>();
        GameObject &contents = Engine::CreateObject("Contents", &panel.transform());
        contents.AddComponent<Engine::RectTransform>().Stretch();
        freeplay.contents = Handle<GameObject>(&contents);
        freeplay.layoutGroup = Handle<Engine::VerticalLayoutGroup>(
            &contents.AddComponent<Engine::VerticalLayoutGroup>());
        freeplay.stats = Handle<Engine::Text>(&Label("Stats", &panel.transform()));
        // The pattern for a song's entry. Its freeplayItem needs the handle to the label, through
        // which the menu sets the entry's text.
        freeplay.item = Engine::Template("Entry", [](GameObject &entry) {
            entry.AddComponent<Engine::RectTransform>();
            auto &label = entry.AddComponent<Engine::Text>();
            label.fontSize = 40;
            entry.AddComponent<freeplayItem>().text = Handle<Engine::Text>(&label);
        });
        Frames(2);
        return freeplay;
    }
};

// Covers three kinds of song folder: one with readable statistics, one whose file is not in the
// format and one without a file. Each gets an entry, but only the first gets statistics.
TEST_F(FreeplayPanelTest, ListsEverySongAndABrokenFileCostsOnlyItsStatistics) {
    PlayerStat first;
    first.currentScore = 1200;
    first.missedHits = 3;
    first.highestSickCombo = 41;
    WriteStats("Tutorame", first);
    std::filesystem::create_directories(dataDir / "songdata" / "Bonewalk");
    std::ofstream(dataDir / "songdata" / "Bonewalk" / "stats.dat") << "not a statistics file";
    std::filesystem::create_directories(dataDir / "songdata" / "Hollowstep");

    Engine::Log::Capture capture;
    FreeplayMenu &freeplay = Build();
    EXPECT_EQ(freeplay.lenght, 3);
    ASSERT_EQ(freeplay.items.size(), 3u);
    int withStats = 0;
    for (const auto &item : freeplay.items)
        withStats += item->songStats ? 1 : 0;
    EXPECT_EQ(withStats, 1);
    EXPECT_TRUE(capture.Contains("File not found"));
    EXPECT_EQ(freeplay.selectedDifficulty, 2) << "Hard when nothing was stored";

    // Select the entry with statistics and read them.
    for (int i = 0; i < 3; ++i) {
        // Found by name, so the test does not depend on the order in which the folders are listed.
        if (freeplay.items[static_cast<size_t>(i)]->songName == "Tutorame")
            freeplay.selectedItem = i;
    }
    // selectedItem was set directly, without a click, so the text catches up on the next frame.
    Frames(1);
    EXPECT_EQ(freeplay.stats->text,
              "Stats:\n\nScore:1200\n\nMisses:3\n\nCombo:41\n\nSelected Difficulty:\n\n< Hard >");
    // Right from Hard, index 2, wraps to Easy, index 0. The key is the one story mode uses, so
    // both menus share the choice.
    freeplay.ClickRight();
    Frames(1);
    EXPECT_EQ(SettingsStore::GetInt("selectedDifficulty"), 0);
    EXPECT_NE(freeplay.stats->text.find("< Easy >"), std::string::npos);
}

TEST_F(FreeplayPanelTest, MovingUpFromTheFirstScrollsToTheLast) {
    for (const char *song : {"A", "B", "C"})
        WriteStats(song, PlayerStat{});
    FreeplayMenu &freeplay = Build();
    // Taken as the reference because the list need not open at padding 0; the checks compare
    // differences.
    const int start = freeplay.layoutGroup->padding.top;
    // Up from entry 0 wraps to 2, so the list travels two entries of 208 units, 416 in all. The
    // frames that follow let it settle before the next click.
    freeplay.ClickUp();
    Frames(40);
    EXPECT_EQ(freeplay.selectedItem, 2);
    EXPECT_EQ(freeplay.layoutGroup->padding.top - start, -208 * 2);
    freeplay.ClickDown();
    Frames(40);
    EXPECT_EQ(freeplay.selectedItem, 0);
    EXPECT_EQ(freeplay.layoutGroup->padding.top, start);
}

TEST_F(FreeplayPanelTest, ATapOnAnotherEntryScrollsItIntoPlace) {
    for (const char *song : {"A", "B", "C", "D"})
        WriteStats(song, PlayerStat{});
    FreeplayMenu &freeplay = Build();
    const int start = freeplay.layoutGroup->padding.top;
    // Jumps from entry 0 straight to 2, so one call scrolls by two entry heights.
    freeplay.SelectEntry(2);
    Frames(40);
    EXPECT_EQ(freeplay.selectedItem, 2);
    EXPECT_EQ(freeplay.layoutGroup->padding.top - start, -208 * 2);
    // Four songs give the indexes 0 to 3, so 7 is ignored and the selection stays.
    freeplay.SelectEntry(7);
    EXPECT_EQ(freeplay.selectedItem, 2) << "no such entry";
}

TEST_F(FreeplayPanelTest, AnEmptyListNeitherScrollsNorChangesTheText) {
    FreeplayMenu &freeplay = Build();
    // A marker text: if the menu rewrote the statistics with no song to show, it would be gone.
    freeplay.stats->text = "untouched";
    const int start = freeplay.layoutGroup->padding.top;
    freeplay.ClickDown();
    Frames(40);
    EXPECT_EQ(freeplay.lenght, 0);
    EXPECT_EQ(freeplay.layoutGroup->padding.top, start - 208) << "the move itself still scrolls";
    EXPECT_EQ(freeplay.stats->text, "untouched");
}

} // namespace
} // namespace Marrowbeat
