// The practice choice: the rates and sections the player may give, and where sections start.
#include "practice/PracticeSession.h"
#include "chart/ZibSong.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Marrowbeat::PracticeChoice;
using Marrowbeat::PracticeSession;
using Marrowbeat::SectionTimes;
using Marrowbeat::ZibSong;

// Rates are held as whole hundredths, so steps of 0.05 can be checked exactly. The refusals cover
// both sides of the range (0.45, 1.55), values between steps (0.77, 0.751), and text that a
// lenient number reader would take: "0.75x", " 0.75", "nan".
TEST(PracticeRateTest, TakesFiftyToOneFiftyInStepsOfFive) {
    struct Case {
        std::string text;
        int hundredths; // 0: refused
    };
    const std::vector<Case> cases = {
        {"0.5", 50},  {"0.50", 50}, {"0.75", 75},  {"1", 100},   {"1.0", 100}, {"1.25", 125},
        {"1.5", 150}, {"0.55", 55}, {"1.45", 145}, {"0.45", 0},  {"1.55", 0},  {"0.77", 0},
        {"0.751", 0}, {"2", 0},     {"0", 0},      {"-0.75", 0}, {"", 0},      {"fast", 0},
        {"0.75x", 0}, {"nan", 0},   {"inf", 0},    {" 0.75", 0},
    };
    for (const Case &c : cases) {
        // Starts at a value no case expects, so a rate that was accepted but never stored shows
        // up.
        int h = -1;
        std::string error;
        const bool ok = PracticeSession::ParseRate(c.text, h, error);
        if (c.hundredths == 0) {
            EXPECT_FALSE(ok) << "\"" << c.text << "\" read as " << h;
            // Each refusal, whatever its cause, must tell the player the whole rule.
            EXPECT_NE(error.find("0.50 to 1.50 in steps of 0.05"), std::string::npos) << error;
        } else {
            EXPECT_TRUE(ok) << "\"" << c.text << "\": " << error;
            EXPECT_EQ(h, c.hundredths) << c.text;
        }
    }
}

// The hundredths keep their leading zero: 105 is 1 and 05, not "1.5x".
TEST(PracticeRateTest, ShowsTwoDecimals) {
    EXPECT_EQ(PracticeSession::RateText(50), "0.50x");
    EXPECT_EQ(PracticeSession::RateText(75), "0.75x");
    EXPECT_EQ(PracticeSession::RateText(105), "1.05x");
    EXPECT_EQ(PracticeSession::RateText(150), "1.50x");
}

TEST(PracticeSectionTest, SectionsAreWholeNumbersFromOne) {
    // Signs, spaces and trailing letters are refused, not skipped. "9999999" is a whole number but
    // still too large to be a section.
    for (const std::string bad : {"0", "-1", "", "two", "1.5", "3x", " 2", "+2", "9999999"}) {
        int out = -7;
        std::string error;
        // The option's name is passed in only to be named in the message, so one parser can serve
        // several options.
        EXPECT_FALSE(PracticeSession::ParseSection("--from-section", bad, out, error)) << bad;
        EXPECT_NE(error.find("--from-section needs a section number of 1 or more"),
                  std::string::npos)
            << error;
    }
    int out = 0;
    std::string error;
    ASSERT_TRUE(PracticeSession::ParseSection("--from-section", "12", out, error));
    EXPECT_EQ(out, 12);
}

// Four sections at 120, the third changes to 60: sections of 2000, 2000, 4000, 4000 ms.
const char *kChart =
    R"({"song":{"song":"T","bpm":120,"speed":1,"needsVoices":true,"player1":"bf","player2":"dad",)"
    R"("notes":[{"mustHitSection":true,"lengthInSteps":16,"sectionNotes":[]},)"
    R"({"mustHitSection":true,"lengthInSteps":16,"sectionNotes":[[2000,0,0]]},)"
    R"({"mustHitSection":true,"lengthInSteps":16,"changeBPM":true,"bpm":60,"sectionNotes":[]},)"
    R"({"mustHitSection":true,"lengthInSteps":16,"sectionNotes":[[8000,1,0]]}]}})";

// A section of 16 steps is 4 beats: at 120 that is 4 * 500 = 2000 ms, at 60 it is 4 * 1000 = 4000
// ms. The starts are the running sum, 0, 2000, 4000 and 8000, and the end is 12000.
TEST(PracticeSectionTest, SectionsStartAtTheTempoInForce) {
    const ZibSong song(kChart, ZibSong::DataReadType::AsRawJson);
    const SectionTimes t = SectionTimes::Of(song);
    // One entry a section, counted from 0 here, while the player counts from 1: startMs[2] is
    // section 3.
    ASSERT_EQ(t.startMs.size(), 4u);
    EXPECT_DOUBLE_EQ(t.startMs[0], 0.0);
    EXPECT_DOUBLE_EQ(t.startMs[1], 2000.0);
    EXPECT_DOUBLE_EQ(t.startMs[2], 4000.0);
    EXPECT_DOUBLE_EQ(t.startMs[3], 8000.0);
    EXPECT_DOUBLE_EQ(t.endMs, 12000.0);
    EXPECT_FLOAT_EQ(t.bpm[1], 120.0f);
    // A change holds from the start of the section that carries it, and the fourth section, which
    // names no tempo, keeps it.
    EXPECT_FLOAT_EQ(t.bpm[2], 60.0f);
    EXPECT_FLOAT_EQ(t.bpm[3], 60.0f);
}

// A choice is the rate in hundredths, the first section and the last one of the loop. A last
// section of 0 means no loop and so is not held to be before the start; 4 to 4 loops a single
// section. The rate is checked again here, since a choice need not have come through ParseRate.
TEST(PracticeSectionTest, AChoiceMustFitTheChart) {
    const ZibSong song(kChart, ZibSong::DataReadType::AsRawJson);
    const SectionTimes t = SectionTimes::Of(song);
    struct Case {
        PracticeChoice choice;
        std::string says; // empty: taken
    };
    const std::vector<Case> cases = {
        {{75, 1, 0}, ""},
        {{75, 4, 4}, ""},
        {{50, 2, 3}, ""},
        {{75, 5, 0}, "the song has 4 sections; there is no section 5"},
        {{75, 2, 5}, "the loop cannot end at section 5"},
        {{75, 3, 2}, "before it starts"},
        {{45, 1, 0}, "0.50 to 1.50"},
        {{77, 1, 0}, "steps of 0.05"},
        {{75, 0, 0}, "section 1"},
    };
    for (const Case &c : cases) {
        std::string error;
        const bool ok = PracticeSession::CheckAgainst(c.choice, t, error);
        if (c.says.empty()) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok) << c.says;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

TEST(PracticeSessionTest, TheMarkSaysPracticeAndTheRate) {
    // The session is shared by the whole program rather than held in an object, so the test must
    // end it; otherwise later tests would find practice on and the rate at 0.75.
    PracticeSession::Begin({75, 3, 4});
    EXPECT_TRUE(PracticeSession::active());
    EXPECT_DOUBLE_EQ(PracticeSession::rate(), 0.75);
    EXPECT_EQ(PracticeSession::MarkText(), "PRACTICE 0.75x\nsection 3-4 looped");
    PracticeSession::End();
    EXPECT_FALSE(PracticeSession::active());
    // With no session the rate is 1.0, so callers can use it without asking active() first.
    EXPECT_DOUBLE_EQ(PracticeSession::rate(), 1.0);
}

} // namespace
