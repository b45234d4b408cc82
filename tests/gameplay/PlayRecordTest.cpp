/*
 * Checks the figures taken from one play. PlayRecord collects hits and misses, MedianErrorMs takes
 * the middle timing error from it, and ResultsFigures::From joins that record with the PlayerStat
 * counters and the earlier best into the numbers and texts of the results. BestScore is tested
 * apart, through the settings store, where it keeps one score per difficulty and song. Errors are
 * in milliseconds with late as positive, and most floats are compared exactly, so the rounding is
 * part of what is checked.
 */
#include "gameplay/PlayRecord.h"
#include "engine/store/SettingsStore.h"
#include "formats/PlayerStat.h"
#include "gameplay/BestScore.h"
#include "gameplay/Judgement.h"
#include "hud/ResultsScreen.h"

#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Marrowbeat {
namespace {

// The errors are listed in order of play, not sorted, so a case also checks that the median does
// its own ordering. An empty median means the record holds no hit to take one from.
struct MedianCase {
    std::vector<float> errors;
    int strayMisses;
    std::optional<float> median;
};

class MedianTest : public ::testing::TestWithParam<MedianCase> {};

// Puts a lost note after each hit and the stray presses at the end, so a median that counted
// misses as entries would come out wrong.
TEST_P(MedianTest, IsTheMiddleHitErrorAndIgnoresMisses) {
    const MedianCase c = GetParam();
    PlayRecord record;
    float t = 0.0f;
    for (float e : c.errors) {
        // The += runs before the call, so the first hit is at 100 ms, and the miss below sees the
        // new t and lands at 110 ms.
        record.AddHit(t += 100.0f, e, Rating::Sick, 0);
        record.AddMiss(t + 10.0f, 1, false);
    }
    for (int i = 0; i < c.strayMisses; ++i) {
        record.AddMiss(t + 20.0f, 2, true);
    }
    EXPECT_EQ(PlayRecord::MedianErrorMs(record), c.median);
}

// An odd count gives the middle value: 30, -10, 5 sorts to -10, 5, 30, hence 5. An even count
// gives the mean of the middle two: -20, 0, 10, 40 gives (0 + 10) / 2 = 5. In the last case the
// median is 100 where the mean would be 34, so the two can't be confused.
INSTANTIATE_TEST_SUITE_P(
    Cases, MedianTest,
    ::testing::Values(MedianCase{{}, 3, std::nullopt}, MedianCase{{12.0f}, 0, 12.0f},
                      MedianCase{{30.0f, -10.0f, 5.0f}, 1, 5.0f},
                      MedianCase{{-20.0f, 40.0f, 10.0f, 0.0f}, 0, 5.0f},
                      MedianCase{{-7.0f, -3.0f}, 2, -5.0f},
                      MedianCase{{100.0f, 100.0f, -130.0f, 100.0f, 0.0f}, 0, 100.0f}));

TEST(PlayRecordTest, CountsRatingsAndMissesAndClears) {
    PlayRecord record;
    record.AddHit(10, 1, Rating::Sick, 0);
    record.AddHit(20, 70, Rating::Good, 1);
    record.AddHit(30, -70, Rating::Good, 2);
    record.AddHit(40, 100, Rating::Bad, 3);
    record.AddHit(50, 130, Rating::Shit, 0);
    record.AddMiss(60, 1, false);
    record.AddMiss(70, 1, true);
    EXPECT_EQ(record.Count(Rating::Sick), 1);
    EXPECT_EQ(record.Count(Rating::Good), 2);
    EXPECT_EQ(record.Count(Rating::Bad), 1);
    EXPECT_EQ(record.Count(Rating::Shit), 1);
    EXPECT_EQ(record.misses(), 2);
    ASSERT_EQ(record.events().size(), 7u);
    // The flag given to AddMiss chooses the kind: true is a stray press, false a lost note. Both
    // count in misses().
    EXPECT_EQ(record.events()[6].kind, PlayEvent::Kind::StrayPress);
    EXPECT_EQ(record.events()[5].kind, PlayEvent::Kind::LostNote);
    // Clearing has to reset the counts along with the events, or the next play would start with
    // old figures.
    record.Clear();
    EXPECT_TRUE(record.events().empty());
    EXPECT_EQ(record.Count(Rating::Good), 0);
    EXPECT_EQ(record.misses(), 0);
}

// The error is the press less the note time less the offset: 1100 - 1000 - 25 = 75.
TEST(PlayRecordTest, TheErrorIsTheRatingDistanceWithLateAsPositive) {
    // 40 ms early is Sick, 100 ms late Bad; the error keeps the sign.
    EXPECT_EQ(Judgement::ErrorMs(1000.0f, 960, 0.0f), -40.0f);
    EXPECT_EQ(Judgement::ErrorMs(1000.0f, 1100, 0.0f), 100.0f);
    // The audio offset moves the note's time as the rating sees it.
    EXPECT_EQ(Judgement::ErrorMs(1000.0f, 1100, 25.0f), 75.0f);
}

TEST(ResultsFiguresTest, ComeFromTheCountersAndTheRecord) {
    PlayerStat stats;
    stats.currentScore = 123;
    stats.totalSickHits = 2;
    stats.totalNoteHits = 3;
    stats.highestSickCombo = 7;
    stats.missedHits = 1;
    PlayRecord record;
    record.AddHit(10, 3, Rating::Sick, 0);
    record.AddHit(20, -9, Rating::Sick, 0);
    record.AddMiss(30, 0, false);
    const auto f = ResultsFigures::From(stats, record, "Song", "Hard", 100, false);
    // 2 sick hits of 3 give 66.666...; the exact comparison holds only if the value is already
    // rounded to two decimals here, not just when printed.
    EXPECT_EQ(f.accuracy, 66.67f);
    EXPECT_EQ(f.sick, 2);
    EXPECT_EQ(f.misses, 1);
    // Two hits, so the mean of both errors: (3 - 9) / 2 = -3.
    EXPECT_EQ(f.medianErrorMs, -3.0f);
    EXPECT_TRUE(f.newBest);
    EXPECT_EQ(f.LogLine(), "results song=Song difficulty=Hard score=123 accuracy=66.67 combo=7 "
                           "sick=2 good=0 bad=0 shit=0 misses=1 median=-3 best=new");
    // A tie with the earlier best is not a new best. Below, with no earlier best, the last
    // argument decides: true rules a new best out, false allows it.
    EXPECT_FALSE(ResultsFigures::From(stats, record, "Song", "Hard", 123, false).newBest);
    EXPECT_FALSE(ResultsFigures::From(stats, record, "Song", "Hard", std::nullopt, true).newBest);
    EXPECT_TRUE(ResultsFigures::From(stats, record, "Song", "Hard", std::nullopt, false).newBest);
}

TEST(ResultsFiguresTest, WhatWasNotStoredIsSaidAndNoUnstoredBestIsNew) {
    PlayerStat stats;
    stats.currentScore = 500;
    PlayRecord record;
    ResultsFigures f = ResultsFigures::From(stats, record, "Song", "Hard", 100, false);
    EXPECT_EQ(f.BestText(), "New best! (was 100)");
    EXPECT_EQ(f.NoticeText(), "");
    // newBest stays true; the text changes because the best could not be stored.
    f.bestStored = false;
    EXPECT_EQ(f.BestText(), "Best beaten, but not stored");
    f.notStored = {"the statistics"};
    EXPECT_EQ(f.NoticeText(), "Not stored: the statistics (is the disk full? see the log)");
    // Several names are joined by commas, with "and" before the last.
    f.notStored = {"the statistics", "the replay", "the best score"};
    EXPECT_EQ(f.NoticeText(), "Not stored: the statistics, the replay and the best score (is the "
                              "disk full? see the log)");
}

// The sign and the word both follow the error's direction. 0.01 rounds to 0 and then gets neither,
// so no "+0" or "late" appears.
TEST(ResultsFiguresTest, MedianText) {
    EXPECT_EQ(ResultsFigures::MedianText(std::nullopt), "-");
    // No-break spaces: the label never wraps between number, unit and word.
    EXPECT_EQ(ResultsFigures::MedianText(3.5f), "+3.5\xC2\xA0"
                                                "ms\xC2\xA0"
                                                "late");
    // The literal must stay split before "early": a hex escape takes every hex digit that follows,
    // so \xA0 would swallow the e.
    EXPECT_EQ(ResultsFigures::MedianText(-2.0f), "-2\xC2\xA0"
                                                 "ms\xC2\xA0"
                                                 "early");
    EXPECT_EQ(ResultsFigures::MedianText(0.01f), "0\xC2\xA0"
                                                 "ms");
}

TEST(BestScoreTest, KeepsTheHighestScorePerSongAndDifficulty) {
    MbTest::ServicesTempFolder data;
    EXPECT_EQ(BestScore::Stored("Song", "Hard"), std::nullopt);
    // With nothing stored, even a negative score is a best; the same score offered again is
    // refused.
    EXPECT_TRUE(BestScore::Offer("Song", "Hard", -20));
    EXPECT_FALSE(BestScore::Offer("Song", "Hard", -20));
    EXPECT_TRUE(BestScore::Offer("Song", "Hard", 50));
    EXPECT_FALSE(BestScore::Offer("Song", "Hard", 49));
    EXPECT_EQ(BestScore::Stored("Song", "Hard"), 50);
    EXPECT_EQ(BestScore::Stored("Song", "Easy"), std::nullopt);
    // Fixes the key's layout, difficulty before song. Changing it would leave scores already
    // stored under the old key unfound.
    EXPECT_EQ(Engine::SettingsStore::GetInt("bestScore.Hard.Song"), 50);
    // A value that is not an integer counts as no best, and the next play replaces it.
    Engine::SettingsStore::SetString("bestScore.Easy.Song", "lots");
    EXPECT_EQ(BestScore::Stored("Song", "Easy"), std::nullopt);
    // Offering 0 shows that the text was not read as the number 0, since a tie would be refused.
    EXPECT_TRUE(BestScore::Offer("Song", "Easy", 0));
    EXPECT_EQ(BestScore::Stored("Song", "Easy"), 0);
}

} // namespace
} // namespace Marrowbeat
