/*
 * Turns chart JSON into sections and notes that can be edited, and turns them back into JSON.
 * Loading reads the text into records, then builds each section on top of its own record, with the
 * notes placed in one arena shared by the sections. A section and dataRoot_ point at the same
 * record, so section setters and AddNote, ModifyNote and RemoveNote change the records at once.
 * Fields changed directly on a note reach them only through Compile, which is why CompileJson and
 * SaveSong run it before writing.
 */
#include "chart/ZibSong.h"

#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "formats/FormatError.h"
#include "formats/TextFile.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace Marrowbeat {

using NoteType = ZibSong::NoteType;

// --- ZibNote ------------------------------------------------------------------------------

namespace {

// The overflow becomes a ChartError because the loading loop in ZibSong catches only that type to
// add the section's place in the text.
NoteType TypeFromDecimal(const Decimal &value) {
    try {
        return static_cast<NoteType>(value.ToInt32());
    } catch (const std::overflow_error &) {
        throw ChartError(ChartError::Kind::Conversion,
                         "note type " + value.ToString() + " does not fit a 32-bit integer");
    }
}

} // namespace

ZibSong::ZibNote::ZibNote(const Decimal &time, const Decimal &noteType, const Decimal &length)
    : Time(time), Type(TypeFromDecimal(noteType)), Length(length) {}

DecimalList ZibSong::ZibNote::ConvertToNote() const {
    return {Time, Decimal(static_cast<int64_t>(static_cast<int32_t>(Type))), Length};
}

// --- ZibSection ---------------------------------------------------------------------------

ZibSong::ZibSection::ZibSection(std::shared_ptr<Json::Note> prvDataNote)
    : ZibSection(std::move(prvDataNote), nullptr) {}

// An empty "sectionNotes" array is accepted and gives no notes; only an absent or null one is
// refused, since MakeNotes dereferences the array without a check.
ZibSong::ZibSection::ZibSection(std::shared_ptr<Json::Note> prvDataNote,
                                const std::shared_ptr<ChartArena> &store) {
    if (!prvDataNote) {
        throw ChartError(ChartError::Kind::MissingReference, "Song Root is null.");
    }
    dataNote_ = std::move(prvDataNote);
    if (!dataNote_->sectionNotes) {
        throw ChartError(ChartError::Kind::MissingReference,
                         "a section has no \"sectionNotes\" array");
    }
    // The section keeps a share of the arena whichever way it was built. That share keeps the note
    // handles valid, and copies of the section hold it too.
    if (store) {
        store_ = store;
    } else {
        store_ = std::make_shared<ChartArena>(dataNote_->sectionNotes->size() * sizeof(ZibNote));
    }
    MakeNotes(*store_);
}

// Takes one block for all the section's notes and builds them in it side by side, in the order of
// the triples, so Notes[i] starts out matching triple i. ModifyNote and Compile rely on that
// pairing. A throw halfway needs no clean-up of the notes already built, as they have no
// destructor to run.
void ZibSong::ZibSection::MakeNotes(ChartArena &store) {
    static_assert(std::is_trivially_destructible_v<ZibNote>,
                  "notes are let go with their store, never destroyed one by one");
    const auto &triples = *dataNote_->sectionNotes;
    auto *notes =
        static_cast<ZibNote *>(store.Allocate(triples.size() * sizeof(ZibNote), alignof(ZibNote)));
    Notes.reserve(triples.size());
    for (const DecimalList &t : triples) {
        if (t.size() < 3) {
            throw ChartError(ChartError::Kind::OutOfRange,
                             "a note has " + std::to_string(t.size()) +
                                 " numbers; expected [time, type, length]");
        }
        // The section owns its notes through store_: the handles carry no count of their own.
        ZibNote *note = new (notes++) ZibNote(t[0], t[1], t[2]);
        // Sharing ownership with an empty pointer gives a handle that is not null yet has a use
        // count of 0. Null checks and searches by address work on it as on any other handle, but
        // holding it does not keep the note alive.
        Notes.emplace_back(std::shared_ptr<void>(), note);
    }
}

void ZibSong::ZibSection::AddNote(const std::shared_ptr<ZibNote> &newNote) {
    if (!newNote) {
        throw ChartError(ChartError::Kind::NullArgument, "NewNote is null.");
    }
    // The constructor insisted on this array, but dataNote() hands out a record that can be
    // changed, so it may have been reset since.
    if (!dataNote_->sectionNotes) {
        dataNote_->sectionNotes.emplace();
    }
    // Both lists grow at the end, which keeps the new note and its triple at the same index.
    dataNote_->sectionNotes->push_back(newNote->ConvertToNote());
    Notes.push_back(newNote);
}

std::shared_ptr<ZibSong::ZibNote>
ZibSong::ZibSection::ModifyNote(const std::shared_ptr<ZibNote> &toModify,
                                const std::shared_ptr<ZibNote> &newProperties) {
    if (!toModify) {
        throw ChartError(ChartError::Kind::NullArgument, "ToModify is null.");
    }
    // Handles compare by address, so a different note with equal values is not found. The index in
    // Notes then picks the triple to replace.
    auto it = std::find(Notes.begin(), Notes.end(), toModify);
    std::size_t k = static_cast<std::size_t>(it - Notes.begin());
    if (it == Notes.end() || !dataNote_->sectionNotes || k >= dataNote_->sectionNotes->size()) {
        throw ChartError(ChartError::Kind::OutOfRange, "the note to modify is not in this section");
    }
    if (!newProperties) {
        // Nothing to write in its place: refuse before anything changes.
        throw ChartError(ChartError::Kind::NullArgument, "the new note is null.");
    }
    (*dataNote_->sectionNotes)[k] = newProperties->ConvertToNote();
    Notes[k] = newProperties;
    return newProperties;
}

void ZibSong::ZibSection::RemoveNote(const std::shared_ptr<ZibNote> &removeNote) {
    if (!removeNote) {
        throw ChartError(ChartError::Kind::NullArgument, "RemoveNote is null.");
    }
    // The triples hold decimals, so the type is turned back into one to be compared with them.
    Decimal type(static_cast<int64_t>(static_cast<int32_t>(removeNote->Type)));
    std::optional<std::size_t> found;
    if (dataNote_->sectionNotes) {
        const auto &triples = *dataNote_->sectionNotes;
        for (std::size_t i = 0; i < triples.size(); ++i) {
            if (triples[i].size() >= 2 && triples[i][0] == removeNote->Time &&
                triples[i][1] == type) {
                // The search goes on after a match, so the last one wins: with equal times and
                // types at 2 and 5, triple 5 is removed. The length plays no part in the match.
                found = i;
            }
        }
    }
    // Thrown before either list is touched, so a failed removal changes nothing.
    if (!found) {
        throw ChartError(ChartError::Kind::NotFound, "Note not found!");
    }
    dataNote_->sectionNotes->erase(dataNote_->sectionNotes->begin() +
                                   static_cast<std::ptrdiff_t>(*found));
    // Looked up by address, unlike the triple above, so only the very note passed in leaves Notes.
    auto it = std::find(Notes.begin(), Notes.end(), removeNote);
    if (it != Notes.end()) {
        Notes.erase(it);
    }
}

// --- ZibSong ------------------------------------------------------------------------------

ZibSong::ZibSong(std::string_view data, DataReadType dataReadType, const std::string &sourceName) {
    // Declared at this level because `text` may view it, and the error reports further down still
    // need that text.
    std::string fileText;
    std::string_view text = data;
    std::string source = sourceName;
    if (dataReadType == DataReadType::AsLocalFile) {
        // For a file, `data` is the path, and it replaces sourceName in the errors.
        source = std::string(data);
        try {
            fileText = TextFile::Read(source);
        } catch (const FormatError &e) {
            throw ChartError(ChartError::Kind::File, e.what());
        }
        text = fileText;
    }
    dataRoot_ = ChartJson::Read(text, source);
    if (!dataRoot_.song) {
        throw ChartJson::ErrorAt(ChartError::Kind::MissingReference, text, source, {"song"},
                                 "the chart has no \"song\" object");
    }
    // Once this check has passed, `song` and its notes are known to be set, and the accessors and
    // Compile dereference them without asking again.
    if (!dataRoot_.song->Notes) {
        throw ChartJson::ErrorAt(ChartError::Kind::MissingReference, text, source,
                                 {"song", "notes"}, "the chart's \"song\" has no \"notes\" array");
    }
    // Every note of the chart in one store, sized from the records.
    const auto &records = *dataRoot_.song->Notes;
    std::size_t noteCount = 0;
    for (const auto &record : records) {
        // A null section or one without notes counts as 0 here; it is the section's constructor
        // below that refuses it.
        noteCount += record && record->sectionNotes ? record->sectionNotes->size() : 0;
    }
    const auto store = std::make_shared<ChartArena>(noteCount * sizeof(ZibNote));
    Sections.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The section's own errors do not know its index. They are thrown anew with the same kind,
        // so a short triple in the third section reads "section 2: a note has 2 numbers; ...".
        try {
            Sections.emplace_back(records[i], store);
        } catch (const ChartError &e) {
            // The section's place in the text, for the chart's maker.
            throw ChartJson::ErrorAt(e.kind(), text, source, {"song", "notes", i},
                                     "section " + std::to_string(i) + ": " + e.what());
        }
    }
}

// Copies the notes' current values over the triples, index by index, and sets the tempo of
// sections that do not change it. Running it again without edits in between gives the same
// records.
void ZibSong::Compile(std::ostream *progress) {
    if (progress) {
        *progress << "Compiling song...\n";
    }
    auto &notes = *dataRoot_.song->Notes;
    // Sections is public and may have been resized, so the loop stops at the shorter of the two
    // lists.
    for (std::size_t j = 0; j < notes.size() && j < Sections.size(); ++j) {
        if (progress) {
            *progress << "Section " << j << '\n';
        }
        // Loading refuses null sections, so each record read from the chart can be dereferenced.
        Json::Note &record = *notes[j];
        // A tempo change keeps its own tempo; every other section carries the song's.
        if (!(record.ChangeBpm && *record.ChangeBpm)) {
            record.Bpm = dataRoot_.song->Bpm;
        }
        if (!record.sectionNotes) {
            record.sectionNotes.emplace();
        }
        auto &triples = *record.sectionNotes;
        const auto &sectionNotes = Sections[j].Notes;
        for (std::size_t i = 0; i < sectionNotes.size(); ++i) {
            if (progress) {
                *progress << "Compiling note " << i << '\n';
            }
            if (i < triples.size()) {
                // The whole triple is replaced: [100, 2.9, 0, 7] was read as type 2 and is written
                // back as [100, 2, 0].
                triples[i] = sectionNotes[i]->ConvertToNote();
            } else {
                // Reached when Notes has grown without AddNote, for example by a push_back on the
                // public vector.
                triples.push_back(sectionNotes[i]->ConvertToNote());
            }
        }
    }
}

// Not const, because the update changes the records that dataRoot() shows.
std::string ZibSong::CompileJson() {
    Compile(nullptr);
    return ChartJson::Write(dataRoot_);
}

void ZibSong::SaveSong(const std::string &savePath) {
    SaveSong(savePath, std::cout);
}

void ZibSong::SaveSong(const std::string &savePath, std::ostream &progress) {
    Compile(&progress);
    progress << "Compiled! Saving to " << savePath << '\n';
    // The full text is ready before the file is touched, so a failure while building it leaves the
    // old chart in place.
    std::string text = ChartJson::Write(dataRoot_);
    try {
        TextFile::WriteAtomic(savePath, text);
    } catch (const FormatError &e) {
        throw ChartError(ChartError::Kind::File, e.what());
    }
}

} // namespace Marrowbeat
