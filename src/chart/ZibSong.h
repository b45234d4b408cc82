// The chart object model: a loaded chart (ZibSong) with its sections and notes, kept in
// step with the JSON records it was read from, and written back by SaveSong.
#pragma once

#include "chart/ChartArena.h"
#include "chart/Song.h"
#include "formats/Decimal.h"
#include "formats/DecimalList.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

class ZibSong final {
public:
    // Lanes of the section's own side (0-3) and of the other side (4-7). Values outside
    // 0..7 are kept as they are: the model does not reject them.
    enum class NoteType : int32_t {
        Left = 0,
        Down = 1,
        Up = 2,
        Right = 3,
        RLeft = 4,
        RDown = 5,
        RUp = 6,
        RRight = 7,
    };

    enum class DataReadType {
        AsLocalFile = 0, // the argument is a file path
        AsRawJson = 1,   // the argument is the JSON text itself
    };

    class ZibNote final {
    public:
        // The type is cut toward zero to an integer (2.9 is Up); std::overflow_error
        // (as ChartError Conversion) when it does not fit 32 bits.
        ZibNote(const Decimal &time, const Decimal &noteType, const Decimal &length);

        Decimal Time; // milliseconds from the start of the song
        NoteType Type;
        Decimal Length; // hold length in milliseconds; 0 for a tap

        // The note's JSON triple: [Time, Type, Length].
        DecimalList ConvertToNote() const;
    };

    class ZibSection final {
    public:
        // Throws ChartError: "Song Root is null." for a null section record, a missing
        // reference without "sectionNotes", an out-of-range error for a short triple.
        explicit ZibSection(std::shared_ptr<Json::Note> prvDataNote);
        // The same, with the notes made in `store` (a chart's notes share one).
        ZibSection(std::shared_ptr<Json::Note> prvDataNote,
                   const std::shared_ptr<ChartArena> &store);

        const std::shared_ptr<Json::Note> &dataNote() const { return dataNote_; }
        // The notes read from the records belong to the section (and to its copies): a
        // handle to one of them is good while one of those lives. Notes added later are
        // the caller's own, shared as usual.
        std::vector<std::shared_ptr<ZibNote>> Notes;

        bool MustHitSection() const { return dataNote_->MustHitSection; }
        void SetMustHitSection(bool value) { dataNote_->MustHitSection = value; }
        std::optional<bool> ChangeBpm() const { return dataNote_->ChangeBpm; }
        void SetChangeBpm(std::optional<bool> value) { dataNote_->ChangeBpm = value; }
        std::optional<int64_t> NewBpm() const { return dataNote_->Bpm; }
        void SetNewBpm(std::optional<int64_t> value) { dataNote_->Bpm = value; }

        // "NewNote is null." when newNote is not set.
        void AddNote(const std::shared_ptr<ZibNote> &newNote);
        // "ToModify is null."; an out-of-range error (nothing changed) when toModify is not
        // one of this section's notes. Returns newProperties.
        std::shared_ptr<ZibNote> ModifyNote(const std::shared_ptr<ZibNote> &toModify,
                                            const std::shared_ptr<ZibNote> &newProperties);
        // "RemoveNote is null."; "Note not found!" when no triple has its time and type.
        // Removes the last matching triple, and removeNote itself from Notes.
        void RemoveNote(const std::shared_ptr<ZibNote> &removeNote);

    private:
        void MakeNotes(ChartArena &store);

        std::shared_ptr<Json::Note> dataNote_;
        std::shared_ptr<ChartArena> store_; // holds the notes read from the records
    };

    // Reads a chart from a file or from JSON text; throws ChartError and keeps nothing.
    // Errors about JSON text name it `sourceName` (the file it came from, when known).
    ZibSong(std::string_view data, DataReadType dataReadType,
            const std::string &sourceName = "<chart>");

    const Json::Root &dataRoot() const { return dataRoot_; }
    std::vector<ZibSection> Sections;

    std::string SongName() const { return dataRoot_.song->SongSong.value_or(""); }
    void SetSongName(std::string value) { dataRoot_.song->SongSong = std::move(value); }
    int64_t Bpm() const { return dataRoot_.song->Bpm; }
    void SetBpm(int64_t value) { dataRoot_.song->Bpm = value; }
    int64_t Speed() const { return dataRoot_.song->Speed; }
    void SetSpeed(int64_t value) { dataRoot_.song->Speed = value; }
    bool NeedVoices() const { return dataRoot_.song->NeedsVoices; }
    void SetNeedVoices(bool value) { dataRoot_.song->NeedsVoices = value; }
    std::string Player1() const { return dataRoot_.song->Player1.value_or(""); }
    void SetPlayer1(std::string value) { dataRoot_.song->Player1 = std::move(value); }
    std::string Player2() const { return dataRoot_.song->Player2.value_or(""); }
    void SetPlayer2(std::string value) { dataRoot_.song->Player2 = std::move(value); }

    // Brings the records up to date with the notes and writes compact JSON to savePath,
    // replacing the file in one step. Progress lines go to progress (standard output by
    // default). A section whose "changeBPM" is true keeps its own "bpm"; every other
    // section is given the song's tempo. Throws ChartError (File) when it cannot write.
    void SaveSong(const std::string &savePath);
    void SaveSong(const std::string &savePath, std::ostream &progress);
    // The text SaveSong writes, after the same update, without progress lines.
    std::string CompileJson();

private:
    void Compile(std::ostream *progress);
    Json::Root dataRoot_;
};

} // namespace Marrowbeat
