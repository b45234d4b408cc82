#include "chart/ChartJson.h"

#include "chart/ChartError.h"
#include "formats/FormatError.h"
#include "formats/JsonWriter.h"

#include <algorithm>
#include <cstring>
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
    Reader(const simdjson::padded_string &text, const std::string &source, bool shortcuts)
        : base_(text.data()), size_(text.size()), source_(source), shortcuts_(shortcuts),
          // Notes are most of a chart's text, at about twenty characters each.
          arena_(std::make_shared<ChartArena>(text.size() / 20 * sizeof(DecimalList))) {}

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
        CheckNumber(value); // text that is no JSON number at all is a JSON error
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

    // True for null, checked to be exactly that word ("nul" or "nullx" are not JSON).
    bool IsNull(od::value &value) const {
        if (TypeOf(value) != json_type::null) {
            return false;
        }
        const char *at = Where(value);
        bool isNull = false;
        Check(value.is_null().get(isNull), at);
        if (!isNull) {
            Fail(ChartError::Kind::Json, at, "invalid JSON: expected null");
        }
        return true;
    }

    // A value the chart does not use, checked all the way down: a chart with invalid JSON
    // anywhere is refused, whichever key it sits under.
    void Skip(od::value &value) const {
        const char *at = Where(value);
        switch (TypeOf(value)) {
        case json_type::array: {
            od::array array;
            Check(value.get_array().get(array), at);
            for (auto element : array) {
                od::value item;
                Check(element.get(item), at);
                Skip(item);
            }
            break;
        }
        case json_type::object: {
            od::object object;
            Check(value.get_object().get(object), at);
            for (auto fieldResult : object) {
                od::field field;
                Check(std::move(fieldResult).get(field), at);
                std::string_view key;
                Check(field.unescaped_key().get(key), at);
                od::value v = field.value();
                Skip(v);
            }
            break;
        }
        case json_type::number:
            CheckNumber(value);
            break;
        case json_type::string: {
            std::string_view text;
            Check(value.get_string().get(text), at);
            break;
        }
        case json_type::boolean: {
            bool b = false;
            Check(value.get_bool().get(b), at);
            break;
        }
        case json_type::null:
            IsNull(value);
            break;
        default:
            Fail(ChartError::Kind::Json, at, "invalid JSON: expected a value");
        }
    }

    // A piece of text taken whole (a value carried through as it is), parsed in full.
    void CheckWhole(std::string_view raw, const char *at) const {
        thread_local simdjson::dom::parser whole;
        simdjson::padded_string copy(raw);
        simdjson::dom::element element;
        Check(whole.parse(copy).get(element), at);
    }

    // A number token, checked as JSON number text the way a full parser reads it.
    void CheckNumber(od::value &value) const {
        const char *at = Where(value);
        simdjson::ondemand::number number;
        Check(value.get_number().get(number), at);
    }

    std::optional<std::string> ReadNullableString(od::value &value, const Path &what) const {
        const char *at = Where(value);
        if (IsNull(value)) {
            return std::nullopt;
        }
        switch (TypeOf(value)) {
        case json_type::string: {
            std::string_view s;
            Check(value.get_string().get(s), at);
            return std::string(s);
        }
        case json_type::number: {
            // A bare number or boolean stands for its own text, once it is checked to be one.
            std::string text(Trim(value.raw_json_token()));
            CheckNumber(value);
            return text;
        }
        case json_type::boolean: {
            std::string text(Trim(value.raw_json_token()));
            bool b = false;
            Check(value.get_bool().get(b), at);
            return text;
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

    // Notes are the bulk of a chart, so a section's notes in their usual shape (arrays of
    // three or more plain numbers) are read straight from the text, checked as strictly as
    // the general reading. False, with nothing promised about triples, for anything else.
    static bool ReadPlainTriples(std::string_view raw, Json::NoteTriples &triples) {
        const char *p = raw.data();
        const char *const end = p + raw.size();
        // The list closes at its last character, so no number runs to the end of the text:
        // the number scan below needs no end check of its own.
        if (raw.empty() || raw.back() != ']' || !SkipSpace(p, end) || *p != '[') {
            return false;
        }
        ++p;
        if (!SkipSpace(p, end)) {
            return false;
        }
        if (*p == ']') {
            ++p;
            return !SkipSpace(p, end);
        }
        for (;;) {
            if (!SkipSpace(p, end) || *p != '[') {
                return false;
            }
            ++p;
            // The usual three numbers are read first and the note made from them at once.
            Decimal first[3];
            int count = 0;
            Next next = Next::More;
            while (count < 3) {
                if (!SkipSpace(p, end) || (p = ParseNumber(p, first[count])) == nullptr) {
                    return false;
                }
                ++count;
                next = AfterElement(p, end);
                if (next == Next::Bad) {
                    return false;
                }
                if (next == Next::End) {
                    break;
                }
            }
            if (count < 3) {
                return false; // said by the general reading, with the note's place
            }
            DecimalList &numbers = triples.emplace_back(first[0], first[1], first[2]);
            while (next == Next::More) { // numbers after the third are kept as well
                if (!SkipSpace(p, end) || (p = ParseNumber(p, numbers.emplace_back())) == nullptr) {
                    return false;
                }
                next = AfterElement(p, end);
                if (next == Next::Bad) {
                    return false;
                }
            }
            next = AfterElement(p, end);
            if (next == Next::Bad) {
                return false;
            }
            if (next == Next::End) {
                return !SkipSpace(p, end);
            }
        }
    }

    // The '[' in a section's notes less the list's own: its note count when plain.
    static std::size_t CountOpenings(std::string_view raw) {
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        constexpr uint64_t kOpen = 0x5B5B5B5B5B5B5B5Bull; // '[' in every byte
        std::size_t count = 0;
        std::size_t i = 0;
        for (; i + 8 <= raw.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, raw.data() + i, 8);
            const uint64_t x = word ^ kOpen; // a zero byte where there was a '['
            const uint64_t zeroes = ~(((x & kLow7) + kLow7) | x | kLow7);
            // 0x80 in each such byte: their sum, gathered in the top byte.
            count += static_cast<std::size_t>(((zeroes >> 7) * 0x0101010101010101ull) >> 56);
        }
        for (; i < raw.size(); ++i) {
            count += raw[i] == '[' ? 1 : 0;
        }
        // A plain note takes seven characters at least: more is some other shape.
        return std::min(count > 0 ? count - 1 : 0, raw.size() / 7);
    }

    // What follows an element of a list: another element, the list's end, or anything else.
    enum class Next { More, End, Bad };
    static inline Next AfterElement(const char *&p, const char *end) {
        if (!SkipSpace(p, end)) {
            return Next::Bad;
        }
        if (*p == ',') {
            ++p;
            return Next::More;
        }
        if (*p == ']') {
            ++p;
            return Next::End;
        }
        return Next::Bad;
    }

    // Moves past JSON white space; false at the end of the text.
    static inline bool SkipSpace(const char *&p, const char *end) {
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
            ++p;
        }
        return p != end;
    }

    // A JSON number at p into d, digits read as they are scanned; the end of the number, or
    // null when the text there is not one. Exponents and long numbers take the full parse.
    // The text after p holds a character that ends any number (the list's closing ']').
    static inline const char *ParseNumber(const char *p, Decimal &d) {
        const char *const start = p;
        const bool negative = *p == '-';
        p += negative ? 1 : 0;
        const char *const intStart = p;
        uint64_t m = 0;
        while (static_cast<unsigned>(*p - '0') < 10u) {
            m = m * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        if (p == intStart || (*intStart == '0' && p - intStart > 1)) {
            return nullptr; // no digits, or a leading zero
        }
        int digits = static_cast<int>(p - intStart);
        int scale = 0;
        if (*p == '.') {
            const char *fracStart = ++p;
            while (static_cast<unsigned>(*p - '0') < 10u) {
                m = m * 10 + static_cast<unsigned>(*p - '0');
                ++p;
            }
            scale = static_cast<int>(p - fracStart);
            if (scale == 0) {
                return nullptr;
            }
            digits += scale;
        }
        if (digits > 19 || *p == 'e' || *p == 'E') {
            const char *q = p;
            while ((*q >= '0' && *q <= '9') || *q == 'e' || *q == 'E' || *q == '+' || *q == '-' ||
                   *q == '.') {
                ++q;
            }
            return Decimal::TryParse(std::string_view(start, static_cast<std::size_t>(q - start)),
                                     d)
                       ? q
                       : nullptr;
        }
        d = Decimal::FromDigits(m, scale, negative);
        return p;
    }

    // The general reading of a section's notes, for any shape: read in place, from the
    // chart's own text, so every message gives the position in the chart.
    void ReadTriples(std::string_view raw, const Path &notesPath,
                     Json::NoteTriples &triples) const {
        thread_local od::parser inner;
        const std::size_t capacity =
            static_cast<std::size_t>(base_ + size_ + simdjson::SIMDJSON_PADDING - raw.data());
        od::document doc;
        Check(inner.iterate(raw.data(), raw.size(), capacity).get(doc), raw.data());
        od::array notes;
        Check(doc.get_array().get(notes), raw.data());
        std::size_t i = 0;
        for (auto element : notes) {
            od::value item;
            Check(element.get(item), raw.data());
            if (IsNull(item)) {
                Fail(ChartError::Kind::MissingReference, Where(item),
                     Path{&notesPath, nullptr, static_cast<long>(i)} +
                         ": a note is null, expected [time, type, length]");
            }
            triples.emplace_back();
            ReadTriple(item, Path{&notesPath, nullptr, static_cast<long>(i)}, triples.back());
            ++i;
        }
    }

    std::shared_ptr<Json::Note> ReadNote(od::value &value, const Path &what) const {
        const char *at = Where(value);
        if (IsNull(value)) {
            return nullptr;
        }
        json_type type = TypeOf(value);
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
                std::string_view raw;
                Check(notes.raw_json().get(raw), arrAt);
                Json::NoteTriples triples{ChartAllocator<DecimalList>(arena_)};
                triples.reserve(CountOpenings(raw)); // as many notes, in the usual shape
                if (!shortcuts_ || !ReadPlainTriples(raw, triples)) {
                    triples.clear();
                    ReadTriples(raw, notesPath, triples);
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
            } else {
                Skip(v);
            }
        }
        return note;
    }

    std::optional<std::vector<std::shared_ptr<Json::Note>>> ReadNotes(od::value &value,
                                                                      const Path &what) const {
        const char *at = Where(value);
        if (IsNull(value)) {
            return std::nullopt;
        }
        json_type type = TypeOf(value);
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
        if (IsNull(value)) {
            return std::nullopt;
        }
        json_type type = TypeOf(value);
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
                Skip(item); // read to its end, so what follows it is checked as well
            }
            // Carried through as compact text, checked to be well formed.
            CheckWhole(raw, itemAt);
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
        if (IsNull(value)) {
            return nullptr;
        }
        json_type type = TypeOf(value);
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
            } else {
                Skip(v);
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
            } else {
                Skip(v);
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
    bool shortcuts_;
    std::shared_ptr<ChartArena> arena_;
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

namespace {

Json::Root ReadChart(std::string_view text, const std::string &sourceName, bool shortcuts) {
    simdjson::padded_string padded(text);
    Reader reader(padded, sourceName, shortcuts);
    // One parser a thread, kept between charts so its buffers are not made anew each time;
    // after a very large chart it is let go, so it does not hold that memory for ever.
    thread_local std::unique_ptr<od::parser> parser;
    if (!parser) {
        parser = std::make_unique<od::parser>();
    }
    struct Release {
        std::unique_ptr<od::parser> &parser;
        std::size_t size;
        ~Release() {
            if (size > (std::size_t{16} << 20)) {
                parser.reset();
            }
        }
    } release{parser, padded.size()};
    od::document doc;
    reader.Check(parser->iterate(padded).get(doc), padded.data());
    return reader.ReadRoot(doc);
}

} // namespace

Json::Root ChartJson::Read(std::string_view text, const std::string &sourceName) {
    return ReadChart(text, sourceName, true);
}

Json::Root ChartJson::ReadWithoutShortcuts(std::string_view text, const std::string &sourceName) {
    return ReadChart(text, sourceName, false);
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
