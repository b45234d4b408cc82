#include "chart/ChartJson.h"

#include "chart/ChartError.h"
#include "formats/FormatError.h"
#include "formats/JsonWriter.h"

#include <simdjson.h>
#include <stdexcept>
#include <type_traits>

namespace Marrowbeat {

namespace {

using simdjson::error_code;
using simdjson::ondemand::json_type;
namespace od = simdjson::ondemand;

// Keys match exactly, or else without regard to ASCII case (older chart tools vary).
bool KeyIs(std::string_view key, std::string_view name) {
    if (key.size() != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        char a = key[i];
        char b = name[i];
        if (a >= 'A' && a <= 'Z') {
            a = static_cast<char>(a - 'A' + 'a');
        }
        if (b >= 'A' && b <= 'Z') {
            b = static_cast<char>(b - 'A' + 'a');
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Where a value sits in the chart, for messages; built on the stack and only turned into
// text when something fails, so reading pays nothing for it.
struct Path {
    const Path *parent = nullptr;
    const char *key = nullptr;
    long index = -1;

    std::string Text() const {
        std::string text = parent ? parent->Text() : std::string();
        if (key != nullptr) {
            if (!text.empty()) {
                text += '.';
            }
            text += key;
        }
        if (index >= 0) {
            text += '[';
            text += std::to_string(index);
            text += ']';
        }
        return text;
    }
};

std::string operator+(const Path &path, const char *tail) {
    return path.Text() + tail;
}

class Reader final {
public:
    Reader(const simdjson::padded_string &text, const std::string &source)
        : base_(text.data()), size_(text.size()), source_(source) {}

    [[noreturn]] void Fail(ChartError::Kind kind, const char *at, const std::string &what) const {
        std::size_t offset = 0;
        if (at != nullptr && at >= base_ && at <= base_ + size_) {
            offset = static_cast<std::size_t>(at - base_);
        }
        FormatError located =
            FormatError::InText(source_, std::string_view(base_, size_), offset, what);
        throw ChartError(kind, located.what());
    }

    [[noreturn]] void FailJson(error_code error, const char *at) const {
        Fail(ChartError::Kind::Json, at,
             std::string("invalid JSON: ") + simdjson::error_message(error));
    }

    void Check(error_code error, const char *at) const {
        if (error) {
            FailJson(error, at);
        }
    }

    // The start of a value in the text, for messages.
    const char *Where(od::value &value) const { return value.raw_json_token().data(); }

    json_type TypeOf(od::value &value) const {
        json_type type;
        Check(value.type().get(type), Where(value));
        return type;
    }

    Decimal ReadDecimal(od::value &value, const Path &what) const {
        // Straight to the number's text: the type is only looked at when that fails.
        std::string_view token = Trim(value.raw_json_token());
        Decimal d;
        if (Decimal::TryParse(token, d)) {
            return d;
        }
        if (TypeOf(value) != json_type::number) {
            Fail(ChartError::Kind::Conversion, token.data(), what + ": expected a number");
        }
        Fail(ChartError::Kind::Conversion, token.data(),
             what + ": " + std::string(token) + " does not fit a decimal");
    }

    // A whole number of the record's width, cut toward zero from its exact decimal.
    template <class Int> Int ReadInteger(od::value &value, const Path &what) const {
        static_assert(std::is_same_v<Int, int64_t> || std::is_same_v<Int, int32_t>);
        const char *at = Where(value);
        Decimal d = ReadDecimal(value, what);
        try {
            if constexpr (std::is_same_v<Int, int64_t>) {
                return d.ToInt64();
            } else {
                return d.ToInt32();
            }
        } catch (const std::overflow_error &) {
            Fail(ChartError::Kind::Conversion, at,
                 what + ": " + d.ToString() + " does not fit a " +
                     (sizeof(Int) == 8 ? "64" : "32") + "-bit integer");
        }
    }

    int64_t ReadInt64(od::value &value, const Path &what) const {
        return ReadInteger<int64_t>(value, what);
    }

    int32_t ReadInt32(od::value &value, const Path &what) const {
        return ReadInteger<int32_t>(value, what);
    }

    bool ReadBool(od::value &value, const Path &what) const {
        const char *at = Where(value);
        if (TypeOf(value) != json_type::boolean) {
            Fail(ChartError::Kind::Conversion, at, what + ": expected true or false");
        }
        bool b = false;
        Check(value.get_bool().get(b), at);
        return b;
    }

    bool IsNull(od::value &value) const { return TypeOf(value) == json_type::null; }

    std::optional<std::string> ReadNullableString(od::value &value, const Path &what) const {
        const char *at = Where(value);
        switch (TypeOf(value)) {
        case json_type::null:
            return std::nullopt;
        case json_type::string: {
            std::string_view s;
            Check(value.get_string().get(s), at);
            return std::string(s);
        }
        case json_type::number:
        case json_type::boolean: {
            // A bare number or boolean stands for its own text.
            return std::string(Trim(value.raw_json_token()));
        }
        default:
            Fail(ChartError::Kind::Conversion, at, what + ": expected a string");
        }
    }

    // Fills a note triple in place: notes are the bulk of a chart.
    void ReadTriple(od::value &value, const Path &what, DecimalList &numbers) const {
        const char *at = Where(value);
        od::array array;
        if (value.get_array().get(array)) {
            Fail(ChartError::Kind::Conversion, at, what + ": expected an array of numbers");
        }
        for (auto element : array) {
            od::value item;
            Check(element.get(item), nullptr);
            numbers.push_back(ReadDecimal(item, what));
        }
        // Said here, where the note's place in the text is known.
        if (numbers.size() < 3) {
            Fail(ChartError::Kind::OutOfRange, at,
                 what + ": a note has " + std::to_string(numbers.size()) + " number" +
                     (numbers.size() == 1 ? "" : "s") + "; expected [time, type, length]");
        }
    }

    std::shared_ptr<Json::Note> ReadNote(od::value &value, const Path &what) const {
        const char *at = Where(value);
        json_type type = TypeOf(value);
        if (type == json_type::null) {
            return nullptr;
        }
        if (type != json_type::object) {
            Fail(ChartError::Kind::Conversion, at, what + ": expected a section object");
        }
        auto note = std::make_shared<Json::Note>();
        od::object object;
        Check(value.get_object().get(object), at);
        for (auto fieldResult : object) {
            od::field field;
            Check(std::move(fieldResult).get(field), at);
            std::string_view key;
            Check(field.unescaped_key().get(key), at);
            od::value v = field.value();
            if (KeyIs(key, "sectionNotes")) {
                if (IsNull(v)) {
                    note->sectionNotes.reset();
                    continue;
                }
                const char *arrAt = Where(v);
                const Path notesPath{&what, "sectionNotes"};
                if (TypeOf(v) != json_type::array) {
                    Fail(ChartError::Kind::Conversion, arrAt,
                         notesPath + ": expected an array of notes");
                }
                od::array notes;
                Check(v.get_array().get(notes), arrAt);
                std::vector<DecimalList> triples;
                triples.reserve(16); // a section is usually sixteen steps of notes
                std::size_t i = 0;
                for (auto element : notes) {
                    od::value item;
                    Check(element.get(item), arrAt);
                    if (IsNull(item)) {
                        Fail(ChartError::Kind::MissingReference, Where(item),
                             Path{&notesPath, nullptr, static_cast<long>(i)} +
                                 ": a note is null, expected [time, type, length]");
                    }
                    triples.emplace_back();
                    ReadTriple(item, Path{&notesPath, nullptr, static_cast<long>(i)},
                               triples.back());
                    ++i;
                }
                note->sectionNotes = std::move(triples);
            } else if (KeyIs(key, "mustHitSection")) {
                note->MustHitSection = ReadBool(v, Path{&what, "mustHitSection"});
            } else if (KeyIs(key, "typeOfSection")) {
                note->TypeOfSection = ReadInt64(v, Path{&what, "typeOfSection"});
            } else if (KeyIs(key, "lengthInSteps")) {
                note->LengthInSteps = ReadInt64(v, Path{&what, "lengthInSteps"});
            } else if (KeyIs(key, "bpm")) {
                if (IsNull(v)) {
                    note->Bpm.reset();
                } else {
                    note->Bpm = ReadInt64(v, Path{&what, "bpm"});
                }
            } else if (KeyIs(key, "changeBPM")) {
                if (IsNull(v)) {
                    note->ChangeBpm.reset();
                } else {
                    note->ChangeBpm = ReadBool(v, Path{&what, "changeBPM"});
                }
            }
        }
        return note;
    }

    std::optional<std::vector<std::shared_ptr<Json::Note>>> ReadNotes(od::value &value,
                                                                      const Path &what) const {
        const char *at = Where(value);
        json_type type = TypeOf(value);
        if (type == json_type::null) {
            return std::nullopt;
        }
        if (type != json_type::array) {
            Fail(ChartError::Kind::Conversion, at, what + ": expected an array of sections");
        }
        od::array array;
        Check(value.get_array().get(array), at);
        std::vector<std::shared_ptr<Json::Note>> notes;
        std::size_t i = 0;
        for (auto element : array) {
            od::value item;
            Check(element.get(item), at);
            notes.push_back(ReadNote(item, Path{&what, nullptr, static_cast<long>(i)}));
            ++i;
        }
        return notes;
    }

    std::optional<std::vector<std::string>> ReadRawArray(od::value &value, const Path &what) const {
        const char *at = Where(value);
        json_type type = TypeOf(value);
        if (type == json_type::null) {
            return std::nullopt;
        }
        if (type != json_type::array) {
            Fail(ChartError::Kind::Conversion, at, what + ": expected an array");
        }
        od::array array;
        Check(value.get_array().get(array), at);
        std::vector<std::string> items;
        for (auto element : array) {
            od::value item;
            Check(element.get(item), at);
            const char *itemAt = Where(item);
            json_type itemType = TypeOf(item);
            std::string_view raw;
            if (itemType == json_type::array) {
                od::array inner;
                Check(item.get_array().get(inner), itemAt);
                Check(inner.raw_json().get(raw), itemAt);
            } else if (itemType == json_type::object) {
                od::object inner;
                Check(item.get_object().get(inner), itemAt);
                Check(inner.raw_json().get(raw), itemAt);
            } else {
                raw = Trim(item.raw_json_token());
            }
            // Carried through as compact text, checked to be well formed.
            std::string compact(raw.size(), '\0');
            std::size_t length = 0;
            Check(simdjson::minify(raw.data(), raw.size(), compact.data(), length), itemAt);
            compact.resize(length);
            items.push_back(std::move(compact));
        }
        return items;
    }

    std::shared_ptr<Json::Song> ReadSong(od::value &value) const {
        const char *at = Where(value);
        json_type type = TypeOf(value);
        if (type == json_type::null) {
            return nullptr;
        }
        if (type != json_type::object) {
            Fail(ChartError::Kind::Conversion, at, "song: expected an object");
        }
        auto song = std::make_shared<Json::Song>();
        od::object object;
        Check(value.get_object().get(object), at);
        for (auto fieldResult : object) {
            od::field field;
            Check(std::move(fieldResult).get(field), at);
            std::string_view key;
            Check(field.unescaped_key().get(key), at);
            od::value v = field.value();
            if (KeyIs(key, "notes")) {
                song->Notes = ReadNotes(v, Path{nullptr, "song.notes"});
            } else if (KeyIs(key, "player2")) {
                song->Player2 = ReadNullableString(v, Path{nullptr, "song.player2"});
            } else if (KeyIs(key, "player1")) {
                song->Player1 = ReadNullableString(v, Path{nullptr, "song.player1"});
            } else if (KeyIs(key, "speed")) {
                song->Speed = ReadInt64(v, Path{nullptr, "song.speed"});
            } else if (KeyIs(key, "needsVoices")) {
                song->NeedsVoices = ReadBool(v, Path{nullptr, "song.needsVoices"});
            } else if (KeyIs(key, "sectionLengths")) {
                song->SectionLengths = ReadRawArray(v, Path{nullptr, "song.sectionLengths"});
            } else if (KeyIs(key, "song")) {
                song->SongSong = ReadNullableString(v, Path{nullptr, "song.song"});
            } else if (KeyIs(key, "bpm")) {
                song->Bpm = ReadInt64(v, Path{nullptr, "song.bpm"});
            } else if (KeyIs(key, "sections")) {
                song->Sections = ReadInt64(v, Path{nullptr, "song.sections"});
            }
        }
        return song;
    }

    Json::Root ReadRoot(od::document &doc) const {
        Json::Root root;
        json_type type;
        Check(doc.type().get(type), base_);
        if (type != json_type::object) {
            Fail(ChartError::Kind::Conversion, base_,
                 "expected the chart object {\"song\": {...}} at the top");
        }
        od::object object;
        Check(doc.get_object().get(object), base_);
        for (auto fieldResult : object) {
            od::field field;
            Check(std::move(fieldResult).get(field), base_);
            std::string_view key;
            Check(field.unescaped_key().get(key), base_);
            od::value v = field.value();
            if (KeyIs(key, "song")) {
                root.song = ReadSong(v);
            } else if (KeyIs(key, "bpm")) {
                root.bpm = ReadInt32(v, Path{nullptr, "bpm"});
            } else if (KeyIs(key, "sections")) {
                root.sections = ReadInt32(v, Path{nullptr, "sections"});
            } else if (KeyIs(key, "notes")) {
                root.notes = ReadNotes(v, Path{nullptr, "notes"});
            }
        }
        const char *where = nullptr;
        if (!doc.current_location().get(where)) {
            Fail(ChartError::Kind::Json, where, "invalid JSON: text after the chart object");
        }
        return root;
    }

private:
    const char *base_;
    std::size_t size_;
    const std::string &source_;
};

void WriteNotes(JsonWriter &w,
                const std::optional<std::vector<std::shared_ptr<Json::Note>>> &notes) {
    if (!notes) {
        w.Null();
        return;
    }
    w.StartArray();
    for (const auto &note : *notes) {
        if (!note) {
            w.Null();
            continue;
        }
        w.StartObject();
        w.Key("mustHitSection").Bool(note->MustHitSection);
        w.Key("typeOfSection").Int64(note->TypeOfSection);
        w.Key("lengthInSteps").Int64(note->LengthInSteps);
        w.Key("sectionNotes");
        if (!note->sectionNotes) {
            w.Null();
        } else {
            w.StartArray();
            for (const auto &triple : *note->sectionNotes) {
                w.StartArray();
                for (const Decimal &d : triple) {
                    w.RawNumber(d.ToString());
                }
                w.EndArray();
            }
            w.EndArray();
        }
        if (note->Bpm) {
            w.Key("bpm").Int64(*note->Bpm);
        }
        if (note->ChangeBpm) {
            w.Key("changeBPM").Bool(*note->ChangeBpm);
        }
        w.EndObject();
    }
    w.EndArray();
}

void WriteNullableString(JsonWriter &w, const std::optional<std::string> &s) {
    if (s) {
        w.String(*s);
    } else {
        w.Null();
    }
}

} // namespace

Json::Root ChartJson::Read(std::string_view text, const std::string &sourceName) {
    simdjson::padded_string padded(text);
    Reader reader(padded, sourceName);
    od::parser parser;
    od::document doc;
    reader.Check(parser.iterate(padded).get(doc), padded.data());
    return reader.ReadRoot(doc);
}

std::size_t ChartJson::Offset(std::string_view text, std::initializer_list<Step> path) {
    simdjson::padded_string padded(text);
    // The walk below goes forward through the text on demand, which is only safe on a
    // whole, valid document: anything else has no place to point at.
    simdjson::dom::parser validator;
    if (validator.parse(padded).error()) {
        return 0;
    }
    od::parser parser;
    od::document doc;
    if (parser.iterate(padded).get(doc)) {
        return 0;
    }
    od::value value;
    if (doc.get_value().get(value)) {
        return 0;
    }
    const char *base = padded.data();
    std::size_t found = static_cast<std::size_t>(value.raw_json_token().data() - base);
    for (const Step &step : path) {
        if (step.index >= 0) {
            od::array array;
            if (value.get_array().get(array)) {
                return found;
            }
            long i = 0;
            bool reached = false;
            for (auto element : array) {
                if (i++ == step.index) {
                    if (element.get(value)) {
                        return found;
                    }
                    reached = true;
                    break;
                }
            }
            if (!reached) {
                return found;
            }
        } else {
            od::object object;
            if (value.get_object().get(object)) {
                return found;
            }
            // The last matching key wins, as when reading: find it, then go back to it.
            long last = -1;
            long i = 0;
            for (auto field : object) {
                std::string_view key;
                if (!field.unescaped_key().get(key) && KeyIs(key, step.key)) {
                    last = i;
                }
                ++i;
            }
            if (last < 0 || object.reset().error()) {
                return found;
            }
            i = 0;
            for (auto field : object) {
                if (i++ == last) {
                    if (field.value().get(value)) {
                        return found;
                    }
                    break;
                }
            }
        }
        found = static_cast<std::size_t>(value.raw_json_token().data() - base);
    }
    return found;
}

ChartError ChartJson::ErrorAt(ChartError::Kind kind, std::string_view text,
                              const std::string &source, std::initializer_list<Step> path,
                              const std::string &detail) {
    FormatError located = FormatError::InText(source, text, Offset(text, path), detail);
    return ChartError(kind, located.what());
}

std::string ChartJson::Write(const Json::Root &root) {
    JsonWriter w;
    w.StartObject();
    w.Key("song");
    if (!root.song) {
        w.Null();
    } else {
        const Json::Song &song = *root.song;
        w.StartObject();
        w.Key("player2");
        WriteNullableString(w, song.Player2);
        w.Key("player1");
        WriteNullableString(w, song.Player1);
        w.Key("speed").Int64(song.Speed);
        w.Key("needsVoices").Bool(song.NeedsVoices);
        w.Key("sectionLengths");
        if (!song.SectionLengths) {
            w.Null();
        } else {
            w.StartArray();
            for (const std::string &raw : *song.SectionLengths) {
                w.RawValue(raw);
            }
            w.EndArray();
        }
        w.Key("song");
        WriteNullableString(w, song.SongSong);
        w.Key("notes");
        WriteNotes(w, song.Notes);
        w.Key("bpm").Int64(song.Bpm);
        w.Key("sections").Int64(song.Sections);
        w.EndObject();
    }
    w.Key("bpm").Int(root.bpm);
    w.Key("sections").Int(root.sections);
    w.Key("notes");
    WriteNotes(w, root.notes);
    w.EndObject();
    return w.str();
}

} // namespace Marrowbeat
