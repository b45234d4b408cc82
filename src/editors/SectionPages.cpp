/*
 * Turns the section tool's step grid into chart text. Editing a toggle changes only the toggle;
 * UpdateList copies a lane's toggles into its flat lists, Gather strings those lists together into
 * one record, and ChartFromPages writes the record as JSON. Gather reads only the lists, so
 * UpdateList has to run after an edit and before a chart is made. ExportChart passes the JSON
 * through ZibSong and writes the result to disk.
 */
#include "editors/SectionPages.h"

#include "chart/ChartError.h"
#include "chart/ZibSong.h"
#include "editors/FileBackup.h"
#include "engine/core/Files.h"
#include "engine/core/NumberText.h"
#include "formats/JsonWriter.h"

namespace Marrowbeat {

void StepToggle::AddToCounter() {
    ++HoldNoteTime;
    AddUiElement();
}

void StepToggle::SubtractFromCounter() {
    if (HoldNoteTime > 0) {
        --HoldNoteTime;
    }
    AddUiElement();
}

void StepToggle::Settle() {
    if (!isOn && HoldNoteTime != 0) {
        HoldNoteTime = 0;
    }
}

// Rebuilds all three lists from the toggles at sixteen entries each, because Gather's record finds
// a step by its place in the list. Section 2, step 3 gives -(4800 + 450) = -5250 when on and 0
// when off. ChartFromPages only asks whether the value is 0; it takes the time from the index.
void SectionLane::UpdateList() {
    Values.clear();
    noteTime.clear();
    HoldTime.clear();
    for (const StepToggle &t : toggles) {
        Values.push_back(t.isOn);
        HoldTime.push_back(t.HoldNoteTime);
    }
    for (int i = 0; i < 16; ++i) {
        noteTime.push_back(
            toggles[static_cast<std::size_t>(i)].isOn
                ? -(2400.0f * static_cast<float>(SectionId) + 150.0f * static_cast<float>(i))
                : 0.0f);
    }
    // The song's very first step would otherwise read as an empty step.
    if (toggles[0].isOn && SectionId == 0) {
        noteTime[0] = 0.1f;
    }
}

// Hold lengths stay in the toggles here and are copied into HoldTime as they are; Settle zeroes
// them later, and ChartFromPages skips a step whose noteTime is 0 whatever its length.
void SectionLane::ClearSection() {
    for (StepToggle &t : toggles) {
        t.isOn = false;
    }
    UpdateList();
}

void SectionId::Clear() {
    for (SectionLane &lane : lanes) {
        lane.ClearSection();
    }
}

SectionBook::SectionBook() {
    sectionView.resize(kPages);
    for (int i = 0; i < kPages; ++i) {
        SectionId &page = sectionView[static_cast<std::size_t>(i)];
        page.currentSectionId = i;
        for (SectionLane &lane : page.lanes) {
            lane.SectionId = i;
            // Gives an untouched page its sixteen zeros per lane, so that a blank page between two
            // used ones still takes up its place in Gather.
            lane.UpdateList();
        }
    }
}

// Stops at page 98, the last of kPages. highestSectionIdSelected only grows here, and going back
// leaves it alone.
void SectionBook::AddSectionId() {
    if (sectionId < kPages - 1) {
        ++sectionId;
    }
    if (sectionId > highestSectionIdSelected) {
        highestSectionIdSelected = sectionId;
    }
}

void SectionBook::SubtractSectionId() {
    if (sectionId > 0) {
        --sectionId;
    }
}

void SectionBook::CallFuncion() {
    Shown().Clear();
}

SongJson SectionBook::Gather(const std::string &songName, int32_t bpm, float scrollSpeed) const {
    SongJson record;
    record.songName = songName;
    record.bpm = bpm;
    record.scrollSpeed = scrollSpeed;
    // -1 means no page has a note: the copy loop below then does not run and the record's lists
    // stay empty. With notes on pages 0 and 4 only, last is 4 and each lane gets 5 x 16 = 80
    // entries.
    int last = -1;
    for (int p = 0; p < kPages; ++p) {
        for (const SectionLane &lane : sectionView[static_cast<std::size_t>(p)].lanes) {
            for (bool on : lane.Values) {
                if (on) {
                    last = p;
                }
            }
        }
    }
    for (int p = 0; p <= last; ++p) {
        const SectionId &page = sectionView[static_cast<std::size_t>(p)];
        for (std::size_t l = 0; l < 4; ++l) {
            const SectionLane &lane = page.lanes[l];
            record.notes[l].insert(record.notes[l].end(), lane.noteTime.begin(),
                                   lane.noteTime.end());
            record.holdNotes[l].insert(record.holdNotes[l].end(), lane.HoldTime.begin(),
                                       lane.HoldTime.end());
        }
    }
    return record;
}

// The tempo must be above 0, since the step length is divided by it; ExportChart and
// SectionTool::PagesText check that before they call.
std::string ChartFromPages(const SectionBook &book, const ChartSettings &settings) {
    const SongJson flat = book.Gather(settings.song, static_cast<int32_t>(settings.bpm),
                                      static_cast<float>(settings.speed));
    // A quarter of a beat: 100 ms at 150 bpm, so entry 35 (section 2, step 3) is written at 3500
    // ms.
    const double stepMs = 60000.0 / static_cast<double>(settings.bpm) / 4.0;
    const std::size_t steps = flat.notes[0].size();
    // A book without notes still gets one section, in which the k >= steps test below skips every
    // step.
    const std::size_t sections = std::max<std::size_t>(1, steps / 16);
    JsonWriter w;
    w.StartObject().Key("song").StartObject();
    w.Key("player2").String(settings.player2).Key("player1").String(settings.player1);
    w.Key("speed").Int64(settings.speed).Key("needsVoices").Bool(settings.needsVoices);
    w.Key("sectionLengths").StartArray().EndArray();
    w.Key("song").String(settings.song);
    w.Key("notes").StartArray();
    for (std::size_t s = 0; s < sections; ++s) {
        const bool mustHit = book.sectionView[s].mustHitSection;
        w.StartObject().Key("mustHitSection").Bool(mustHit);
        w.Key("typeOfSection").Int64(0).Key("lengthInSteps").Int64(16);
        w.Key("sectionNotes").StartArray();
        for (std::size_t lane = 0; lane < 4; ++lane) {
            for (std::size_t step = 0; step < 16; ++step) {
                const std::size_t k = s * 16 + step;
                if (k >= steps || flat.notes[lane][k] == 0.0f) {
                    continue;
                }
                w.StartArray();
                w.RawNumber(Engine::ShortDecimal(static_cast<double>(k) * stepMs, 3));
                w.Int64(static_cast<int64_t>(lane));
                w.RawNumber(
                    Engine::ShortDecimal(static_cast<double>(flat.holdNotes[lane][k]) * stepMs, 3));
                w.EndArray();
            }
        }
        w.EndArray().EndObject();
    }
    w.EndArray();
    w.Key("bpm").Int64(settings.bpm).Key("sections").Int64(static_cast<int64_t>(sections));
    w.EndObject();
    w.Key("bpm")
        .Int(static_cast<int32_t>(settings.bpm))
        .Key("sections")
        .Int(static_cast<int32_t>(sections));
    w.Key("notes").Null();
    w.EndObject();
    return w.str();
}

std::string ExportChart(const SectionBook &book, const ChartSettings &settings,
                        const std::string &folder, const std::string &difficulty) {
    if (difficulty != "easy" && difficulty != "normal" && difficulty != "hard") {
        return "the difficulty must be easy, normal or hard";
    }
    if (settings.bpm <= 0) {
        return "the tempo must be above 0";
    }
    std::string text;
    try {
        // Through the game's own chart model, so the file is what the game saves.
        ZibSong chart(ChartFromPages(book, settings), ZibSong::DataReadType::AsRawJson);
        text = chart.CompileJson();
    } catch (const ChartError &e) {
        return std::string("the chart could not be made: ") + e.what();
    }
    const std::string path = folder + "/" + difficulty + ".json";
    return FileBackup::Replace(path, text);
}

} // namespace Marrowbeat
