/*
 * Steps a song clock by hand and checks the beats, steps and sections it counts. Initialize sets
 * the tempo and zeroes the counters; each SetSongTime call then moves the beat and bar counters on
 * by at most one and raises OnBeat or OnChangeSection when due. The clock and its events are
 * static, so the fixture clears the listeners before and after each test.
 */
#include "core/Songdata.h"

#include <gtest/gtest.h>

using Marrowbeat::Songdata;

namespace {

class SongdataTest : public ::testing::Test {
protected:
    void SetUp() override {
        Songdata::OnBeat.RemoveAllListeners();
        Songdata::OnChangeSection.RemoveAllListeners();
        beatId_ = Songdata::OnBeat.AddListener([this] { ++beats_; });
        sectionId_ = Songdata::OnChangeSection.AddListener(
            [this] { sectionsSeen_.push_back(Songdata::currSection); });
        Songdata::Initialize(120.0f);
    }
    // The listeners capture this, so leaving them on the static events would let a later beat call
    // into a destroyed fixture.
    void TearDown() override {
        Songdata::OnBeat.RemoveAllListeners();
        Songdata::OnChangeSection.RemoveAllListeners();
    }
    int beats_ = 0;
    std::vector<int> sectionsSeen_;
    int beatId_ = 0;
    int sectionId_ = 0;
};

TEST_F(SongdataTest, TempoGivesBeatAndStepLengths) {
    EXPECT_EQ(Songdata::bpm, 120.0f);
    EXPECT_EQ(Songdata::crotchet, 0.5f);
    EXPECT_EQ(Songdata::stepCrotchet, 0.125f);
    EXPECT_EQ(Songdata::susStepCrotchet, 125.0f);
    Songdata::Initialize(100.0f);
    EXPECT_EQ(Songdata::susStepCrotchet, 150.0f);
    // In 32-bit floats, as the hold pieces are cut with it.
    Songdata::Initialize(150.0f);
    // 60 / 150 = 0.4 has no exact binary form, so the expected value repeats the float operations
    // instead of being written as 100.
    EXPECT_EQ(Songdata::susStepCrotchet, 60.0f / 150.0f * 1000.0f * 0.25f);
}

// The comparison is strict: at exactly 0.5 s the beat is not yet counted. lastHit then becomes the
// beat's due time, 0.5, and not the 0.5001 of the frame, so late frames do not add up to drift.
TEST_F(SongdataTest, ABeatCountsOnlyOnceItsEndIsPassed) {
    Songdata::SetSongTime(0.5f);
    EXPECT_EQ(Songdata::beatNumber, 0);
    EXPECT_EQ(beats_, 0);
    Songdata::SetSongTime(0.5001f);
    EXPECT_EQ(Songdata::beatNumber, 1);
    EXPECT_EQ(beats_, 1);
    EXPECT_EQ(Songdata::lastHit, 0.5f);
}

// At 2.1 s four beats of 0.5 s are over, but one call counts one. Five calls give 4 beats, as the
// fifth is not due until 2.5 s, and 5 steps of the 16 that are due.
TEST_F(SongdataTest, CountersCatchUpOneAtATimeAfterALongFrame) {
    Songdata::SetSongTime(2.1f);
    EXPECT_EQ(Songdata::beatNumber, 1);
    EXPECT_EQ(Songdata::barNumber, 1);
    for (int i = 0; i < 4; ++i) {
        Songdata::SetSongTime(2.1f);
    }
    EXPECT_EQ(Songdata::beatNumber, 4);
    EXPECT_EQ(Songdata::barNumber, 5);
    EXPECT_EQ(beats_, 4); // no beat event lost
}

TEST_F(SongdataTest, FirstSectionEventComesAfterSixteenSteps) {
    // 1/60 s frames over 2.2 s of music at tempo 120.
    float firstSectionAt = -1;
    for (int frame = 1; frame <= 132; ++frame) {
        float t = static_cast<float>(frame) / 60.0f;
        Songdata::SetSongTime(t);
        if (!sectionsSeen_.empty() && firstSectionAt < 0) {
            firstSectionAt = t;
        }
    }
    ASSERT_EQ(sectionsSeen_.size(), 1u);
    EXPECT_EQ(sectionsSeen_[0], 1); // already increased when subscribers look
    // 1.875 s is the end of step 15 and 2.0 s that of step 16; one frame more is allowed because
    // the end must be passed.
    EXPECT_GT(firstSectionAt, 1.875f);
    EXPECT_LE(firstSectionAt, 2.0f + 1.0f / 60.0f);
    EXPECT_EQ(Songdata::barNumber, 17);
}

TEST_F(SongdataTest, ChangeBpmKeepsCountersAndInitializeKeepsSubscribers) {
    Songdata::SetSongTime(0.6f);
    Songdata::SetSongTime(0.7f);
    int beat = Songdata::beatNumber;
    int bar = Songdata::barNumber;
    float lastHit = Songdata::lastHit;
    float lastHitB = Songdata::lastHitB;
    Songdata::ChangeBPM(60.0f);
    EXPECT_EQ(Songdata::crotchet, 1.0f);
    EXPECT_EQ(Songdata::susStepCrotchet, 250.0f);
    EXPECT_EQ(Songdata::beatNumber, beat);
    EXPECT_EQ(Songdata::barNumber, bar);
    EXPECT_EQ(Songdata::lastHit, lastHit);
    EXPECT_EQ(Songdata::lastHitB, lastHitB);

    Songdata::Initialize(120.0f);
    EXPECT_EQ(Songdata::beatNumber, 0);
    EXPECT_EQ(Songdata::songPosition, 0.0f);
    EXPECT_EQ(Songdata::OnBeat.listenerCount(), 1u);
    Songdata::SetSongTime(0.6f);
    // One beat from before Initialize and one after it: the listener was kept and not added twice.
    EXPECT_EQ(beats_, 2);
}

// The first listener removes the second during the event, yet both run that time. On the next beat
// the removal has taken effect, and removing the same id again does no harm.
TEST_F(SongdataTest, SubscribersRunInOrderAndMayUnsubscribeWhileRaised) {
    std::vector<int> order;
    int second = 0;
    Songdata::OnBeat.AddListener([&] {
        order.push_back(1);
        Songdata::OnBeat.RemoveListener(second);
    });
    second = Songdata::OnBeat.AddListener([&] { order.push_back(2); });
    Songdata::SetSongTime(0.6f);
    EXPECT_EQ(order, (std::vector<int>{1, 2})); // the list as it stood when raised
    Songdata::SetSongTime(1.1f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    Songdata::OnBeat.RemoveListener(beatId_);
    Songdata::SetSongTime(1.6f);
    EXPECT_EQ(beats_, 2);
}

} // namespace
