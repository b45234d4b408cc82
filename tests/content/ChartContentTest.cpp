// Every built-in chart reads with the chart reader, keeps its notes on the song's step grid
// and grows denser with the difficulty.
#include "content/ContentAssets.h"

#include "chart/ChartJson.h"
#include "chart/ZibSong.h"
#include "formats/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

using namespace MbContentTest;
using Marrowbeat::Decimal;
using Marrowbeat::ZibSong;

namespace {

// Not used by the tests in these suites, which read notes straight from the ZibSong model.
struct GridNote {
    double time, length;
    int type;
    bool mustHit;
};

// Distance in steps to the nearest grid line, given the section's start and step length.
double OffGrid(double ms, double sectionStart, double step) {
    // The result is a fraction of a step between 0 and 0.5, so callers' tolerances are in steps,
    // not milliseconds. With a 125 ms step and a section starting at 0, a note at 1000 ms is 8
    // steps in and gives 0, while one at 1050 ms is 8.4 steps in and gives 0.4.
    double steps = (ms - sectionStart) / step;
    return std::fabs(steps - std::round(steps));
}

std::string ChartPath(const std::string &title, const char *difficulty) {
    return (AssetsDir() / "songs" / title / difficulty).string();
}

class ChartContent : public ::testing::TestWithParam<SongRef> {};

} // namespace

TEST_P(ChartContent, NotesLieOnTheStepGridOfTheTempoInForce) {
    for (const char *difficulty : {"easy.json", "normal.json", "hard.json"}) {
        SCOPED_TRACE(difficulty);
        ZibSong song(ChartPath(GetParam().title, difficulty), ZibSong::DataReadType::AsLocalFile);
        EXPECT_EQ(song.Player1(), "bf");
        EXPECT_FALSE(song.Player2().empty());
        EXPECT_TRUE(song.NeedVoices());
        ASSERT_GT(song.Bpm(), 0);
        // The tempo and the section start both carry over from one section to the next. A tempo
        // change holds until another section changes it again.
        double bpm = static_cast<double>(song.Bpm());
        double start = 0;
        int notes = 0, holds = 0;
        std::set<bool> focus;
        for (size_t k = 0; k < song.Sections.size(); ++k) {
            const auto &section = song.Sections[k];
            // The new tempo is taken before the step is worked out, so the section that announces
            // a change is already measured by it. The assertion stops the test before an empty
            // optional is dereferenced.
            if (section.ChangeBpm().value_or(false)) {
                ASSERT_TRUE(section.NewBpm().has_value()) << "section " << k;
                bpm = static_cast<double>(*section.NewBpm());
            }
            // A beat lasts 60000 / bpm ms and a step is a quarter of that. At 120 bpm a beat is
            // 500 ms, a step 125 ms and a section of 16 steps 2000 ms.
            const double step = 60000.0 / bpm / 4.0;
            EXPECT_EQ(section.dataNote()->LengthInSteps, 16);
            for (const auto &note : section.Notes) {
                const double t = note->Time.ToDouble();
                const double len = note->Length.ToDouble();
                EXPECT_LT(OffGrid(t, start, step), 1e-6)
                    << "note at " << note->Time.ToString() << " in section " << k;
                // The end of a hold is measured on the grid of the section the note starts in,
                // even if the hold runs past that section. For a note of length 0 this repeats the
                // check of its start.
                EXPECT_LT(OffGrid(t + len, start, step), 1e-6)
                    << "hold end of " << note->Time.ToString();
                EXPECT_GE(t, start - 1e-6);
                // A section owns its start but not its end. With a section from 0 to 2000 ms, a
                // note at 2000 ms fails here because it belongs to the next one.
                EXPECT_LT(t, start + 16 * step - 1e-6) << "note outside its section " << k;
                EXPECT_GE(static_cast<int>(note->Type), 0);
                EXPECT_LE(static_cast<int>(note->Type), 7);
                ++notes;
                holds += len > 0;
                // Recorded per note rather than per section, so a section without notes does not
                // count as either singer's turn.
                focus.insert(section.MustHitSection());
            }
            // Sections without notes advance the start too, otherwise all later notes would be
            // measured from the wrong place. After the last section this is the chart's whole
            // length in ms.
            start += 16 * step;
        }
        EXPECT_GT(notes, 20);
        EXPECT_GT(holds, 0) << "every difficulty has hold notes";
        EXPECT_EQ(focus.size(), 2u) << "both singers have notes";
        const double seconds = start / 1000.0;
        EXPECT_GE(seconds, 58.0);
        EXPECT_LE(seconds, 100.0);
    }
}

TEST_P(ChartContent, EasierChartsAreSubsetsWithRisingDensityAndSpeed) {
    using Triple = std::tuple<std::string, int, std::string>;
    // Index 0 is easy, 1 normal and 2 hard, in step with the speeds below. The comparisons rely on
    // this order.
    std::vector<std::set<Triple>> sets;
    std::vector<int64_t> speeds;
    for (const char *difficulty : {"easy.json", "normal.json", "hard.json"}) {
        ZibSong song(ChartPath(GetParam().title, difficulty), ZibSong::DataReadType::AsLocalFile);
        std::set<Triple> notes;
        // Times and lengths are kept as text, so a note must match exactly to count as the same
        // one. Adding 10 keeps the two singers apart: type 3 is stored as 13 in a must-hit section
        // and as 3 elsewhere.
        for (const auto &section : song.Sections)
            for (const auto &n : section.Notes)
                notes.insert({n->Time.ToString(),
                              static_cast<int>(n->Type) + (section.MustHitSection() ? 10 : 0),
                              n->Length.ToString()});
        sets.push_back(std::move(notes));
        speeds.push_back(song.Speed());
    }
    // Compares easy with normal, then normal with hard. Both note count and speed must strictly
    // rise, so two equal levels fail.
    for (int d = 0; d < 2; ++d) {
        EXPECT_LT(sets[static_cast<size_t>(d)].size(), sets[static_cast<size_t>(d) + 1].size());
        EXPECT_LT(speeds[static_cast<size_t>(d)], speeds[static_cast<size_t>(d) + 1]);
        for (const auto &t : sets[static_cast<size_t>(d)])
            EXPECT_TRUE(sets[static_cast<size_t>(d) + 1].count(t))
                << "note " << std::get<0>(t) << " missing a level up";
    }
}

TEST_P(ChartContent, ReadingStraightFromTheTextGivesTheGeneralReadingsModel) {
    for (const char *difficulty : {"easy.json", "normal.json", "hard.json"}) {
        const std::string path = ChartPath(GetParam().title, difficulty);
        const std::string text = Marrowbeat::TextFile::Read(path);
        // Both models are written back to text and the texts compared, so a mismatch shows up as a
        // readable difference and no field has to be compared by hand.
        EXPECT_EQ(
            Marrowbeat::ChartJson::Write(Marrowbeat::ChartJson::Read(text, path)),
            Marrowbeat::ChartJson::Write(Marrowbeat::ChartJson::ReadWithoutShortcuts(text, path)))
            << path;
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ChartContent, ::testing::ValuesIn(AllSongs()),
                         [](const auto &p) { return SongParamName(p.param.title); });

TEST(ChartContentSet, SomeSongChangesItsTempo) {
    int changes = 0;
    for (const auto &s : AllSongs()) {
        ZibSong song(ChartPath(s.title, "hard.json"), ZibSong::DataReadType::AsLocalFile);
        // Only a tempo that differs from the song's opening one counts. A section that merely
        // restates the opening tempo adds nothing, and neither does one flagged as a change
        // without a new value, since it falls back to the opening tempo.
        for (const auto &section : song.Sections)
            changes += section.ChangeBpm().value_or(false) &&
                       section.NewBpm().value_or(song.Bpm()) != song.Bpm();
    }
    EXPECT_GE(changes, 1);
}

TEST(ChartContentSet, FocusPassesBetweenTheSingers) {
    ZibSong song(ChartPath("Tutorame", "normal.json"), ZibSong::DataReadType::AsLocalFile);
    int switches = 0;
    // Starts at 1 because each section is compared with the one before it.
    for (size_t k = 1; k < song.Sections.size(); ++k)
        switches += song.Sections[k].MustHitSection() != song.Sections[k - 1].MustHitSection();
    EXPECT_GE(switches, 6);
}
