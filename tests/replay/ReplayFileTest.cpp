// The replay text: written and read back alike, and every broken file refused at its line.
#include "replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Marrowbeat::ReplayData;
using Marrowbeat::ReplayEvent;
using Marrowbeat::ReplayFile;

ReplayData Sample() {
    ReplayData r;
    r.song = "Song With Spaces";
    r.difficulty = "hard";
    r.chartHash = ReplayFile::ChartHash("{\"song\":1}");
    r.audioOffset = -12;
    r.visualOffset = 7;
    r.ghostTapping = true;
    r.scrollSpeedTenths = 25;
    r.downscroll = true;
    r.playAsEnemy = false;
    r.result = "failed";
    r.lastFrameMs = 1316;
    r.score = -35;
    r.sickHits = 4;
    r.judged = 11;
    // In order: lane, down, noteMs, sinceZeroNs, frameMs, prevFrameMs. The first event has
    // negative times, which must be readable. The third has a sinceZeroNs of 1, far below the
    // second's, so reading must not ask that this value grows; noteMs does grow, from -5 to 1200
    // to 1300.
    r.events = {{0, true, -5, -5'000'000, 0, 0},
                {5, true, 1200, 1'200'250'000, 1200, 1183},
                {0, false, 1300, 1, 1300, 1283}};
    return r;
}

// The same replay as this game's first version wrote it: no counters, no lane buttons.
std::string VersionOne(const std::string &text) {
    // Copies the text line by line, drops the three counter lines and rewrites the header. Events
    // are copied as they are, so the caller must pass a replay without lanes above 7. The text
    // must end in a line end, since each step moves to just after the one it found.
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // rfind with position 0 only tries the start of the line, so it is a "begins with" test.
        // The space after each key makes it match the whole key.
        if (line.rfind("score ", 0) == 0 || line.rfind("sickHits ", 0) == 0 ||
            line.rfind("judged ", 0) == 0) {
            continue;
        }
        // The header is recognised by kVersion, so this only converts text that the present
        // ReplayFile::Write made.
        out += (line == "marrowbeat-replay " + std::to_string(ReplayData::kVersion)
                    ? std::string("marrowbeat-replay 1")
                    : line) +
               "\n";
    }
    return out;
}

TEST(ReplayFileTest, WhatIsWrittenReadsBackTheSame) {
    const ReplayData r = Sample();
    ReplayData back;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(ReplayFile::Write(r), back, error)) << error;
    EXPECT_EQ(back.song, r.song);
    EXPECT_EQ(back.difficulty, r.difficulty);
    EXPECT_EQ(back.chartHash, r.chartHash);
    EXPECT_EQ(back.audioOffset, -12);
    EXPECT_EQ(back.visualOffset, 7);
    EXPECT_TRUE(back.ghostTapping);
    EXPECT_EQ(back.scrollSpeedTenths, 25);
    EXPECT_TRUE(back.downscroll);
    EXPECT_EQ(back.result, "failed");
    // Stops the test here if the count is wrong, since the lines below index into the events.
    ASSERT_EQ(back.events.size(), 3u);
    EXPECT_EQ(back.events[1].lane, 5);
    EXPECT_EQ(back.events[1].noteMs, 1200);
    EXPECT_EQ(back.events[1].sinceZeroNs, 1'200'250'000);
    EXPECT_FALSE(back.events[2].down);
    EXPECT_EQ(back.events[1].frameMs, 1200);
    EXPECT_EQ(back.events[1].prevFrameMs, 1183);
    EXPECT_EQ(back.lastFrameMs, 1316);
    EXPECT_EQ(back.score, -35);
    EXPECT_EQ(back.sickHits, 4);
    EXPECT_EQ(back.judged, 11);
}

TEST(ReplayFileTest, TheChartHashIsFnv1aOfTheBytes) {
    // FNV-1a 64 of "a" is af63dc4c8601ec8c.
    EXPECT_EQ(ReplayFile::ChartHash("a"), "fnv1a64:af63dc4c8601ec8c");
    // Both texts mean the same JSON. The added space must still change the hash, because it is
    // taken of the raw text and not of the parsed chart.
    EXPECT_NE(ReplayFile::ChartHash("{}"), ReplayFile::ChartHash("{} "));
}

// Each case is the good text with one line swapped, cut off or added, so the refusal can only come
// from that change. The expected text names the line where reading has to stop.
TEST(ReplayFileTest, BrokenFilesAreRefusedAtTheirLine) {
    const std::string good = ReplayFile::Write(Sample());
    // Rebuilds the text with line `number`, counted from 1, swapped for `with`. A number past the
    // last line would change nothing, and the case would then fail because the good text is
    // accepted.
    const auto replaceIn = [](const std::string &text, int number, const std::string &with) {
        std::string out;
        std::size_t pos = 0;
        for (int n = 1; pos < text.size(); ++n) {
            const std::size_t nl = text.find('\n', pos);
            const std::string line = text.substr(pos, nl - pos);
            out += (n == number ? with : line) + "\n";
            pos = nl + 1;
        }
        return out;
    };
    const auto replaceLine = [&](int number, const std::string &with) {
        return replaceIn(good, number, with);
    };
    const auto firstLines = [&](int count) {
        std::size_t pos = 0;
        for (int n = 0; n < count; ++n) {
            pos = good.find('\n', pos) + 1;
        }
        return good.substr(0, pos);
    };
    struct Case {
        std::string text;
        std::string start; // the error begins so
    };
    const Case cases[] = {
        {"", "line 1: the replay is cut short"},
        {"hello\n", "line 1: not a replay (it must start with \"marrowbeat-replay 3\")"},
        {replaceLine(1, "marrowbeat-replay 4"), "line 1: replay version \"4\""},
        {replaceLine(1, "marrowbeat-replay 0"), "line 1: replay version \"0\""},
        {replaceLine(2, "song ../../etc"), "line 2: song must be a plain song name"},
        {replaceLine(2, "song a/b"), "line 2: song must be a plain song name"},
        {replaceLine(3, "difficulty insane"), "line 3: difficulty must be"},
        {replaceLine(4, "chart abc"), "line 4: chart must be"},
        {replaceLine(5, "audioOffset 301"), "line 5: audioOffset must be a whole number"},
        {replaceLine(7, "ghostTapping yes"), "line 7: ghostTapping must be 0 or 1"},
        {replaceLine(8, "speed 1"), "line 8: expected \"scrollSpeed ...\""},
        {replaceLine(11, "result won"), "line 11: result must be"},
        {replaceLine(15, "lastFrame soon"), "line 15: lastFrame must be"},
        {replaceLine(16, "events -1"), "line 16: events must be a count"},
        {replaceLine(18, "x 5 1200 0 1200 1183"), "line 18: expected an event"},
        {replaceLine(18, "d 24 1200 0 1200 1183"), "line 18: expected an event"},
        // Version 1 had no lane button lanes.
        {replaceIn(VersionOne(good), 15, "d 8 1200 0 1200 1183"),
         "line 15: expected an event \"d|u LANE(0-7)"},
        {replaceLine(12, "score lots"), "line 12: score must be a whole number"},
        {replaceLine(13, "sickHits -1"), "line 13: sickHits must be a whole number"},
        {replaceLine(14, "events 3"), "line 14: expected \"judged ...\""},
        {replaceLine(18, "d 5 1200 0 1200 1183 7"), "line 18: expected an event"},
        {replaceLine(18, "d 5 1200  0 1200 1183"), "line 18: expected an event"},
        {replaceLine(18, "d 5 1200 0"), "line 18: expected an event"},
        {replaceLine(18, "d 5 1200 0 1183 1200"), "line 18: expected an event"},
        {replaceLine(18, "d 5 -10 0 0 0"), "line 18: events must come in time order"},
        {replaceLine(18, "end"), "line 18: the replay ends after 1 of its 3 events"},
        {firstLines(18), "line 19: the replay is cut short"},
        {firstLines(19), "line 20: the replay is cut short"},
        {replaceLine(20, "fin"), "line 20: expected \"end\""},
        {good + "more\n", "line 21: text after \"end\""},
    };
    for (const Case &c : cases) {
        ReplayData r;
        std::string error;
        EXPECT_FALSE(ReplayFile::Parse(c.text, r, error)) << c.text;
        // Only the beginning of the message is compared, so the wording after it may change
        // without breaking a case.
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << "got: " << error << "\nwanted: " << c.start;
    }
}

TEST(ReplayFileTest, LaneButtonEventsAndOlderFilesAndOtherLineEndsRead) {
    ReplayData r = Sample();
    // kTouchLane is 8, so the fourth lane button is lane 8 + 3 = 11, the value checked below.
    r.events.push_back({ReplayEvent::kTouchLane + 3, true, 1400, 1'400'000'000, 1416, 1400});
    r.events.push_back({ReplayEvent::kTouchLane + 3, false, 1500, 1'500'000'000, 1516, 1500});
    const std::string text = ReplayFile::Write(r);
    ASSERT_EQ(text.rfind("marrowbeat-replay 3\n", 0), 0u) << text;
    // The same text with \r\n line ends, and as version 1 without the lane button events.
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // Made from a fresh Sample() and not from `text`, because version 1 refuses lane 11.
    const std::string v1 = VersionOne(ReplayFile::Write(Sample()));
    for (const std::string &t : {text, crlf}) {
        ReplayData back;
        std::string error;
        ASSERT_TRUE(ReplayFile::Parse(t, back, error)) << error;
        ASSERT_EQ(back.events.size(), 5u);
        EXPECT_EQ(back.events[3].lane, 11);
        EXPECT_TRUE(back.events[3].down);
        EXPECT_EQ(back.events[4].noteMs, 1500);
        EXPECT_EQ(back.events[4].frameMs, 1516);
        EXPECT_EQ(back.events[4].prevFrameMs, 1500);
        EXPECT_EQ(back.events[1].sinceZeroNs, 1'200'250'000);
    }
    ReplayData back;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(v1, back, error)) << error;
    EXPECT_EQ(back.events.size(), 3u);
    // The version 1 text has no score line, so the sample's -35 is lost and the field keeps its
    // starting 0.
    EXPECT_EQ(back.score, 0);
    // Numbers the quick reading leaves to the careful one still read alike.
    std::string zeros = text;
    // The leading line end ties the match to the start of an event line. The replacement writes
    // 1200 with more digits than a 64-bit number can have, yet its value is small, so it must be
    // read by value and not refused by length.
    const std::string plain = "\nd 5 1200 ";
    zeros.replace(zeros.find(plain), plain.size(), "\nd 0005 00000000000000000000001200 ");
    ASSERT_TRUE(ReplayFile::Parse(zeros, back, error)) << error;
    EXPECT_EQ(back.events[1].lane, 5);
    EXPECT_EQ(back.events[1].noteMs, 1200);
}

TEST(ReplayFileTest, ChangesWhileThePlayWasPausedReadFromVersionThreeOn) {
    ReplayData r = Sample();
    // A finger put on the Right button while paused, still there once the song goes on.
    r.events.push_back({ReplayEvent::kPausedLane + ReplayEvent::kTouchLane + 3, true, 1400,
                        1'900'000'000, 1400, 1384});
    const std::string text = ReplayFile::Write(r);
    ReplayData back;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(text, back, error)) << error;
    ASSERT_EQ(back.events.size(), 4u);
    // kPausedLane is 12: 12 + 8 + 3 = 23. Lanes 0 to 11 changed during a pause are thus kept as 12
    // to 23.
    EXPECT_EQ(back.events[3].lane, 23);
    // Version 2 had no such lanes.
    std::string v2 = text;
    // Only the header changes, so the refusal comes from the lane range that goes with the
    // version: up to 11 in version 2, up to 23 in version 3.
    v2.replace(0, std::string("marrowbeat-replay 3").size(), "marrowbeat-replay 2");
    EXPECT_FALSE(ReplayFile::Parse(v2, back, error));
    EXPECT_NE(error.find("LANE(0-11)"), std::string::npos) << error;
    std::string beyond = text;
    beyond.replace(beyond.find("\nd 23 "), 7, "\nd 24 ");
    EXPECT_FALSE(ReplayFile::Parse(beyond, back, error));
    EXPECT_NE(error.find("LANE(0-23)"), std::string::npos) << error;
}

// A name is refused when it is empty, is exactly "." or "..", or holds a slash, a backslash or a
// line end, which would also break the line-based replay text. Dots at the start of a longer name
// ("..a") and letters beyond ASCII are fine.
TEST(ReplayFileTest, OnlyPlainSongNamesAreFolderNames) {
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "x\ny"}) {
        EXPECT_FALSE(ReplayFile::IsPlainName(bad)) << bad;
    }
    for (const char *good : {"Tutorame", "My Song (mix)", "..a", "ünï"}) {
        EXPECT_TRUE(ReplayFile::IsPlainName(good)) << good;
    }
}

} // namespace
