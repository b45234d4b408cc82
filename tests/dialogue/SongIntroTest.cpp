// Which songs open with a cutscene: story mode only, and only where the stage lists one.
#include "dialogue/SongIntro.h"
#include "engine/scene/GameObject.h"
#include "stages/StageSettings.h"

#include "common/EngineFixture.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

class SongIntroTest : public MbTest::EngineFixture {};

TEST_F(SongIntroTest, OnlyAStorySongWithASetEntryHasACutscene) {
    auto &stage = Engine::CreateObject("Stage").AddComponent<StageSettings>();
    stage.cutVideo = {"/videos/first.mp4", "", ""};
    struct Case {
        int song;
        bool story;
        const char *expected; // null: no cutscene
    };
    const Case cases[] = {
        {0, true, "/videos/first.mp4"}, // the first song of the week
        {1, true, nullptr},             // an empty entry
        {2, true, nullptr},
        {3, true, nullptr}, // past the end of the list
        {-1, true, nullptr},
        {0, false, nullptr}, // freeplay never plays one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.song);
        const auto video = SongIntro::CutsceneFor(&stage, c.song, c.story);
        EXPECT_EQ(video.has_value(), c.expected != nullptr);
        if (video && c.expected != nullptr) {
            EXPECT_EQ(*video, c.expected);
        }
    }
    stage.cutVideo.clear();
    EXPECT_FALSE(SongIntro::CutsceneFor(&stage, 0, true).has_value());
    EXPECT_FALSE(SongIntro::CutsceneFor(nullptr, 0, true).has_value());
}

} // namespace
} // namespace Marrowbeat
