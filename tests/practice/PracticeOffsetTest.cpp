// The player's offsets are delays of real time: in practice at any rate a press made on
// what the player hears is judged on time, and a note that plays itself is taken where it
// is drawn at the receptors.
#include "common/GameplayRig.h"

#include "engine/input/Input.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "gameplay/PlayRecord.h"
#include "gameplay/PlaySession.h"
#include "gameplay/TimingSettings.h"
#include "hud/Player.h"
#include "practice/PracticePlay.h"
#include "practice/PracticeSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace MbTest {
namespace {

using namespace Marrowbeat;

struct RateCase {
    int rateHundredths;
    int offsetMs; // both offsets, in ms of real time
};

class PracticeOffsetTest : public GameplayRig, public ::testing::WithParamInterface<RateCase> {
protected:
    void SetUp() override {
        const RateCase c = GetParam();
        PracticeChoice choice;
        choice.rateHundredths = c.rateHundredths;
        PracticeSession::Begin(choice);
        PlaySession::Install(std::make_unique<PracticePlay>());
        GameplayRig::SetUp();
        StartPlaying();
        Step(2);
    }
    void BeforeFirstFrame() override {
        TimingSettings::SetAudioOffsetMs(GetParam().offsetMs);
        TimingSettings::SetVisualOffsetMs(GetParam().offsetMs);
    }
    void TearDown() override {
        GameplayRig::TearDown();
        TimingSettings::SetAudioOffsetMs(0);
        TimingSettings::SetVisualOffsetMs(0);
        PlaySession::Install(nullptr);
        PracticeSession::End();
    }
    // The offset in note clock ms: the note clock runs at the rate.
    static float InNoteClock(const RateCase &c) {
        return static_cast<float>(c.offsetMs) * static_cast<float>(c.rateHundredths) / 100.0f;
    }
    std::int64_t Now() const { return song->stopwatch.ElapsedMilliseconds(); }
};

TEST_P(PracticeOffsetTest, APressOnWhatIsHeardIsOnTime) {
    const RateCase c = GetParam();
    // The note sounds (audio offset later) when the note clock is at its time plus the
    // offset in note clock time; the player presses right then.
    NoteObject &n = AddNote(1, 2, static_cast<float>(Now()) - InNoteClock(c));
    Engine::Handle<NoteObject> h(&n);
    Step(1); // the refresh that makes it the lane note
    n.strumTime = static_cast<float>(Now()) - InNoteClock(c);
    Engine::Input::QueueKey(Player::upArrowKey, true);
    Step(1);
    Engine::Input::QueueKey(Player::upArrowKey, false);
    Step(1);
    ASSERT_FALSE(h) << "the press did not take the note";
    const auto &events = PlayRecord::current().events();
    ASSERT_FALSE(events.empty());
    // (The press is read on the note clock in whole ms.)
    EXPECT_NEAR(events.back().errorMs, 0.0f, 1.5f)
        << "rate " << c.rateHundredths << ", offset " << c.offsetMs;
}

TEST_P(PracticeOffsetTest, TheOpponentsNoteIsTakenWhereItIsDrawnAtTheReceptors) {
    const RateCase c = GetParam();
    const float due = static_cast<float>(Now()) + 300.0f;
    NoteObject &n = AddNote(2, 1, due);
    Engine::Handle<NoteObject> h(&n);
    std::int64_t before = Now();
    while (h && Now() < static_cast<std::int64_t>(due) + 1000) {
        before = Now();
        Step(1);
    }
    ASSERT_FALSE(h);
    // Taken on the first frame the note is drawn past the receptors' line: its drawn time
    // is its chart time plus the visual offset in note clock time.
    const float drawnAt = due + InNoteClock(c);
    EXPECT_LE(static_cast<float>(before), drawnAt)
        << "rate " << c.rateHundredths << ", offset " << c.offsetMs;
    EXPECT_GT(static_cast<float>(before) + 17.0f, drawnAt)
        << "rate " << c.rateHundredths << ", offset " << c.offsetMs;
}

INSTANTIATE_TEST_SUITE_P(RatesAndOffsets, PracticeOffsetTest,
                         ::testing::Values(RateCase{50, 0}, RateCase{50, 40}, RateCase{50, -30},
                                           RateCase{75, 0}, RateCase{75, 40}, RateCase{75, -30},
                                           RateCase{100, 0}, RateCase{100, 40}, RateCase{100, -30},
                                           RateCase{150, 0}, RateCase{150, 40}, RateCase{150, -30}),
                         [](const ::testing::TestParamInfo<RateCase> &p) {
                             return "rate" + std::to_string(p.param.rateHundredths) + "_offset" +
                                    (p.param.offsetMs < 0 ? "minus" : "") +
                                    std::to_string(p.param.offsetMs < 0 ? -p.param.offsetMs
                                                                        : p.param.offsetMs);
                         });

} // namespace
} // namespace MbTest
