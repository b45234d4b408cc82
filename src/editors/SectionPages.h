// The section tool's pages: 99 sections of four 16-step lanes, their per-lane lists, the
// flat chart record gathered from them, and the chart they export.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

// One step toggle: on or off, with a hold length in steps. Switching it off zeroes the
// length at once; markers shows what was drawn at the last AddUiElement and stays until the
// next one.
struct StepToggle {
    bool isOn = false;
    int32_t HoldNoteTime = 0;
    int32_t markers = 0;

    void AddToCounter();
    void SubtractFromCounter();
    void AddUiElement() { markers = HoldNoteTime; }
    // The per-frame rule: an off toggle has no hold length.
    void Settle();
};

// One lane grid of a page (the Left, Down, Up and Right components behave alike).
struct SectionLane {
    int32_t SectionId = 0;
    std::array<StepToggle, 16> toggles{};
    std::vector<bool> Values;
    std::vector<float> noteTime; // -(2400 x section + 150 x step) for a note, else 0
    std::vector<int32_t> HoldTime;

    void UpdateList();
    void ClearSection();
};

struct SectionId {
    int32_t currentSectionId = 0;
    std::array<SectionLane, 4> lanes{}; // Left, Down, Up, Right
    // Not in the page itself: whose notes the exported section holds (the player's when set).
    bool mustHitSection = true;

    void Clear();
};

// The flat chart record: per lane one entry per step of the song (entry k is step k mod 16
// of section k / 16), 0 for no note, else the note's position; the hold lengths in steps.
struct SongJson {
    std::string songName = "DefaultSusName";
    int32_t bpm = 150;
    float scrollSpeed = 7.0f;
    std::array<std::vector<float>, 4> notes;       // notesLeft, notesDown, notesUp, notesRight
    std::array<std::vector<int32_t>, 4> holdNotes; // holdNotesLeft ...
};
// The other five record classes carry exactly the same fields.
using SongJsonn = SongJson;
using SongJsonnn = SongJson;
using SongJsonnnn = SongJson;
using Exported = SongJson;
using Exporting = SongJson;

// The 99 pages and the page shown.
struct SectionBook {
    static constexpr int kPages = 99;
    static constexpr const char *kLaneNames[4] = {"Left", "Down", "Up", "Right"};

    std::vector<SectionId> sectionView;
    int32_t sectionId = 0;
    int32_t highestSectionIdSelected = 0;

    SectionBook();
    void AddSectionId();
    void SubtractSectionId();
    // Clears the page shown (Left, Down, Up, Right in that order).
    void CallFuncion();
    SectionId &Shown() { return sectionView[static_cast<std::size_t>(sectionId)]; }

    // Every page's lists, gathered into one flat record (the pages after the last one holding
    // a note are left out).
    SongJson Gather(const std::string &songName, int32_t bpm, float scrollSpeed) const;
};

struct ChartSettings {
    std::string song;
    std::string player1 = "bf";
    std::string player2 = "dad";
    int64_t bpm = 150;
    int64_t speed = 2;
    bool needsVoices = true;
};

// The chart JSON (the game's chart format, compact, keys in order) of the flat record:
// one section per page up to the last note, each note at (16 x section + step) steps of a
// quarter beat at the tempo, its hold length in steps of the same length, times in
// milliseconds with three decimals at most. A page's notes belong to the player when its
// mustHitSection is set (types 0-3 of that side either way).
std::string ChartFromPages(const SectionBook &book, const ChartSettings &settings);

// Writes the chart as <folder>/<difficulty>.json; a chart already there is first copied to
// <difficulty>.json.bak. Returns an error text, empty on success.
std::string ExportChart(const SectionBook &book, const ChartSettings &settings,
                        const std::string &folder, const std::string &difficulty);

} // namespace Marrowbeat
