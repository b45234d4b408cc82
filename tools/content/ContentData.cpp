/*
 * Reads a folder of JSON files and a caption list into one ContentData and checks that their
 * entries fit together. Load goes through weeks, songs, characters, dialogues and captions in that
 * order, because each check looks up what earlier steps stored. Small helpers fetch one typed
 * value each and throw with the file and key when a required one is missing or of the wrong type.
 * A failed check leaves Load by exception, so a caller never gets half-filled data. The two Find
 * methods serve both these checks and later users.
 */
#include "ContentData.h"

#include "formats/BoundedRead.h"

#include <map>
#include <optional>
#include <simdjson.h>
#include <sstream>
#include <stdexcept>

namespace Marrowbeat::Content {

namespace {

// Turns a failed read into an exception that carries the reader's own error text, so Load needs no
// check after each file.
std::string ReadText(const std::filesystem::path &path) {
    std::string error;
    std::optional<std::string> text = BoundedRead::Text(path.string(), &error);
    if (!text)
        throw std::runtime_error(error);
    // The text lies inside the optional, so without the move it would be copied on return.
    return std::move(*text);
}

// A missing key and a value of another type end in the same error, since simdjson hands a failed
// lookup on to get. The result is a copy because the view points into the parser's memory, which
// the next parse reuses.
std::string Str(simdjson::dom::object o, const char *key, const std::string &file) {
    std::string_view v;
    if (o[key].get(v) != simdjson::SUCCESS)
        throw std::runtime_error(file + ": expected a text at key \"" + key + "\"");
    return std::string(v);
}

// Takes whole numbers only: a bpm written as 120.0 is a floating-point value to simdjson and is
// refused. Num is the one that accepts both forms.
long long Int(simdjson::dom::object o, const char *key, const std::string &file) {
    int64_t v;
    if (o[key].get(v) != simdjson::SUCCESS)
        throw std::runtime_error(file + ": expected an integer at key \"" + key + "\"");
    return v;
}

// Whole numbers are converted, so a height of 1 and one of 1.0 read the same.
double Num(simdjson::dom::object o, const char *key, const std::string &file) {
    double v;
    if (o[key].get(v) != simdjson::SUCCESS)
        throw std::runtime_error(file + ": expected a number at key \"" + key + "\"");
    return v;
}

// Titles, scene and character names become folder names under the assets folder, so
// each must be one plain path piece.
void RequirePlainName(const std::string &name, const std::string &file, const char *what) {
    // The leading dot test covers "." and ".." and also hidden names. The colon matters on
    // Windows, where it can mark a drive. The zero byte needs its own search because find_first_of
    // stops reading its list of characters at the first zero.
    const bool bad = name.empty() || name[0] == '.' ||
                     name.find_first_of("/\\:") != std::string::npos ||
                     name.find('\0') != std::string::npos;
    if (bad)
        throw std::runtime_error(file + ": " + what + " \"" + name +
                                 "\" must be a plain name (no slashes, no leading dot)");
}

} // namespace

// Gives each channel as a fraction from its two hex digits: "#ff8000" becomes 255/255 = 1, 128/255
// = about 0.5, and 0. The length is tested first, so the three substr calls stay inside the text.
// The error names the colour but not the file it came from.
Rgb ContentData::ParseColour(const std::string &hex) {
    if (hex.size() != 7 || hex[0] != '#')
        throw std::runtime_error("colour \"" + hex + "\" is not #rrggbb");
    auto part = [&](int i) {
        return std::stoi(hex.substr(static_cast<size_t>(i), 2), nullptr, 16) / 255.0;
    };
    return {part(1), part(3), part(5)};
}

ContentData ContentData::Load(const std::filesystem::path &folder) {
    ContentData data;
    // One parser serves all the JSON files. Each parse makes the elements of the one before
    // invalid, so whatever must outlast its block is copied into strings and numbers first.
    simdjson::dom::parser parser;

    const std::string weeksFile = (folder / "weeks.json").string();
    {
        // simdjson reads a little past the end of its input, and padded_string provides that room.
        simdjson::padded_string text(ReadText(weeksFile));
        simdjson::dom::array arr;
        // Broken JSON and valid JSON that is not an array both land here, as get passes a parse
        // error on.
        if (parser.parse(text).get(arr) != simdjson::SUCCESS)
            throw std::runtime_error(weeksFile + ": expected an array of weeks");
        for (simdjson::dom::element e : arr) {
            simdjson::dom::object o;
            if (e.get(o) != simdjson::SUCCESS)
                throw std::runtime_error(weeksFile + ": every week must be an object");
            WeekInfo w;
            w.index = static_cast<int>(Int(o, "index", weeksFile));
            w.scene = Str(o, "scene", weeksFile);
            w.name = Str(o, "name", weeksFile);
            w.opponent = Str(o, "opponent", weeksFile);
            w.script = Str(o, "script", weeksFile);
            simdjson::dom::array songs;
            if (o["songs"].get(songs) != simdjson::SUCCESS)
                throw std::runtime_error(weeksFile + ": week " + w.scene +
                                         " needs a \"songs\" array");
            for (simdjson::dom::element s : songs) {
                std::string_view t;
                if (s.get(t) != simdjson::SUCCESS)
                    throw std::runtime_error(weeksFile + ": song titles must be texts");
                w.songs.emplace_back(t);
            }
            // These names become path pieces later, so they are checked before the week is stored.
            // The same is done for songs, characters and portraits.
            RequirePlainName(w.scene, weeksFile, "stage scene");
            RequirePlainName(w.opponent, weeksFile, "opponent");
            for (const auto &title : w.songs)
                RequirePlainName(title, weeksFile, "song title");
            data.weeks.push_back(std::move(w));
        }
    }

    const std::string songsFile = (folder / "songs.json").string();
    // Holds the songs by title only until the weeks are joined with them below. The order in
    // songs.json therefore has no effect on the result.
    std::map<std::string, SongInfo> byTitle;
    {
        simdjson::padded_string text(ReadText(songsFile));
        simdjson::dom::array arr;
        if (parser.parse(text).get(arr) != simdjson::SUCCESS)
            throw std::runtime_error(songsFile + ": expected an array of songs");
        for (simdjson::dom::element e : arr) {
            simdjson::dom::object o;
            if (e.get(o) != simdjson::SUCCESS)
                throw std::runtime_error(songsFile + ": every song must be an object");
            SongInfo s;
            s.title = Str(o, "title", songsFile);
            s.bpm = static_cast<int>(Int(o, "bpm", songsFile));
            s.key = static_cast<int>(Int(o, "key", songsFile));
            // Required here, unlike the "minor" of a dialogue theme further down.
            bool minor = false;
            if (o["minor"].get(minor) != simdjson::SUCCESS)
                throw std::runtime_error(songsFile + ": song " + s.title + " needs \"minor\"");
            s.minor = minor;
            simdjson::dom::array prog;
            if (o["progression"].get(prog) != simdjson::SUCCESS)
                throw std::runtime_error(songsFile + ": song " + s.title +
                                         " needs \"progression\"");
            for (simdjson::dom::element d : prog) {
                int64_t v;
                // v is only compared once get has succeeded, as it holds no value before that.
                // Degree 0 and degree 8 are both refused.
                if (d.get(v) != simdjson::SUCCESS || v < 1 || v > 7)
                    throw std::runtime_error(songsFile + ": song " + s.title +
                                             ": degrees are 1..7");
                s.progression.push_back(static_cast<int>(v));
            }
            s.groove = static_cast<int>(Int(o, "groove", songsFile));
            s.sections = static_cast<int>(Int(o, "sections", songsFile));
            // Read as a signed number and then converted, so a negative seed wraps to a large
            // unsigned one, and changing the type on either side would change the seed.
            s.seed = static_cast<unsigned long long>(Int(o, "seed", songsFile));
            s.opponent = Str(o, "opponent", songsFile);
            s.density = Num(o, "density", songsFile);
            simdjson::dom::array changes;
            // Optional: without an array at this key the song simply keeps no tempo changes. Once
            // the array is there, each entry must be an object with whole numbers for "section"
            // and "bpm".
            if (o["tempoChanges"].get(changes) == simdjson::SUCCESS) {
                for (simdjson::dom::element c : changes) {
                    simdjson::dom::object co;
                    if (c.get(co) != simdjson::SUCCESS)
                        throw std::runtime_error(songsFile + ": tempo changes are objects");
                    s.tempoChanges.push_back({static_cast<int>(Int(co, "section", songsFile)),
                                              static_cast<int>(Int(co, "bpm", songsFile))});
                }
            }
            // A song needs a tempo above 0, at least 4 sections and at least one chord degree; 3
            // sections are refused.
            if (s.bpm <= 0 || s.sections < 4 || s.progression.empty())
                throw std::runtime_error(songsFile + ": song " + s.title +
                                         " has a bad tempo or length");
            RequirePlainName(s.title, songsFile, "song title");
            RequirePlainName(s.opponent, songsFile, "opponent");
            // If a title occurs twice in the file, the later entry replaces the earlier one
            // without an error.
            byTitle[s.title] = s;
        }
    }
    // Builds the final song list in week order, then in the order of titles within the week. A
    // title without an entry stops the load, while an entry that no week names is left out.
    for (const auto &w : data.weeks) {
        for (size_t i = 0; i < w.songs.size(); ++i) {
            auto it = byTitle.find(w.songs[i]);
            if (it == byTitle.end())
                throw std::runtime_error(songsFile + ": no entry for the song \"" + w.songs[i] +
                                         "\" of week " + std::to_string(w.index));
            // A copy, because two weeks may name the same title and each needs its own week and
            // position. The third title of a week gets indexInWeek 2.
            SongInfo s = it->second;
            s.week = w.index;
            s.indexInWeek = static_cast<int>(i);
            data.songs.push_back(s);
        }
    }

    const std::string charsFile = (folder / "characters.json").string();
    {
        simdjson::padded_string text(ReadText(charsFile));
        simdjson::dom::array arr;
        if (parser.parse(text).get(arr) != simdjson::SUCCESS)
            throw std::runtime_error(charsFile + ": expected an array of characters");
        for (simdjson::dom::element e : arr) {
            simdjson::dom::object o;
            if (e.get(o) != simdjson::SUCCESS)
                throw std::runtime_error(charsFile + ": every character must be an object");
            CharacterInfo c;
            c.name = Str(o, "name", charsFile);
            c.kind = Str(o, "kind", charsFile);
            c.bone = ParseColour(Str(o, "bone", charsFile));
            c.outfit = ParseColour(Str(o, "outfit", charsFile));
            c.accent = ParseColour(Str(o, "accent", charsFile));
            c.eyes = ParseColour(Str(o, "eyes", charsFile));
            c.hat = Str(o, "hat", charsFile);
            c.height = Num(o, "height", charsFile);
            c.width = Num(o, "width", charsFile);
            c.prop = Str(o, "prop", charsFile);
            RequirePlainName(c.name, charsFile, "character name");
            // Names are not checked for duplicates: both entries would be kept, and FindCharacter
            // would return the first.
            data.characters.push_back(c);
        }
    }

    // Every singer a week or a song names must be drawn.
    for (const char *needed : {"bf", "gf", "dad"})
        if (!data.FindCharacter(needed))
            throw std::runtime_error(charsFile + ": the character \"" + std::string(needed) +
                                     "\" is required");
    // Must come after the characters are read. A week and its songs name their opponents
    // separately, so both are checked; songs outside the weeks are not, as they never reached
    // data.songs.
    for (const auto &w : data.weeks)
        if (!data.FindCharacter(w.opponent))
            throw std::runtime_error(weeksFile + ": week " + std::to_string(w.index) +
                                     " names the opponent \"" + w.opponent + "\", which " +
                                     charsFile + " does not have");
    for (const auto &song : data.songs)
        if (!data.FindCharacter(song.opponent))
            throw std::runtime_error(songsFile + ": song " + song.title + " names the opponent \"" +
                                     song.opponent + "\", which " + charsFile + " does not have");

    const std::string dialoguesFile = (folder / "dialogues.json").string();
    {
        simdjson::padded_string text(ReadText(dialoguesFile));
        simdjson::dom::array arr;
        if (parser.parse(text).get(arr) != simdjson::SUCCESS)
            throw std::runtime_error(dialoguesFile + ": expected an array of dialogues");
        for (simdjson::dom::element e : arr) {
            simdjson::dom::object o;
            if (e.get(o) != simdjson::SUCCESS)
                throw std::runtime_error(dialoguesFile + ": every dialogue must be an object");
            DialogueInfo d;
            d.song = Str(o, "song", dialoguesFile);
            // Looks in the joined list, so a dialogue for a song that is in songs.json but in no
            // week is refused as well.
            if (!data.FindSong(d.song))
                throw std::runtime_error(dialoguesFile + ": no song \"" + d.song + "\"");
            simdjson::dom::object theme;
            if (o["theme"].get(theme) != simdjson::SUCCESS)
                throw std::runtime_error(dialoguesFile + ": " + d.song + " needs a \"theme\"");
            d.themeBpm = static_cast<int>(Int(theme, "bpm", dialoguesFile));
            d.themeRoot = static_cast<int>(Int(theme, "root", dialoguesFile));
            // Optional: when the key is missing or not a boolean, the value d started with stays.
            bool minor = false;
            if (theme["minor"].get(minor) == simdjson::SUCCESS)
                d.themeMinor = minor;
            d.themeSeed = static_cast<unsigned long long>(Int(theme, "seed", dialoguesFile));
            simdjson::dom::array portraits, lines;
            if (o["portraits"].get(portraits) != simdjson::SUCCESS ||
                o["lines"].get(lines) != simdjson::SUCCESS)
                throw std::runtime_error(dialoguesFile + ": " + d.song +
                                         " needs \"portraits\" and \"lines\" arrays");
            for (simdjson::dom::element pe : portraits) {
                simdjson::dom::object po;
                if (pe.get(po) != simdjson::SUCCESS)
                    throw std::runtime_error(dialoguesFile + ": a portrait must be an object");
                PortraitInfo p;
                p.name = Str(po, "name", dialoguesFile);
                p.character = Str(po, "character", dialoguesFile);
                RequirePlainName(p.name, dialoguesFile, "portrait name");
                // A portrait is tied to a known character, which is why characters.json has to be
                // read before the dialogues.
                if (!data.FindCharacter(p.character))
                    throw std::runtime_error(dialoguesFile + ": portrait " + p.name +
                                             " names the unknown character \"" + p.character +
                                             "\"");
                // Mouth and sweat may be left out. A value of the wrong type is treated like a
                // missing one, so a typing slip here gives the starting value and no error.
                double mouth = 0;
                if (po["mouth"].get(mouth) == simdjson::SUCCESS)
                    p.mouth = mouth;
                bool sweat = false;
                if (po["sweat"].get(sweat) == simdjson::SUCCESS)
                    p.sweat = sweat;
                d.portraits.push_back(p);
            }
            for (simdjson::dom::element le : lines) {
                simdjson::dom::object lo;
                if (le.get(lo) != simdjson::SUCCESS)
                    throw std::runtime_error(dialoguesFile + ": a line must be an object");
                DialogueLine line;
                line.character = Str(lo, "character", dialoguesFile);
                // The key is spelled "sentece" in the data too; changing it here alone would make
                // each dialogue line fail to load.
                line.sentece = Str(lo, "sentece", dialoguesFile);
                // Shared by both optional keys. It is copied only after a successful get, so the
                // value read for isRight cannot slip into altAnim.
                bool flag = false;
                if (lo["isRight"].get(flag) == simdjson::SUCCESS)
                    line.isRight = flag;
                if (lo["altAnim"].get(flag) == simdjson::SUCCESS)
                    line.altAnim = flag;
                d.lines.push_back(line);
            }
            data.dialogues.push_back(d);
        }
    }

    std::istringstream captions(ReadText(folder / "captions.txt"));
    for (std::string line; std::getline(captions, line);) {
        // getline cuts at the line feed only, so a file with Windows line ends leaves a carriage
        // return on each line. It goes first, so that a blank line counts as empty in the next
        // test.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // Only the presence of a dash is checked. The caption is stored whole, with its dash, and
        // is not split here.
        if (line.find('-') == std::string::npos)
            throw std::runtime_error((folder / "captions.txt").string() + ": caption \"" + line +
                                     "\" needs two parts split by \"-\"");
        data.captions.push_back(line);
    }
    return data;
}

// Returns the first song with exactly this title, or null. The pointer leads into the songs
// vector, so it holds only while this object lives and the vector is not changed. For a title used
// in two weeks it gives the entry of the week listed first.
const SongInfo *ContentData::FindSong(const std::string &title) const {
    for (const auto &s : songs)
        if (s.title == title)
            return &s;
    return nullptr;
}

// Same search and same pointer lifetime as FindSong. Load uses it only as a yes or no test, so
// null is a normal answer here and the caller decides whether it is an error.
const CharacterInfo *ContentData::FindCharacter(const std::string &name) const {
    for (const auto &c : characters)
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace Marrowbeat::Content
