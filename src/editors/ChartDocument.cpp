/*
 * Keeps a chart model together with the start time and tempo of its sections, and converts between
 * the model's per-section note types and one flat list in eight columns. Retime works the times
 * out from the tempos, and the conversions between time, section, beat and row rest on its
 * results. An edit to tempo or side takes the flat list first, changes the model, runs Retime if a
 * tempo changed, and hands the list to SetNotes, which sorts the notes back into sections.
 */
#include "editors/ChartDocument.h"

#include "chart/ChartError.h"
#include "chart/ChartTempo.h"
#include "engine/core/NumberText.h"
#include "formats/JsonWriter.h"

#include <algorithm>
#include <cmath>

namespace Marrowbeat {

namespace {

// A note written with three decimals may sit a hair before the section start it was
// placed on; it still belongs to that section.
constexpr double kEdgeMs = 0.001;

} // namespace

// The order matters: ChartTempo::Check has to pass before Retime, which divides by the tempos. The
// first note type outside 0-7 ends the reading with an error that gives its section counted from
// 0.
ChartDocument::ChartDocument(std::string_view text, const std::string &source)
    : chart_(std::make_unique<ZibSong>(text, ZibSong::DataReadType::AsRawJson, source)) {
    ChartTempo::Check(*chart_, text, source);
    for (std::size_t s = 0; s < chart_->Sections.size(); ++s) {
        for (const auto &note : chart_->Sections[s].Notes) {
            const int type = static_cast<int>(note->Type);
            if (type < 0 || type > 7) {
                throw ChartError(ChartError::Kind::Conversion,
                                 source + ": section " + std::to_string(s) +
                                     " has a note of type " + std::to_string(type) +
                                     ", which is no lane (0-7); the game refuses the chart");
            }
        }
    }
    Retime();
}

std::string ChartDocument::EmptyChartText(const std::string &songName, int64_t bpm, int64_t speed,
                                          const std::string &player2) {
    JsonWriter w;
    w.StartObject().Key("song").StartObject();
    w.Key("player2").String(player2).Key("player1").String("bf");
    w.Key("speed").Int64(speed).Key("needsVoices").Bool(true);
    w.Key("sectionLengths").StartArray().EndArray();
    w.Key("song").String(songName);
    w.Key("notes").StartArray();
    w.StartObject().Key("mustHitSection").Bool(true);
    w.Key("typeOfSection").Int64(0).Key("lengthInSteps").Int64(kStepsPerSection);
    w.Key("sectionNotes").StartArray().EndArray().EndObject();
    w.EndArray();
    w.Key("bpm").Int64(bpm).Key("sections").Int64(1);
    w.EndObject();
    w.Key("bpm").Int(static_cast<int32_t>(bpm)).Key("sections").Int(1);
    w.Key("notes").Null();
    w.EndObject();
    return w.str();
}

// A tempo holds until a later section changes it. At 150 bpm a section lasts 240000 / 150 = 1600
// ms; if section 1 changes to 120 bpm (2000 ms), the starts are 0, 1600 and 3600.
void ChartDocument::Retime() {
    startMs_.clear();
    bpm_.clear();
    double bpm = static_cast<double>(chart_->Bpm());
    double at = 0.0;
    for (const ZibSong::ZibSection &section : chart_->Sections) {
        if (section.ChangeBpm().value_or(false) && section.NewBpm().value_or(0) > 0) {
            bpm = static_cast<double>(*section.NewBpm());
        }
        startMs_.push_back(at);
        bpm_.push_back(bpm);
        at += 4.0 * 60000.0 / bpm;
    }
    endMs_ = at;
}

// --- Notes -----------------------------------------------------------------------------

std::vector<ChartNote> ChartDocument::Notes() const {
    std::vector<ChartNote> out;
    for (const ZibSong::ZibSection &section : chart_->Sections) {
        for (const auto &note : section.Notes) {
            const int type = static_cast<int>(note->Type);
            // Types 0-3 belong to the section's own side and 4-7 to the other. Type 5 in a mustHit
            // section gives true != true, so the opponent's column 1; in another section it gives
            // column 5.
            const bool player = section.MustHitSection() != (type > 3);
            out.push_back({note->Time, (player ? 4 : 0) + type % 4, note->Length});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ChartNote &a, const ChartNote &b) {
        return a.time != b.time ? a.time < b.time : a.column < b.column;
    });
    return out;
}

void ChartDocument::AddSection() {
    auto record = std::make_shared<Json::Note>();
    auto &sections = chart_->dataRoot().song->Notes;
    // The new section takes the side of the one before it, or the player's in a chart without
    // sections.
    record->MustHitSection = chart_->Sections.empty() || chart_->Sections.back().MustHitSection();
    record->LengthInSteps = kStepsPerSection;
    record->sectionNotes.emplace();
    // The record list is the chart's own: the model reads and writes through it.
    sections->push_back(record);
    chart_->Sections.emplace_back(record);
    Retime();
}

void ChartDocument::SetNotes(std::vector<ChartNote> notes) {
    std::stable_sort(notes.begin(), notes.end(), [](const ChartNote &a, const ChartNote &b) {
        return a.time != b.time ? a.time < b.time : a.column < b.column;
    });
    // Sections are added until the last one covers the note; AddSection retimes, so SectionAt
    // gives a fresh answer on each pass. With one section of 1600 ms, a note at 5000 ms falls in
    // section 3, and three sections are added.
    for (const ChartNote &note : notes) {
        while (SectionAt(note.ms()) >= sectionCount()) {
            AddSection();
        }
    }
    if (sectionCount() == 0) {
        AddSection();
    }
    for (ZibSong::ZibSection &section : chart_->Sections) {
        while (!section.Notes.empty()) {
            section.RemoveNote(section.Notes.back());
        }
    }
    for (const ChartNote &note : notes) {
        ZibSong::ZibSection &section =
            chart_->Sections[static_cast<std::size_t>(SectionAt(note.ms()))];
        // The reverse of the rule in Notes: column 5 in a section that is not mustHit is the
        // player's lane 1 on its own side's opposite, so it is stored as type 1 + 4 = 5.
        const bool own = note.player() == section.MustHitSection();
        section.AddNote(std::make_shared<ZibSong::ZibNote>(
            note.time, Decimal(static_cast<int64_t>(note.lane() + (own ? 0 : 4))), note.length));
    }
}

std::optional<ChartNote> ChartDocument::NoteAt(double ms, int column, double toleranceMs) const {
    std::optional<ChartNote> best;
    for (const ChartNote &note : Notes()) {
        // The tolerance is inclusive, and at equal distances the earlier note stays, since a later
        // one must be strictly nearer.
        if (note.column == column && std::abs(note.ms() - ms) <= toleranceMs &&
            (!best || std::abs(note.ms() - ms) < std::abs(best->ms() - ms))) {
            best = note;
        }
    }
    return best;
}

Decimal ChartDocument::Ms(double ms) {
    return Decimal::Parse(Engine::ShortDecimal(std::max(0.0, ms), 3));
}

ChartNote ChartDocument::Make(double ms, int column, double lengthMs) {
    return {Ms(ms), column, Ms(lengthMs)};
}

// --- Sections and tempo ----------------------------------------------------------------

double ChartDocument::SectionStartMs(int section) const {
    if (section < 0) {
        return 0.0;
    }
    if (section < sectionCount()) {
        return startMs_[static_cast<std::size_t>(section)];
    }
    // Sections past the end take the last tempo. With two sections ending at 3600 ms and a last
    // tempo of 120 bpm, section 4 starts at 3600 + 2 * 2000 = 7600 ms.
    return endMs_ + static_cast<double>(section - sectionCount()) * SectionLengthMs(section);
}

double ChartDocument::SectionBpm(int section) const {
    // Without sections std::clamp would get an upper bound below its lower one, so the song's
    // tempo answers, held at 1 or more because callers divide by it.
    if (bpm_.empty()) {
        return static_cast<double>(std::max<int64_t>(1, chart_->Bpm()));
    }
    return bpm_[static_cast<std::size_t>(std::clamp(section, 0, sectionCount() - 1))];
}

int ChartDocument::SectionAt(double ms) const {
    const double at = ms + kEdgeMs;
    if (at < 0.0) {
        return 0;
    }
    if (at >= endMs_) {
        const double past = (at - endMs_) / SectionLengthMs(sectionCount());
        return sectionCount() + static_cast<int>(std::floor(past));
    }
    // The first start is 0 and the time is not negative here, so upper_bound lands at least one
    // past the beginning and the subtraction cannot give -1.
    const auto it = std::upper_bound(startMs_.begin(), startMs_.end(), at);
    return static_cast<int>(it - startMs_.begin()) - 1;
}

double ChartDocument::BeatAt(double ms) const {
    const int s = SectionAt(ms);
    // A section counts as four beats at any tempo. With starts at 0 and 1600 ms and 120 bpm in
    // section 1, 2600 ms is beat 4 + 1000 / 500 = 6.
    return 4.0 * s + (ms - SectionStartMs(s)) / (60000.0 / SectionBpm(s));
}

double ChartDocument::MsAtBeat(double beat) const {
    // The small addition keeps a beat computed as 7.9999999999 in section 2 instead of section 1.
    const int s = std::max(0, static_cast<int>(std::floor(beat / 4.0 + 1e-9)));
    return SectionStartMs(s) + (beat - 4.0 * s) * (60000.0 / SectionBpm(s));
}

double ChartDocument::Snap(double ms, int perBar) const {
    const int s = SectionAt(ms);
    const double row = SectionLengthMs(s) / perBar;
    const double start = SectionStartMs(s);
    // Rows are counted from the section's start, so they stay on the bar after a tempo change. At
    // 150 bpm with 16 rows, 1730 ms in a section starting at 1600 gives row 1, or 1700 ms.
    const double r = std::round((ms - start) / row);
    return std::max(0.0, start + r * row);
}

double ChartDocument::StepRow(double ms, int perBar, int direction) const {
    // Going back, the row length is taken just before the snapped time. From a section start at
    // 1600 ms the probe is 1599.998, twice kEdgeMs because SectionAt adds one back, so the step
    // uses the previous section's row length.
    const double snapped = Snap(ms, perBar);
    if (direction > 0) {
        return snapped + RowMs(snapped, perBar);
    }
    // The row before may lie in the previous section, at its own tempo.
    return std::max(0.0,
                    Snap(snapped - RowMs(std::max(0.0, snapped - kEdgeMs * 2), perBar), perBar));
}

bool ChartDocument::SetSongBpm(int64_t bpm) {
    if (bpm <= 0) {
        return false;
    }
    const std::vector<ChartNote> notes = Notes();
    chart_->SetBpm(bpm);
    Retime();
    SetNotes(notes);
    return true;
}

bool ChartDocument::SetSectionTempo(int section, std::optional<int64_t> bpm) {
    if (section < 0 || (bpm && *bpm <= 0)) {
        return false;
    }
    // The notes are taken out before the tempo moves the section borders, and SetNotes puts them
    // back by time once Retime has run.
    const std::vector<ChartNote> notes = Notes();
    while (section >= sectionCount()) {
        AddSection();
    }
    ZibSong::ZibSection &s = chart_->Sections[static_cast<std::size_t>(section)];
    if (bpm) {
        s.SetChangeBpm(true);
        s.SetNewBpm(*bpm);
    } else {
        s.SetChangeBpm(std::nullopt);
        s.SetNewBpm(std::nullopt);
    }
    Retime();
    SetNotes(notes);
    return true;
}

void ChartDocument::SetSectionMustHit(int section, bool mustHit) {
    // The list must be read before the flag changes, since Notes derives a note's side from it;
    // SetNotes then stores the types that keep those sides.
    const std::vector<ChartNote> notes = Notes();
    while (section >= sectionCount()) {
        AddSection();
    }
    chart_->Sections[static_cast<std::size_t>(section)].SetMustHitSection(mustHit);
    SetNotes(notes);
}

// --- Clipboard -------------------------------------------------------------------------

std::vector<CopiedNote> ChartDocument::Copy(const std::vector<ChartNote> &notes) const {
    std::vector<CopiedNote> out;
    if (notes.empty()) {
        return out;
    }
    double first = notes.front().ms();
    for (const ChartNote &n : notes) {
        first = std::min(first, n.ms());
    }
    const double firstBeat = BeatAt(first);
    for (const ChartNote &n : notes) {
        // The length is the difference of two beat positions, so a hold that crosses a tempo
        // change is measured right on both sides of it.
        const double beat = BeatAt(n.ms());
        out.push_back({beat - firstBeat, n.column, BeatAt(n.ms() + n.lengthMs()) - beat});
    }
    return out;
}

std::vector<ChartNote> ChartDocument::Place(const std::vector<CopiedNote> &copied,
                                            double ms) const {
    std::vector<ChartNote> out;
    const double base = BeatAt(ms);
    for (const CopiedNote &c : copied) {
        const double at = MsAtBeat(base + c.beat);
        // The end is converted on its own rather than scaling the length: a hold of 2 beats copied
        // at 150 bpm (800 ms) becomes 1000 ms at 120 bpm.
        const double length =
            c.lengthBeats > 0.0 ? MsAtBeat(base + c.beat + c.lengthBeats) - at : 0.0;
        out.push_back(Make(at, c.column, length));
    }
    return out;
}

std::string ChartDocument::Text() const {
    return chart_->CompileJson();
}

} // namespace Marrowbeat
