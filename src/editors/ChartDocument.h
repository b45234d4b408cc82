// The chart the chart editor works on: the chart model (ZibSong) seen as one list of notes in
// eight columns, the times of its sections at their tempos, and every edit the editor makes.
// Each edit leaves every note in the section its time falls in, on the side it belongs to.
#pragma once

#include "chart/ZibSong.h"
#include "formats/Decimal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// One note as the editor shows it. Columns 0-3 are the opponent's Left, Down, Up and Right,
// 4-7 the player's: the side no longer depends on the section the note sits in.
struct ChartNote {
    Decimal time; // milliseconds from the start of the song
    int column = 0;
    Decimal length; // hold length in milliseconds; 0 for a tap

    double ms() const { return time.ToDouble(); }
    double lengthMs() const { return length.ToDouble(); }
    bool player() const { return column >= 4; }
    int lane() const { return column % 4; }
    friend bool operator==(const ChartNote &, const ChartNote &) = default;
};

// Notes kept apart from the chart (the clipboard): beats after the first of them.
struct CopiedNote {
    double beat = 0.0;
    int column = 0;
    double lengthBeats = 0.0;
};

class ChartDocument final {
public:
    static constexpr int kColumns = 8;
    static constexpr int kStepsPerSection = 16;
    // The snaps offered: rows to a bar (a section is one bar of four beats).
    static constexpr int kSnaps[] = {4, 8, 12, 16, 24, 32, 48, 64};

    // Reads chart JSON text; throws ChartError for text the game would not play: not a
    // chart, a tempo of 0 or below, a tempo change without a tempo, a note type outside 0-7.
    ChartDocument(std::string_view text, const std::string &source);

    // The text of a chart with no notes yet, for a song folder that has none.
    static std::string EmptyChartText(const std::string &songName, int64_t bpm, int64_t speed,
                                      const std::string &player2);

    const ZibSong &chart() const { return *chart_; }
    int sectionCount() const { return static_cast<int>(chart_->Sections.size()); }

    // --- Notes --------------------------------------------------------------------------
    // Every note, by time, then by column.
    std::vector<ChartNote> Notes() const;
    // Replaces the notes: each goes into the section its time falls in (sections are added
    // at the end as needed, never removed), typed for its side against that section.
    void SetNotes(std::vector<ChartNote> notes);
    // A note of the column within toleranceMs of ms, if any.
    std::optional<ChartNote> NoteAt(double ms, int column, double toleranceMs) const;

    // A note time as written: milliseconds with three decimals at most.
    static Decimal Ms(double ms);
    static ChartNote Make(double ms, int column, double lengthMs = 0.0);
    // Left and Right swapped, Down and Up swapped, each on its own side.
    static int Mirror(int column) { return (column / 4) * 4 + 3 - column % 4; }

    // --- Sections and tempo -------------------------------------------------------------
    // Where a section starts (a section past the last one follows at the last tempo).
    double SectionStartMs(int section) const;
    double SectionBpm(int section) const;
    double SectionLengthMs(int section) const { return 4.0 * 60000.0 / SectionBpm(section); }
    // The section a time falls in (0 before the song's start).
    int SectionAt(double ms) const;
    double BeatAt(double ms) const;
    double MsAtBeat(double beat) const;
    // The nearest row of a snap (rows to a bar) and the length of a row at a time.
    double Snap(double ms, int perBar) const;
    double RowMs(double ms, int perBar) const { return SectionLengthMs(SectionAt(ms)) / perBar; }
    // The row after (+1) or before (-1) the one at or nearest to ms.
    double StepRow(double ms, int perBar, int direction) const;

    // The song's own tempo (above 0); notes keep their times.
    bool SetSongBpm(int64_t bpm);
    // A section that changes the tempo from its start on, or (nothing) one that does not.
    // Notes keep their times and move to the section they now fall in.
    bool SetSectionTempo(int section, std::optional<int64_t> bpm);
    // Whose section it is (which singer the camera shows); the notes keep their sides.
    void SetSectionMustHit(int section, bool mustHit);

    void SetSpeed(int64_t speed) { chart_->SetSpeed(speed); }
    void SetPlayer2(std::string name) { chart_->SetPlayer2(std::move(name)); }
    void SetPlayer1(std::string name) { chart_->SetPlayer1(std::move(name)); }
    void SetSongName(std::string name) { chart_->SetSongName(std::move(name)); }
    void SetNeedVoices(bool value) { chart_->SetNeedVoices(value); }

    // --- Clipboard ----------------------------------------------------------------------
    std::vector<CopiedNote> Copy(const std::vector<ChartNote> &notes) const;
    // The copied notes placed from ms on (lengths kept in beats).
    std::vector<ChartNote> Place(const std::vector<CopiedNote> &copied, double ms) const;

    // The chart as the game saves it (compact JSON, keys in order).
    std::string Text() const;

private:
    void AddSection();
    void Retime();
    std::unique_ptr<ZibSong> chart_;
    // Section starts and tempos, worked out again whenever a tempo or the sections change.
    std::vector<double> startMs_;
    std::vector<double> bpm_;
    double endMs_ = 0.0;
};

} // namespace Marrowbeat
