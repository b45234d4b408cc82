// The note clock following the instrumental on the manual backend (headless runs).
#include "common/GameplayRig.h"

#include "engine/audio/AudioSource.h"
#include "engine/time/Clock.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteClock.h"

#include <gtest/gtest.h>

namespace MbTest {
namespace {

using Marrowbeat::NoteClock;

class NoteClockTest : public GameplayRig {
protected:
    void Play() {
        song->inst->clip = song->musicClip;
        song->inst->Play();
        clock.Follow(song->inst);
    }
    NoteClock clock;
};

TEST_F(NoteClockTest, HeadlessItIsTheEngineClockFromAWholeMillisecondZero) {
    Step(7); // an engine time that is not a whole millisecond
    Play();
    // Before the music's first block nothing is heard: just before the lead-in.
    EXPECT_EQ(clock.ElapsedMilliseconds(), -101);
    Step(1); // the start is committed at the end of this frame
    EXPECT_EQ(clock.ElapsedMilliseconds(), -101);
    Step(1); // and the music is mixed from the next one on
    const auto zero = clock.ZeroTicks();
    ASSERT_TRUE(zero.has_value());
    // The zero is a whole engine millisecond, at most one after 100 ms of heard music.
    EXPECT_EQ(Engine::Clock::NanosecondsFromTicks(*zero) % 1'000'000, 0);
    const int64_t zeroMs = Engine::Clock::NanosecondsFromTicks(*zero) / 1'000'000;
    long long last = -1000;
    for (int i = 0; i < 120; ++i) {
        const long long ms = clock.ElapsedMilliseconds();
        const int64_t since = (Engine::Clock::Ticks() - *zero) * 1000;
        const int64_t f = Engine::Clock::Frequency();
        const int64_t expected = since >= 0 ? since / f : -((-since + f - 1) / f);
        EXPECT_EQ(ms, expected);
        EXPECT_GE(ms, last);
        last = ms;
        Step(1);
    }
    // Any moment reads its own whole millisecond: 4 ms after the zero reads 4.
    EXPECT_EQ(clock.MillisecondsAtNanoseconds((zeroMs + 4) * 1'000'000), 4);
    EXPECT_EQ(clock.MillisecondsAtNanoseconds((zeroMs + 1500) * 1'000'000), 1500);
    EXPECT_EQ(clock.MillisecondsAtNanoseconds((zeroMs + 1500) * 1'000'000 - 1), 1499);
}

TEST_F(NoteClockTest, StandsStillWhileTheMusicIsPausedAndGoesOnFromThere) {
    Play();
    Step(60);
    song->inst->Pause();
    const long long paused = clock.ElapsedMilliseconds();
    Step(90);
    EXPECT_EQ(clock.ElapsedMilliseconds(), paused);
    song->inst->UnPause();
    EXPECT_EQ(clock.ElapsedMilliseconds(), paused);
    Step(1);
    EXPECT_EQ(clock.ElapsedMilliseconds(), paused);
    Step(6);
    EXPECT_EQ(clock.ElapsedMilliseconds(), paused + 100);
}

TEST_F(NoteClockTest, WithoutMusicItIsAStopwatch) {
    clock.Start();
    Step(6);
    EXPECT_EQ(clock.ElapsedMilliseconds(), 100);
    clock.Stop();
    Step(6);
    EXPECT_EQ(clock.ElapsedMilliseconds(), 100);
    // A moment of the last frame, before it stopped, reads what it read then.
    clock.Start();
    const int64_t now = Engine::Clock::Ticks();
    EXPECT_EQ(clock.MillisecondsAt(now - Engine::Clock::TicksFromMilliseconds(10)), 90);
}

} // namespace
} // namespace MbTest
