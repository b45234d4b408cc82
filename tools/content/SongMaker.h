// Makes one song: its three charts, the instrumental and the voices that sing the charts.
#pragma once

#include "ContentData.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Marrowbeat::Content {

class SongMaker final {
public:
    // Chart times are kept in ticks of 1/10000 ms, so every step of the tempos we use is a
    // whole number of ticks and every time is written as an exact decimal.
    static constexpr int64_t kTicksPerMs = 10000;

    struct Section {
        int bpm = 0;
        bool changesTempo = false;
        int64_t startTicks = 0;
        int64_t stepTicks = 0;
        bool mustHit = false;
    };

    struct Note {
        int64_t ticks = 0;
        int lane = 0;
        int64_t lengthTicks = 0;
        int section = 0;
        bool player = false;
        bool inEasy = false;
        bool inNormal = false;
    };

    explicit SongMaker(const SongInfo &song);

    const std::vector<Section> &sections() const { return sections_; }
    const std::vector<Note> &notes() const { return notes_; }
    double lengthSeconds() const { return lengthSeconds_; }

    // difficulty 0 easy, 1 normal, 2 hard.
    std::string ChartJson(int difficulty) const;
    void WriteCharts(const std::filesystem::path &folder) const;
    void WriteInstrumental(const std::filesystem::path &path) const;
    void WriteVoices(const std::filesystem::path &path) const;

    static std::string TicksToDecimal(int64_t ticks);
    static double TicksToSeconds(int64_t ticks) {
        return static_cast<double>(ticks) / (kTicksPerMs * 1000.0);
    }

private:
    void BuildTempoMap();
    void BuildNotes();
    int ChordRoot(int bar) const;
    std::vector<int> ChordTones(int bar) const;

    SongInfo song_;
    std::vector<Section> sections_;
    std::vector<Note> notes_;
    double lengthSeconds_ = 0;
};

} // namespace Marrowbeat::Content
