/*
 * Plays named sprite animations through AnimationSystem and checks which frame a renderer shows
 * after some number of game frames. The fixture puts a character of generated sprites at index 1
 * of the static character list; a sprite's name holds its animation and frame, so a test reads the
 * screen as text such as "idle1". Step moves game time and the running playback, while SetSongTime
 * moves the song and brings its beats. The opponent test needs both clocks: beats start the idle,
 * and game time ends a singing pose.
 */
#include "characters/AnimationSystem.h"
#include "characters/opponentAnimations.h"
#include "common/EngineFixture.h"
#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "core/ZibCharacter.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

std::shared_ptr<Engine::Sprite> Frame(const std::string &name) {
    static std::shared_ptr<Engine::Texture> texture =
        Engine::Texture::Create(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255));
    auto s = Engine::Sprite::Create(texture, Engine::Rect(0, 8, 8, -8), {0.5f, 1.0f});
    s->name = name;
    return s;
}

class AnimationSystemTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The character list is static and outlives a test, so TearDown puts this copy back.
        saved = GlobalDataRudiv::customCharacters;
        ZibCharacter c;
        c.characterName = "ghoul";
        for (const char *anim : ZibCharacter::kAnimationNames) {
            const std::string base = anim;
            c.animations[base] = {Frame(base + "0"), Frame(base + "1"), Frame(base + "2")};
        }
        c.animations["Sing Up"].clear(); // an animation without frames
        // An empty character takes index 0, which leaves the ghoul at index 1, the number the
        // tests pass.
        GlobalDataRudiv::customCharacters = {ZibCharacter{}, c};
        player = &Engine::CreateObject("AnimationSystem").AddComponent<AnimationSystem>();
        first = &Engine::CreateObject("a").AddComponent<Engine::SpriteRenderer>();
        second = &Engine::CreateObject("b").AddComponent<Engine::SpriteRenderer>();
        // 120 beats a minute make a beat every 0.5 s, the step by which the opponent test moves
        // the song.
        Songdata::Initialize(120.0f);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        GlobalDataRudiv::customCharacters = saved;
    }
    static std::string Shown(const Engine::SpriteRenderer *r) {
        return r->sprite ? r->sprite->name : std::string("<none>");
    }

    std::vector<ZibCharacter> saved;
    AnimationSystem *player = nullptr;
    Engine::SpriteRenderer *first = nullptr;
    Engine::SpriteRenderer *second = nullptr;
};

TEST_F(AnimationSystemTest, PlaysEachFrameForAFortiethOfASecond) {
    EXPECT_EQ(AnimationSystem::instance, player);
    // The result is the index of the last frame, not a count: three frames give 2, and a missing
    // animation gives -1.
    EXPECT_EQ(AnimationSystem::GetNumberOfFrames("idle", 1), 2);
    player->Play(first, "idle", 1, false);
    EXPECT_EQ(Shown(first), "idle0");
    // Game frames of 1/60 s: 0.025 s waits end on the second frame after each start.
    const char *expected[] = {"idle0", "idle1", "idle1", "idle2", "idle2", "idle2", "idle2"};
    // Each wait starts in the frame where the last one ended. 1/60 s is short of 0.025 s and 2/60
    // s is past it, so idle1 comes on step 2 and idle2 on step 4, not on step 3 where 0.05 s
    // falls.
    for (const char *name : expected) {
        Step(1);
        EXPECT_EQ(Shown(first), name) << "frame " << Engine::Time::frameCount;
    }
    EXPECT_FALSE(static_cast<bool>(player->lastRoutine) && player->runningRoutineCount() > 0);
}

TEST_F(AnimationSystemTest, LoopingStartsAgain) {
    player->Play(first, "Sing Left", 1, true);
    std::vector<std::string> seen;
    // The sprite changes on every second step, so twelve steps give the first frame and six
    // changes: the seven names below.
    for (int i = 0; i < 12; ++i) {
        Step(1);
        if (seen.empty() || seen.back() != Shown(first)) {
            seen.push_back(Shown(first));
        }
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Sing Left0", "Sing Left1", "Sing Left2", "Sing Left0",
                                        "Sing Left1", "Sing Left2", "Sing Left0"}));
}

TEST_F(AnimationSystemTest, SecondPlaybackStopsTheFirstOnAnotherRenderer) {
    player->Play(first, "idle", 1, true);
    Step(2);
    const std::string frozen = Shown(first);
    // One playback runs at a time, whatever its renderer. The first loop stops on idle1; left
    // running, it would be back at idle0 after ten more steps.
    player->Play(second, "Sing Down", 1, false);
    Step(10);
    EXPECT_EQ(Shown(first), frozen);
    EXPECT_EQ(Shown(second), "Sing Down2");
}

TEST_F(AnimationSystemTest, PlayFrameShowsOneFrameAtOnce) {
    AnimationSystem::PlayFrame(first, "Sing Right", 1, 1);
    EXPECT_EQ(Shown(first), "Sing Right1");
    AnimationSystem::PlayFrame(first, "Sing Right", 1, 3); // past the end: nothing changes
    EXPECT_EQ(Shown(first), "Sing Right1");
}

TEST_F(AnimationSystemTest, MissingAnimationPlaysNothingAndLogsOnce) {
    Engine::Log::Capture capture;
    first->sprite = Frame("before");
    for (int i = 0; i < 3; ++i) {
        player->Play(first, "Sing Up", 1, false); // present but empty
        player->Play(first, "Dance", 1, true);    // absent
        player->Play(first, "idle", 7, false);    // no such character
        Step(1);
    }
    EXPECT_EQ(Shown(first), "before");
    // Nine failed calls give three warnings, one for each kind of failure.
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning), 3u);
    EXPECT_EQ(AnimationSystem::GetNumberOfFrames("Dance", 1), -1);
    EXPECT_EQ(AnimationSystem::GetNumberOfFrames("idle", 9), -1);
}

TEST_F(AnimationSystemTest, ModOpponentIdlesEverySecondBeatUnlessSinging) {
    Engine::GameObject &o = Engine::CreateObject("enemy");
    auto *renderer = &o.AddComponent<Engine::SpriteRenderer>();
    auto &enemy = o.AddComponent<opponentAnimations>();
    enemy.Initialize(true, 1);
    EXPECT_TRUE(enemy.isCustomChar);
    EXPECT_EQ(enemy.currentChar, 1);
    EXPECT_EQ(Shown(renderer), "idle0"); // stands on its idle at once
    renderer->sprite = Frame("marker");
    Step(1);
    float t = 0.0f;
    // Each call takes the song just past the next beat: 0.51 s, then 1.01 s. The beat is handled
    // inside SetSongTime, since the checks follow with no Step between.
    auto beat = [&t] {
        t += 0.5f;
        Songdata::SetSongTime(t + 0.01f);
    };
    beat(); // first beat: no idle
    EXPECT_EQ(Shown(renderer), "marker");
    beat(); // second beat: idle starts
    EXPECT_EQ(Shown(renderer), "idle0");
    Step(10);
    enemy.PlayAnimation("Sing Left");
    EXPECT_TRUE(enemy.singing);
    EXPECT_EQ(Shown(renderer), "Sing Left0");
    beat();
    beat(); // the fourth beat would restart the idle, but a pose is showing
    EXPECT_EQ(Shown(renderer), "Sing Left0");
    Step(20); // 0.33 s
    EXPECT_TRUE(enemy.singing);
    // 26 steps make 0.43 s. The idle returns as the pose ends, without waiting for a beat.
    Step(6); // past 0.4 s
    EXPECT_FALSE(enemy.singing);
    EXPECT_EQ(Shown(renderer), "idle0");
}

} // namespace
} // namespace Marrowbeat
