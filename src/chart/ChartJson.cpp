#include "chart/ChartJson.h"

#include "chart/ChartError.h"
#include "formats/FormatError.h"
#include "formats/JsonSyntax.h"
#include "formats/JsonWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <simdjson.h>
#include <stdexcept>
#include <type_traits>

namespace Marrowbeat {

namespace {

using simdjson::error_code;
using simdjson::ondemand::json_type;
namespace od = simdjson::ondemand;

// Keys match exactly, or else without regard to ASCII case (older chart tools vary).
bool KeyIsFolded(std::string_view key, std::string_view name) {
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

inline bool KeyIs(std::string_view key, std::string_view name) {
    return key.size() == name.size() &&
           (std::memcmp(key.data(), name.data(), key.size()) == 0 || KeyIsFolded(key, name));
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

// The arena of a chart's notes: most of its text, at about twenty characters a note.
std::shared_ptr<ChartArena> NewArena(std::size_t textSize) {
    return std::make_shared<ChartArena>(textSize / 20 * sizeof(DecimalList));
}

// A section record, made in the chart's arena beside its notes: a chart has tens of
// thousands of them, and one allocation each on the heap costs as much again to give back.
std::shared_ptr<Json::Note> NewSection(const ChartAllocator<Json::Note> &arena) {
    return std::allocate_shared<Json::Note>(arena);
}

// --- Notes in their usual shape, read straight from the text ------------------------------

// Moves past JSON white space; false at the end of the text.
inline bool SkipSpace(const char *&p, const char *end) {
    // Most values follow their comma or bracket at once.
    if (p != end && static_cast<unsigned char>(*p) > ' ') {
        return true;
    }
    while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
        ++p;
    }
    return p != end;
}

// What follows an element of a list: another element, the list's end, or anything else.
enum class Next { More, End, Bad };
inline Next AfterElement(const char *&p, const char *end) {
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

// The digits at p added to m (m * 10^count + their value, wrapping past 64 bits); the end
// of the digits. The caller makes sure a character that is no digit follows them.
inline const char *ScanDigits(const char *p, uint64_t &m) {
    while (static_cast<unsigned>(*p - '0') < 10u) {
        m = m * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    return p;
}

// The digits of a number at p, as they are scanned: where they stop, their value, the
// digits after the point and the sign. `kind` says whether they make a number of up to
// 19 digits without an exponent (Plain), the start of a longer or exponent one (Long), or
// no JSON number (Bad: no digits, a leading zero, a point without digits after it). The
// caller makes sure a character that ends any number (a closing bracket) follows in the
// text.
struct Digits {
    enum Kind { Plain, Long, Bad };
    Kind kind;
    const char *end;
    uint64_t mantissa;
    int scale;
    bool negative;
};
[[gnu::always_inline]] inline Digits ScanNumber(const char *p) {
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    const char *const intStart = p;
    uint64_t m = 0;
    p = ScanDigits(p, m);
    if (p == intStart || (*intStart == '0' && p - intStart > 1)) {
        return {Digits::Bad, p, 0, 0, false};
    }
    int digits = static_cast<int>(p - intStart);
    int scale = 0;
    if (*p == '.') {
        const char *fracStart = ++p;
        p = ScanDigits(p, m);
        scale = static_cast<int>(p - fracStart);
        if (scale == 0) {
            return {Digits::Bad, p, 0, 0, false};
        }
        digits += scale;
    }
    if (digits > 19 || *p == 'e' || *p == 'E') {
        return {Digits::Long, p, 0, 0, false};
    }
    return {Digits::Plain, p, m, scale, negative};
}

// A number read from the text: where it ends (null when the text there is no number a
// decimal holds) and its value.
struct NumberRead {
    const char *end;
    Decimal value;
};

// A JSON number at p, as ScanNumber's caller makes sure. Exponents and long numbers take
// the full parse.
inline NumberRead ParseNumber(const char *p) {
    const Digits digits = ScanNumber(p);
    if (digits.kind == Digits::Plain) {
        return {digits.end, Decimal::FromDigits(digits.mantissa, digits.scale, digits.negative)};
    }
    if (digits.kind == Digits::Bad) {
        return {nullptr, Decimal()};
    }
    const char *q = digits.end;
    while ((*q >= '0' && *q <= '9') || *q == 'e' || *q == 'E' || *q == '+' || *q == '-' ||
           *q == '.') {
        ++q;
    }
    Decimal d;
    if (!Decimal::TryParse(std::string_view(p, static_cast<std::size_t>(q - p)), d)) {
        return {nullptr, Decimal()};
    }
    return {q, d};
}

// A note from the '[' at p with every number read in full, into `notes`: its end, or null
// when it is not three or more numbers.
[[gnu::noinline]] const char *ReadNoteInFull(const char *p, const char *end,
                                             Json::NoteTriples &notes) {
    ++p;
    DecimalList numbers;
    Next next = Next::More;
    while (next == Next::More) {
        if (!SkipSpace(p, end)) {
            return nullptr;
        }
        const NumberRead read = ParseNumber(p);
        if (read.end == nullptr) {
            return nullptr;
        }
        numbers.push_back(read.value);
        p = read.end;
        next = AfterElement(p, end);
        if (next == Next::Bad) {
            return nullptr;
        }
    }
    if (numbers.size() < 3) {
        return nullptr; // a short note is said by the general reading, with its place
    }
    notes.push_back(std::move(numbers));
    return p;
}

// One plain number of a note at p (white space before it allowed) and what follows it, with
// `end` past that; kind Bad when that is no separator.
[[gnu::always_inline]] inline Digits NoteDigits(const char *p, const char *end, Next &next) {
    if (!SkipSpace(p, end)) {
        return {Digits::Bad, p, 0, 0, false};
    }
    Digits digits = ScanNumber(p);
    if (digits.kind == Digits::Plain) {
        next = AfterElement(digits.end, end);
        if (next == Next::Bad) {
            digits.kind = Digits::Bad;
        }
    }
    return digits;
}

// A section's notes from the '[' at p: arrays of three or more numbers. The end of the list,
// or null for any other shape (with nothing promised about triples). The notes are read
// straight into the section's list, made at first as long as `expected` (the previous
// section's count, up to kMostExpected: a chart's sections tend to be alike), which is then
// set to this one's.
constexpr std::size_t kMostExpected = 4096;
inline const char *ReadNoteList(const char *p, const char *end, Json::NoteTriples &triples,
                                std::size_t &expected) {
    if (*p != '[') {
        return nullptr;
    }
    ++p;
    if (!SkipSpace(p, end)) {
        return nullptr;
    }
    if (*p == ']') {
        return p + 1;
    }
    triples.reserve(triples.size() + expected);
    for (;;) {
        if (!SkipSpace(p, end) || *p != '[') {
            return nullptr;
        }
        // The usual note, three plain numbers, is made from their digits at once, straight
        // from registers; any other (more numbers, an exponent, a fault) is read in full.
        Next next = Next::More;
        const Digits time = NoteDigits(p + 1, end, next);
        const Digits type = time.kind == Digits::Plain && next == Next::More
                                ? NoteDigits(time.end, end, next)
                                : Digits{Digits::Bad, p, 0, 0, false};
        const Digits length = type.kind == Digits::Plain && next == Next::More
                                  ? NoteDigits(type.end, end, next)
                                  : Digits{Digits::Bad, p, 0, 0, false};
        if (length.kind == Digits::Plain && next == Next::End) {
            triples.emplace_back(
                Decimal::FromDigits(time.mantissa, time.scale, time.negative),
                Decimal::FromDigits(type.mantissa, type.scale, type.negative),
                Decimal::FromDigits(length.mantissa, length.scale, length.negative));
            p = length.end; // past the note's closing bracket
        } else if ((p = ReadNoteInFull(p, end, triples)) == nullptr) {
            return nullptr;
        }
        next = AfterElement(p, end);
        if (next == Next::Bad) {
            return nullptr;
        }
        if (next == Next::End) {
            break;
        }
    }
    expected = std::min(triples.size(), kMostExpected);
    return p;
}

class Reader final {
public:
    Reader(const simdjson::padded_string &text, const std::string &source, bool shortcuts)
        : base_(text.data()), size_(text.size()), source_(source), shortcuts_(shortcuts),
          notesAlloc_(NewArena(text.size())), sectionAlloc_(notesAlloc_) {}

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
    bool ReadPlainTriples(std::string_view raw, Json::NoteTriples &triples) const {
        const char *p = raw.data();
        const char *const end = p + raw.size();
        // The list closes at its last character, so no number runs to the end of the text.
        if (raw.empty() || raw.back() != ']' || !SkipSpace(p, end)) {
            return false;
        }
        p = ReadNoteList(p, end, triples, expectedNotes_);
        return p != nullptr && !SkipSpace(p, end);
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
        auto note = NewSection(sectionAlloc_);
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
                Json::NoteTriples triples{notesAlloc_};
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
    mutable std::size_t expectedNotes_ = 0; // in the next section, as ReadNoteList guesses
    // The chart's arena, for its sections' notes and for the sections themselves.
    ChartAllocator<DecimalList> notesAlloc_;
    ChartAllocator<Json::Note> sectionAlloc_;
};

// Characters a string holds as they are: ASCII from the space on, but the quote and the
// backslash.
constexpr auto kPlainInString = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

// The usual chart read in one pass over its text, without a JSON parser's index: keys and
// strings, numbers, true/false/null where the records take them, and notes in their usual
// shape. It takes only text the general reading takes, and makes the same
// records; anything else (every error among it) it leaves to the general reading, which says
// what and where.
class PlainChartReader final {
public:
    PlainChartReader(std::string_view text, std::shared_ptr<ChartArena> arena)
        : p_(text.data()), end_(text.data() + text.size()), notesAlloc_(std::move(arena)),
          sectionAlloc_(notesAlloc_) {}

    bool Read(Json::Root &root) {
        // The chart object closes at the text's end (white space aside), so no number runs
        // to the end of the text.
        const char *last = end_;
        while (last != p_ && IsSpace(last[-1])) {
            --last;
        }
        if (last == p_ || last[-1] != '}' || !SkipSpace(p_, end_) || *p_ != '{') {
            return false;
        }
        const bool read = Object([&](std::string_view key) {
            if (KeyIs(key, "song")) {
                return Song(root.song);
            }
            if (KeyIs(key, "bpm")) {
                return Integer(root.bpm);
            }
            if (KeyIs(key, "sections")) {
                return Integer(root.sections);
            }
            if (KeyIs(key, "notes")) {
                return Sections(root.notes);
            }
            return SkipValue(0);
        });
        return read && !SkipSpace(p_, end_);
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // {"key": value, ...} from the '{' at p_, each value read by `field` from its key.
    template <class Field> bool Object(Field &&field) {
        ++p_;
        if (!SkipSpace(p_, end_)) {
            return false;
        }
        if (*p_ == '}') {
            ++p_;
            return true;
        }
        std::string keyStorage;
        for (;;) {
            std::string_view key;
            if (!SkipSpace(p_, end_) || !String(key, keyStorage) || !SkipSpace(p_, end_) ||
                *p_ != ':') {
                return false;
            }
            ++p_;
            if (!SkipSpace(p_, end_) || !field(key) || !SkipSpace(p_, end_)) {
                return false;
            }
            if (*p_ == ',') {
                ++p_;
            } else if (*p_ == '}') {
                ++p_;
                return true;
            } else {
                return false;
            }
        }
    }

    // [value, ...] from the '[' at p_, each value read by `element`.
    template <class Element> bool Array(Element &&element) {
        ++p_;
        if (!SkipSpace(p_, end_)) {
            return false;
        }
        if (*p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            if (!SkipSpace(p_, end_) || !element()) {
                return false;
            }
            const Next next = AfterElement(p_, end_);
            if (next == Next::End) {
                return true;
            }
            if (next == Next::Bad) {
                return false;
            }
        }
    }

    // A string in valid UTF-8 without control characters. One with escapes is read by the
    // JSON parser the general reading uses (so it takes and refuses the same escapes), into
    // `storage`.
    bool String(std::string_view &out, std::string &storage) {
        if (*p_ != '"') {
            return false;
        }
        const char *start = ++p_;
        bool ascii = true;
        bool escaped = false;
        for (;;) {
            // Keys and names are mostly plain characters, passed over in a tight loop.
            while (p_ != end_ && kPlainInString[static_cast<unsigned char>(*p_)]) {
                ++p_;
            }
            if (p_ == end_) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                break;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                escaped = true;
                if (++p_ == end_) {
                    return false; // what follows is for the parser to judge
                }
            }
            ascii = ascii && c < 0x80;
            ++p_;
        }
        out = std::string_view(start, static_cast<std::size_t>(p_ - start));
        ++p_;
        if (escaped) {
            if (!Unescape(out, storage)) {
                return false;
            }
            out = storage;
            return true;
        }
        return ascii || simdjson::validate_utf8(out.data(), out.size());
    }

    // `inside` between `open` and `close`, padded for the parser; false when the memory for
    // it cannot be had.
    static bool Enclose(char open, std::string_view inside, char close,
                        simdjson::padded_string &out) {
        out = simdjson::padded_string(inside.size() + 2);
        char *q = out.data();
        if (q == nullptr) {
            return false;
        }
        q[0] = open;
        std::memcpy(q + 1, inside.data(), inside.size());
        q[inside.size() + 1] = close;
        return true;
    }

    static bool Unescape(std::string_view inside, std::string &storage) {
        thread_local od::parser parser;
        simdjson::padded_string quoted;
        if (!Enclose('"', inside, '"', quoted)) {
            return false;
        }
        od::document doc;
        std::string_view text;
        if (parser.iterate(quoted).get(doc) || doc.get_string().get(text)) {
            return false;
        }
        storage.assign(text);
        return true;
    }

    bool Word(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    bool Null() { return *p_ == 'n' && Word("null"); }

    bool Bool(bool &out) {
        if (*p_ == 't' && Word("true")) {
            out = true;
            return true;
        }
        if (*p_ == 'f' && Word("false")) {
            out = false;
            return true;
        }
        return false;
    }

    // A whole number of the record's width, cut toward zero from its exact decimal.
    template <class Int> bool Integer(Int &out) {
        // A plain whole number that fits is its own digits.
        const Digits digits = ScanNumber(p_);
        if (digits.kind == Digits::Plain && digits.scale == 0 &&
            digits.mantissa <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) {
            const auto magnitude = static_cast<Int>(digits.mantissa);
            out = digits.negative ? -magnitude : magnitude;
            p_ = digits.end;
            return true;
        }
        const NumberRead read = ParseNumber(p_);
        if (read.end == nullptr) {
            return false;
        }
        const Decimal &d = read.value;
        const char *after = read.end;
        try {
            if constexpr (std::is_same_v<Int, int64_t>) {
                out = d.ToInt64();
            } else {
                out = d.ToInt32();
            }
        } catch (const std::overflow_error &) {
            return false;
        }
        p_ = after;
        return true;
    }

    template <class Int> bool Integer(std::optional<Int> &out) {
        if (Null()) {
            out.reset();
            return true;
        }
        Int value = 0;
        if (!Integer(value)) {
            return false;
        }
        out = value;
        return true;
    }

    bool NullableBool(std::optional<bool> &out) {
        if (Null()) {
            out.reset();
            return true;
        }
        bool value = false;
        if (!Bool(value)) {
            return false;
        }
        out = value;
        return true;
    }

    bool NullableString(std::optional<std::string> &out) {
        if (Null()) {
            out.reset();
            return true;
        }
        if (*p_ == '"') {
            std::string_view s;
            std::string storage;
            if (!String(s, storage)) {
                return false;
            }
            out = std::string(s);
            return true;
        }
        // A bare number or boolean stands for its own text, once it is checked to be one.
        const char *start = p_;
        bool b = false;
        if (*p_ == 't' || *p_ == 'f' ? !Bool(b) : !SkipNumber()) {
            return false;
        }
        out = std::string(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

    // A value no record holds, checked as the general reading checks it.
    bool SkipValue(int depth) {
        if (depth > 64) {
            return false;
        }
        switch (*p_) {
        case '{':
            return Object([&](std::string_view) { return SkipValue(depth + 1); });
        case '[':
            return Array([&] { return SkipValue(depth + 1); });
        case '"': {
            std::string_view s;
            std::string storage;
            return String(s, storage);
        }
        case 't':
        case 'f': {
            bool b = false;
            return Bool(b);
        }
        case 'n':
            return Null();
        default:
            return SkipNumber();
        }
    }

    bool SkipNumber() {
        const char *p = p_;
        p += *p == '-' ? 1 : 0;
        const char *const intStart = p;
        while (static_cast<unsigned>(*p - '0') < 10u) {
            ++p;
        }
        if (p == intStart || (*intStart == '0' && p - intStart > 1)) {
            return false;
        }
        std::ptrdiff_t digits = p - intStart;
        if (*p == '.') {
            const char *fracStart = ++p;
            while (static_cast<unsigned>(*p - '0') < 10u) {
                ++p;
            }
            if (p == fracStart) {
                return false;
            }
            digits += p - fracStart;
        }
        if (digits > 18 || *p == 'e' || *p == 'E') {
            // Exponents and long numbers: taken when the JSON parser of the general reading
            // takes them, asked about this one number. A section length is carried through
            // as text and checked more ways, so there the general reading decides.
            if (plainNumbersOnly_) {
                return false;
            }
            while ((*p >= '0' && *p <= '9') || *p == 'e' || *p == 'E' || *p == '+' || *p == '-' ||
                   *p == '.') {
                ++p;
            }
            if (!NumberTakenInPlace(std::string_view(p_, static_cast<std::size_t>(p - p_)))) {
                return false;
            }
        }
        p_ = p;
        return true;
    }

    // Whether the general reading's parser takes `token` as a number inside a list.
    static bool NumberTakenInPlace(std::string_view token) {
        thread_local od::parser parser;
        simdjson::padded_string listed;
        od::document doc;
        od::array list;
        if (!Enclose('[', token, ']', listed) || parser.iterate(listed).get(doc) ||
            doc.get_array().get(list)) {
            return false;
        }
        std::size_t count = 0;
        for (auto element : list) {
            od::value value;
            od::number number;
            if (element.get(value) || value.get_number().get(number)) {
                return false;
            }
            ++count;
        }
        return count == 1;
    }

    bool Song(std::shared_ptr<Json::Song> &out) {
        if (Null()) {
            out = nullptr;
            return true;
        }
        if (*p_ != '{') {
            return false;
        }
        auto song = std::make_shared<Json::Song>();
        const bool read = Object([&](std::string_view key) {
            if (KeyIs(key, "notes")) {
                return Sections(song->Notes);
            }
            if (KeyIs(key, "player2")) {
                return NullableString(song->Player2);
            }
            if (KeyIs(key, "player1")) {
                return NullableString(song->Player1);
            }
            if (KeyIs(key, "speed")) {
                return Integer(song->Speed);
            }
            if (KeyIs(key, "needsVoices")) {
                return Bool(song->NeedsVoices);
            }
            if (KeyIs(key, "sectionLengths")) {
                return SectionLengths(song->SectionLengths);
            }
            if (KeyIs(key, "song")) {
                return NullableString(song->SongSong);
            }
            if (KeyIs(key, "bpm")) {
                return Integer(song->Bpm);
            }
            if (KeyIs(key, "sections")) {
                return Integer(song->Sections);
            }
            return SkipValue(0);
        });
        out = std::move(song);
        return read;
    }

    // Each item carried through as its compact text, as the general reading gives it.
    bool SectionLengths(std::optional<std::vector<std::string>> &out) {
        if (Null()) {
            out.reset();
            return true;
        }
        if (*p_ != '[') {
            return false;
        }
        std::vector<std::string> items;
        plainNumbersOnly_ = true;
        const bool read = Array([&] {
            const char *start = p_;
            if (!SkipValue(0)) {
                return false;
            }
            const auto size = static_cast<std::size_t>(p_ - start);
            std::string compact(size, '\0');
            std::size_t length = 0;
            if (simdjson::minify(start, size, compact.data(), length)) {
                return false;
            }
            compact.resize(length);
            items.push_back(std::move(compact));
            return true;
        });
        plainNumbersOnly_ = false;
        out = std::move(items);
        return read;
    }

    bool Sections(std::optional<std::vector<std::shared_ptr<Json::Note>>> &out) {
        if (Null()) {
            out.reset();
            return true;
        }
        if (*p_ != '[') {
            return false;
        }
        std::vector<std::shared_ptr<Json::Note>> sections;
        const bool read = Array([&] {
            if (Null()) {
                sections.push_back(nullptr);
                return true;
            }
            if (*p_ != '{') {
                return false;
            }
            sections.push_back(Section());
            return sections.back() != nullptr;
        });
        out = std::move(sections);
        return read;
    }

    // A section object; null when it is not read here.
    std::shared_ptr<Json::Note> Section() {
        auto note = NewSection(sectionAlloc_);
        const bool read = Object([&](std::string_view key) {
            if (KeyIs(key, "sectionNotes")) {
                if (Null()) {
                    note->sectionNotes.reset();
                    return true;
                }
                Json::NoteTriples triples{notesAlloc_};
                const char *after = ReadNoteList(p_, end_, triples, expectedNotes_);
                if (after == nullptr) {
                    return false;
                }
                p_ = after;
                note->sectionNotes = std::move(triples);
                return true;
            }
            if (KeyIs(key, "mustHitSection")) {
                return Bool(note->MustHitSection);
            }
            if (KeyIs(key, "typeOfSection")) {
                return Integer(note->TypeOfSection);
            }
            if (KeyIs(key, "lengthInSteps")) {
                return Integer(note->LengthInSteps);
            }
            if (KeyIs(key, "bpm")) {
                return Integer(note->Bpm);
            }
            if (KeyIs(key, "changeBPM")) {
                return NullableBool(note->ChangeBpm);
            }
            return SkipValue(0);
        });
        return read ? note : nullptr;
    }

    const char *p_;
    const char *const end_;
    bool plainNumbersOnly_ = false; // while reading the section lengths
    std::size_t expectedNotes_ = 0; // in the next section, as ReadNoteList guesses
    // The chart's arena, for its sections' notes and for the sections themselves.
    ChartAllocator<DecimalList> notesAlloc_;
    ChartAllocator<Json::Note> sectionAlloc_;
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
    if (shortcuts) {
        Json::Root root;
        if (PlainChartReader(text, NewArena(text.size())).Read(root)) {
            return root;
        }
    }
    simdjson::padded_string padded(text);
    Reader reader(padded, sourceName, shortcuts);
    // Values the chart does not use are walked to their ends one level at a time: the
    // nesting is held to what any JSON reader of the game takes before that walk begins.
    if (std::optional<std::size_t> deep = JsonSyntax::TooDeep(text)) {
        reader.Fail(ChartError::Kind::Json, padded.data() + *deep,
                    "invalid JSON: " + JsonSyntax::TooDeepText());
    }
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
    std::vector<std::string> indices; // the index steps in decimal, kept while they are used
    indices.reserve(path.size());
    std::vector<std::string_view> steps;
    for (const Step &step : path) {
        if (step.index >= 0) {
            steps.push_back(indices.emplace_back(std::to_string(step.index)));
        } else {
            steps.push_back(step.key);
        }
    }
    // Keys matched as Read matches them: the last matching key wins.
    return JsonSyntax::Locate(text, steps, KeyIs, JsonSyntax::Duplicates::LastWins);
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
