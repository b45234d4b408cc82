/*
 * Keeps typed settings in memory and mirrors them in a text file with a header and one escaped
 * line per value. Reads and changes go through Loaded(), which parses the file on first use and
 * again when the data folder's generation changes. Changes touch only memory and set the dirty
 * flag; Save, Flush or the exit-time destructor then writes the whole file. Before a damaged file
 * can be overwritten it is moved or copied aside, and if that fails the store blocks saving.
 */
#include "engine/store/SettingsStore.h"

#include "engine/core/Files.h"
#include "engine/core/Hex.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"

#include <charconv>
#include <map>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

using Value = std::variant<int, float, std::string>;

// Parse compares the first line with this text exactly, so changing it makes existing files count
// as corrupt.
constexpr std::string_view kHeader = "marrowbeat-settings 1";

// Copying is disabled because the destructor writes to disk, and a copy would write a second time.
struct StoreState {
    bool loaded = false;
    // The data folder's generation when the values were loaded. A different current number means
    // they belong to another folder.
    unsigned generation = 0;
    bool dirty = false;
    // Set when the file on disk could be neither read nor kept aside: saving over it would
    // destroy the user's settings, so Save() refuses until the file is dealt with.
    bool protectFile = false;
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, Value, std::less<>> values;

    StoreState() = default;
    StoreState(const StoreState &) = delete;
    StoreState &operator=(const StoreState &) = delete;
    // The store's own saving at exit: changes nobody saved are not lost when the game quits.
    ~StoreState();
};

StoreState &State() {
    static StoreState state;
    return state;
}

// Tabs separate the fields and newlines end the lines, so neither may appear raw in a key or text.
// Bytes from 0x80 up pass unchanged, which leaves UTF-8 text readable in the file.
void Escape(std::string_view text, std::string &out) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (u < 0x20 || u == 0x7f) {
                out += "\\x";
                AppendHexByte(out, u, false);
            } else {
                out += c;
            }
        }
    }
}

// The reverse of Escape. A lone backslash at the end, an unknown escape letter or bad hex digits
// give nullopt, so the caller drops the line instead of storing altered text.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            // Here i is at the x and two digits must follow. For \x41 the size is 4 and i is 1, so
            // 3 is still inside and the result is 4 * 16 + 1 = 65, the letter A. For \x4 the size
            // is 3 and the text is rejected.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int hi = HexDigitValue(text[i + 1]);
            int lo = HexDigitValue(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The map is sorted by key, so equal contents give the same text whatever order the values were
// set in.
std::string Serialize(const StoreState &s) {
    std::string out(kHeader);
    out += '\n';
    for (const auto &[key, value] : s.values) {
        // Large enough for any int and for the shortest form of any float, which is why the
        // to_chars results are not checked for errors.
        char number[64];
        if (const int *i = std::get_if<int>(&value)) {
            out += "int\t";
            Escape(key, out);
            auto r = std::to_chars(number, number + sizeof number, *i);
            out += '\t';
            out.append(number, r.ptr);
        } else if (const float *f = std::get_if<float>(&value)) {
            out += "float\t";
            Escape(key, out);
            // The shortest text that reads back as the same float.
            auto r = std::to_chars(number, number + sizeof number, *f);
            out += '\t';
            out.append(number, r.ptr);
        } else {
            out += "string\t";
            Escape(key, out);
            out += '\t';
            Escape(std::get<std::string>(value), out);
        }
        out += '\n';
    }
    return out;
}

// Parses the file line by line. Good lines are kept even when others are bad: one torn or
// garbled line must not cost the player every other setting. Each bad line is described in
// badLines ("line <n>: <why>"). False only when the file is not a settings file at all
// (no header), in which case nothing is kept.
bool Parse(std::string_view text, std::map<std::string, Value, std::less<>> &values,
           std::vector<std::string> &badLines, std::string &error) {
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    bool sawHeader = false;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // Every line we write ends with a newline: a missing one means a cut-off file, whose
        // last line is kept only when it still reads as a whole value.
        bool cutOff = end == std::string_view::npos;
        std::string_view line = text.substr(pos, cutOff ? std::string_view::npos : end - pos);
        pos = cutOff ? text.size() : end + 1;
        ++lineNumber;
        auto bad = [&](const std::string &why) {
            badLines.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        if (!sawHeader) {
            if (line != kHeader) {
                error = "line " + std::to_string(lineNumber) + ": expected the header \"" +
                        std::string(kHeader) + "\"";
                return false;
            }
            sawHeader = true;
            continue;
        }
        std::size_t tab1 = line.find('\t');
        // A missing first tab carries over into tab2, so the one test below covers both cases.
        std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            bad(cutOff ? "the file ends inside a line"
                       : "expected \"<type><TAB><key><TAB><value>\"");
            continue;
        }
        std::string_view type = line.substr(0, tab1);
        // For int, tab, volume, tab, 7 the tabs are at 3 and 10. The key is the 10 - 3 - 1 = 6
        // characters from position 4, and the value starts at 11.
        std::optional<std::string> key = Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1));
        std::string_view raw = line.substr(tab2 + 1);
        if (!key) {
            bad("bad escape in the key");
            continue;
        }
        if (type == "int") {
            int v = 0;
            auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v);
            // The end pointer must reach the end of the field, or 12abc would be accepted as 12. A
            // number too large for int is reported through ec.
            if (r.ec != std::errc() || r.ptr != raw.data() + raw.size() || raw.empty()) {
                bad("expected an integer value for \"" + *key + "\"");
                continue;
            }
            // When a key appears twice the later line wins, even if its type differs.
            values[*key] = v;
        } else if (type == "float") {
            float v = 0;
            auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v);
            if (r.ec != std::errc() || r.ptr != raw.data() + raw.size() || raw.empty()) {
                bad("expected a float value for \"" + *key + "\"");
                continue;
            }
            values[*key] = v;
        } else if (type == "string") {
            std::optional<std::string> v = Unescape(raw);
            if (!v) {
                bad("bad escape in the text of \"" + *key + "\"");
                continue;
            }
            values[*key] = std::move(*v);
        } else {
            bad("unknown type \"" + std::string(type) + "\" (expected int, float or string)");
        }
    }
    // Reached without a header only for an empty text, since a wrong first line has already
    // returned above.
    if (!sawHeader) {
        error = "the file is empty (expected the header \"" + std::string(kHeader) + "\")";
        return false;
    }
    return true;
}

// Moves a corrupt file to the first free "settings.corrupt-<n>.txt"; false if it could not.
bool KeepAside(const std::string &path) {
    std::string folder = Paths::PersistentDataPath();
    for (int n = 1; n < 10000; ++n) {
        std::string aside = Paths::Join(folder, "settings.corrupt-" + std::to_string(n) + ".txt");
        // Tested first because a POSIX rename silently replaces an existing file, which would lose
        // an earlier kept copy.
        if (FileExists(aside) || DirectoryExists(aside)) {
            continue;
        }
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            Log::Warning("settings: the unreadable file was kept as " + aside);
            return true;
        }
        Log::Error("settings: cannot keep the unreadable file aside as " + aside + ": " +
                   std::strerror(errno));
        return false;
    }
    Log::Error("settings: too many kept-aside settings files in " + folder);
    return false;
}

// Writes a copy of a partly bad file to the first free "settings.corrupt-<n>.txt"; false if
// no copy could be made (then the original must not be overwritten).
bool CopyAside(const std::string &path, std::string_view text) {
    std::string folder = Paths::PersistentDataPath();
    for (int n = 1; n < 10000; ++n) {
        std::string aside = Paths::Join(folder, "settings.corrupt-" + std::to_string(n) + ".txt");
        if (FileExists(aside) || DirectoryExists(aside)) {
            continue;
        }
        // Written from the text already in memory; the original stays where it is until the next
        // save.
        FileStatus status = WriteFileAtomic(aside, text);
        if (status) {
            Log::Warning("settings: a copy of the file as it was is kept as " + aside);
            return true;
        }
        Log::Error("settings: cannot keep a copy of " + path + ": " + status.error);
        return false;
    }
    Log::Error("settings: too many kept-aside settings files in " + folder);
    return false;
}

// Replaces whatever is in memory, unsaved changes included. The state is reset before the first
// return, so a failure leaves an empty but loaded store and later reads do not try the disk again.
// A missing file is the normal first start and is not logged.
void LoadFromDisk(StoreState &s) {
    s.values.clear();
    s.dirty = false;
    s.protectFile = false;
    s.loaded = true;
    s.generation = Paths::PersistentDataGeneration();
    std::string path = SettingsStore::FilePath();
    if (!FileExists(path)) {
        if (DirectoryExists(path)) {
            Log::Error("settings: " + path + " is a folder; settings will not be saved");
            s.protectFile = true;
        }
        return;
    }
    std::string readError;
    std::optional<std::string> text = ReadFile(path, &readError);
    if (!text) {
        Log::Error("settings: cannot read " + readError + "; starting with no settings");
        // Once the file has been moved away the path is free and saving may create a new one. If
        // the move failed, saving is blocked.
        s.protectFile = !KeepAside(path);
        return;
    }
    std::map<std::string, Value, std::less<>> parsed;
    std::vector<std::string> badLines;
    std::string parseError;
    if (!Parse(*text, parsed, badLines, parseError)) {
        Log::Error("settings: " + path + " is corrupt (" + parseError +
                   "); starting with no settings");
        s.protectFile = !KeepAside(path);
        return;
    }
    if (!badLines.empty()) {
        for (const std::string &why : badLines) {
            Log::Warning("settings: " + path + ", " + why + "; that line is left out");
        }
        // The whole file as it was goes into the backup copy, bad lines included, and the
        // good values are kept; the next save writes only those.
        if (!CopyAside(path, *text)) {
            s.protectFile = true;
        }
        // Marks the store as changed so that a Flush or the exit save rewrites the file without
        // the bad lines. While they remain on disk, each load finds them again and makes another
        // copy.
        s.dirty = true;
    }
    s.values = std::move(parsed);
}

// Unsaved values are dropped when the folder has changed, because FilePath() already points to the
// new folder and saving would put them in the wrong place.
StoreState &Loaded() {
    StoreState &s = State();
    if (!s.loaded || s.generation != Paths::PersistentDataGeneration()) {
        if (s.loaded && s.dirty) {
            Log::Warning("settings: the data folder changed before unsaved settings were saved");
        }
        LoadFromDisk(s);
    }
    return s;
}

// After a failed write dirty stays set, so a later Flush tries again.
bool SaveState(StoreState &s) {
    std::string path = SettingsStore::FilePath();
    if (s.protectFile) {
        Log::Error("settings: not saving over " + path +
                   ", which could not be read or moved aside");
        return false;
    }
    FileStatus status = WriteFileAtomic(path, Serialize(s));
    if (!status) {
        Log::Error("settings: cannot save: " + status.error);
        return false;
    }
    s.dirty = false;
    return true;
}

// Calls SaveState directly, since Save() would go through State() to the object that is being
// destroyed.
StoreState::~StoreState() {
    // Only values that belong to the current data folder (the log and the paths outlive us).
    if (loaded && dirty && generation == Paths::PersistentDataGeneration()) {
        SaveState(*this);
    }
}

// The stored type must match exactly; nothing is converted. After SetInt stores 1, GetFloat on
// that key with default 0.5 returns 0.5.
template <class T> std::optional<T> Lookup(std::string_view key) {
    StoreState &s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        return std::nullopt;
    }
    if (const T *v = std::get_if<T>(&it->second)) {
        return *v;
    }
    return std::nullopt;
}

// A new value may change the type of an existing key. The store counts as changed even when the
// value is the same as before.
void Put(std::string_view key, Value value) {
    StoreState &s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        s.values.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    s.dirty = true;
}

} // namespace

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
    return Lookup<int>(key).value_or(defaultValue);
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) {
    return Lookup<float>(key).value_or(defaultValue);
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::optional<std::string> v = Lookup<std::string>(key);
    return v ? std::move(*v) : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Put(key, value);
}
void SettingsStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}
void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

// True for a value of any type, so a getter may still return its default for a key that exists.
bool SettingsStore::HasKey(std::string_view key) {
    StoreState &s = Loaded();
    return s.values.find(key) != s.values.end();
}

bool SettingsStore::HasInt(std::string_view key) {
    return Lookup<int>(key).has_value();
}

bool SettingsStore::HasFloat(std::string_view key) {
    return Lookup<float>(key).has_value();
}

// Deleting an absent key leaves dirty alone and so causes no needless write.
void SettingsStore::DeleteKey(std::string_view key) {
    StoreState &s = Loaded();
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        s.values.erase(it);
        s.dirty = true;
    }
}

// The file keeps its old contents until the next successful save, which writes the header alone. A
// block on saving stays in force.
void SettingsStore::DeleteAll() {
    StoreState &s = Loaded();
    s.values.clear();
    s.dirty = true;
}

// Writes even when nothing has changed, and loads the file first if that has not happened yet.
bool SettingsStore::Save() {
    return SaveState(Loaded());
}

// True also when there was nothing to write; in that case the disk is not touched.
bool SettingsStore::Flush() {
    return HasUnsavedChanges() ? Save() : true;
}

void SettingsStore::Load() {
    LoadFromDisk(State());
}

// Discards unsaved changes without a warning. The next access through Loaded() reads the file
// again.
void SettingsStore::Unload() {
    StoreState &s = State();
    s.values.clear();
    s.loaded = false;
    s.dirty = false;
    s.protectFile = false;
}

// Uses State() rather than Loaded(), so asking does not load the file.
bool SettingsStore::HasUnsavedChanges() {
    const StoreState &s = State();
    return s.loaded && s.dirty;
}

std::string SettingsStore::FilePath() {
    return Paths::Join(Paths::PersistentDataPath(), kFileName);
}

} // namespace Engine
