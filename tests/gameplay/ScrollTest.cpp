/*
 * Checks how the scroll settings act on a drawn note: its distance from the receptor line, the
 * mirrored direction, and the moment it reaches the line. A note takes its stored speed from the
 * settings and is placed by a single Step at a given song time. The other tests cover the speed
 * choices, their labels, and the way through the settings store.
 */
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/NoteLayout.h"
#include "gameplay/NoteObject.h"
#include "gameplay/ScrollSettings.h"

#include "common/EngineFixture.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

class ScrollTest : public MbTest::EngineFixture {
protected:
    // current() is shared by the whole process, so it goes back to the defaults here; otherwise a
    // test's speed or direction would leak into the next one.
    void TearDown() override {
        ScrollSettings::current() = ScrollSettings{};
        EngineFixture::TearDown();
    }
    // Height (relative to the camera, at 0 here) of a note due in 400 ms, as it is drawn.
    float HeightOfNoteDueIn400Ms(ScrollSettings settings, std::int64_t chartSpeed) {
        // The direction is read from current() and the speed from the note's _scrollSpeed, so both
        // have to be set before Step.
        ScrollSettings::current() = settings;
        Engine::GameObject &go = Engine::CreateObject("note");
        NoteObject &n = go.AddComponent<NoteObject>();
        n.dummyNote = false;
        n.strumTime = 1400.0f;
        n._scrollSpeed = settings.StoredSpeed(chartSpeed);
        n.Step(1000, true, true);
        return go.transform().position().y;
    }
};

TEST_F(ScrollTest, DownscrollMirrorsTheNoteAndSpeedTwoDoublesItsDistance) {
    const float line = NoteLayout::kLine;
    // The chart's own speed 2 (k = 2.5): 4.5 units below the line.
    const float up = HeightOfNoteDueIn400Ms({ScrollSettings::kChartSpeed, false}, 2);
    EXPECT_NEAR(up, line - 4.5f, 1e-4f);
    const float down = HeightOfNoteDueIn400Ms({ScrollSettings::kChartSpeed, true}, 2);
    EXPECT_FLOAT_EQ(down, -up);
    // A fixed speed replaces the chart's: 2.0 is twice as far from the receptor as 1.0.
    const float one = HeightOfNoteDueIn400Ms({10, false}, 2);
    const float two = HeightOfNoteDueIn400Ms({20, false}, 2);
    // A fixed speed is taken as it is, without the extra 0.5 of chart speeds: 400 * 0.01 * 0.45 =
    // 1.8 units for 1.0, and 3.6 for 2.0.
    EXPECT_NEAR(line - one, 0.45f * 1.0f / 100.0f * 400.0f, 1e-4f);
    EXPECT_NEAR(line - two, 2.0f * (line - one), 1e-4f);
    const float twoDown = HeightOfNoteDueIn400Ms({20, true}, 2);
    EXPECT_FLOAT_EQ(twoDown, -two);
    // Receptors of downscroll stand on the mirrored line.
    const ScrollSettings downscroll{0, true};
    EXPECT_FLOAT_EQ(downscroll.Place(line), -line);
}

TEST_F(ScrollTest, ANoteIsDueAtTheSameTimeAtEverySpeedAndDirection) {
    for (ScrollSettings s : {ScrollSettings{0, false}, ScrollSettings{0, true},
                             ScrollSettings{40, false}, ScrollSettings{13, true}}) {
        ScrollSettings::current() = s;
        Engine::GameObject &go = Engine::CreateObject("note");
        NoteObject &n = go.AddComponent<NoteObject>();
        n.dummyNote = false;
        n.strumTime = 1400.0f;
        n._scrollSpeed = s.StoredSpeed(1);
        // The song time equals the note's time, so the speed drops out and only the line is left,
        // mirrored for downscroll.
        n.Step(1400, true, true);
        EXPECT_FLOAT_EQ(go.transform().position().y, s.Place(NoteLayout::kLine))
            << s.speedTenths << " " << s.downscroll;
    }
}

// The choices form a ring of 0 for the chart's own speed and then 10 to 40 in tenths. Stepping
// down from 10 skips 1 to 9 and lands on 0.
TEST_F(ScrollTest, SpeedChoicesStepThroughChartAndOneToFour) {
    EXPECT_EQ(ScrollSettings::NextSpeed(0, 1), 10);
    EXPECT_EQ(ScrollSettings::NextSpeed(10, 1), 11);
    EXPECT_EQ(ScrollSettings::NextSpeed(40, 1), 0);
    EXPECT_EQ(ScrollSettings::NextSpeed(0, -1), 40);
    EXPECT_EQ(ScrollSettings::NextSpeed(10, -1), 0);
    char buffer[16];
    EXPECT_STREQ(ScrollSettings::SpeedLabel(0, buffer), "Chart");
    EXPECT_STREQ(ScrollSettings::SpeedLabel(25, buffer), "2.5");
    EXPECT_STREQ(ScrollSettings::SpeedLabel(40, buffer), "4.0");
}

TEST_F(ScrollTest, StoredValuesComeBackAndBadOnesTakeTheDefault) {
    ScrollSettings{25, true}.Store();
    // Saving and loading again makes the values come from the stored file and not just from
    // memory.
    Engine::SettingsStore::Save();
    Engine::SettingsStore::Load();
    ScrollSettings::LoadStored();
    EXPECT_EQ(ScrollSettings::current().speedTenths, 25);
    EXPECT_TRUE(ScrollSettings::current().downscroll);
    // 5 and 41 lie just outside the range of 10 to 40.
    for (int bad : {5, 41, -3}) {
        Engine::SettingsStore::SetInt("scrollSpeed", bad);
        ScrollSettings::LoadStored();
        EXPECT_EQ(ScrollSettings::current().speedTenths, ScrollSettings::kChartSpeed) << bad;
    }
    // Downscroll was on until now, so false shows that the default is restored and the old value
    // is not kept.
    Engine::SettingsStore::SetString("downscroll", "yes");
    ScrollSettings::LoadStored();
    EXPECT_FALSE(ScrollSettings::current().downscroll);
}

} // namespace
} // namespace Marrowbeat
