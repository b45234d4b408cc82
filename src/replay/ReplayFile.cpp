/*
 * Writes a replay as lines of plain text and reads it back, refusing what does not fit the format
 * with a message that names the line. The layout is a version line, header keys in a fixed order,
 * the events and a closing "end"; Write and Parse both spell that order out, so a change to one
 * needs the other. Parse draws its lines from Lines and tries NextEvent first for events, falling
 * back to Next and a split into words for what that declines. ChartHash and IsPlainName stand
 * apart: one makes the chart's fingerprint, the other tests song names.
 */
#include "replay/ReplayFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace Marrowbeat {

namespace {

constexpr std::string_view kMagic = "marrowbeat-replay";
// A song of ten minutes pressed at 50 keys a second in both banks stays far below this.
constexpr std::int64_t kMaxEvents = 10'000'000;

// The whole text must be the number: std::from_chars takes no leading space or plus sign and
// reports a value too large for T instead of wrapping, and the end check refuses "12x". In that
// last case out has already been written, so it counts only when this returns true.
template <typename T> bool ParseNumber(std::string_view text, T &out) {
    if (text.empty()) {
        return false;
    }
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// An optional '-' and 1 to 18 digits, moving p past them: a number that surely fits. Anything
// else (more digits, leading zeros beyond that) is left to std::from_chars.
bool QuickNumber(const char *&p, const char *end, std::int64_t &out) {
    // Works on a copy, so p stays where it was when this returns false.
    const char *q = p;
    const bool negative = q != end && *q == '-';
    q += negative ? 1 : 0;
    const char *const digits = q;
    std::int64_t v = 0;
    // Eighteen nines stay below the largest 64-bit value, about 9.2e18, so v cannot overflow. A
    // nineteenth digit stops the loop and is caught by the test below.
    while (q != end && *q >= '0' && *q <= '9' && q - digits < 18) {
        v = v * 10 + (*q - '0');
        ++q;
    }
    if (q == digits || (q != end && *q >= '0' && *q <= '9')) {
        return false;
    }
    out = negative ? -v : v;
    p = q;
    return true;
}

// Reads the file line by line, counting lines for messages.
class Lines {
public:
    // Holds a view, not a copy: the text has to outlive this object and the lines it hands out.
    explicit Lines(std::string_view text) : text_(text) {}

    bool Next(std::string_view &line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        const std::size_t nl = text_.find('\n', pos_);
        if (nl == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
        } else {
            line = text_.substr(pos_, nl - pos_);
            pos_ = nl + 1;
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number_;
        return true;
    }
    int number() const { return number_; }

    // The next line when it is a well-formed event with a lane up to maxLane: read in one
    // pass, without splitting it into words. False leaves the line to Next (which says
    // what is wrong with it).
    bool NextEvent(ReplayEvent &e, int maxLane) {
        const char *p = text_.data() + pos_;
        const char *const end = text_.data() + text_.size();
        // The shortest event, "d 0 0 0 0 0", is 11 characters, 12 with its newline. The length
        // test also comes first so that p[0] and p[1] can be read.
        if (end - p < 12 || (p[0] != 'd' && p[0] != 'u') || p[1] != ' ') {
            return false;
        }
        const bool down = p[0] == 'd';
        p += 2;
        std::int64_t v[5];
        for (int k = 0; k < 5; ++k) {
            if (!QuickNumber(p, end, v[k])) {
                return false;
            }
            if (k < 4) {
                if (p == end || *p != ' ') {
                    return false;
                }
                ++p;
            }
        }
        if (p != end && *p == '\r') {
            ++p;
        }
        if (p != end && *p != '\n') {
            return false;
        }
        // The lane is tested as a 64-bit value, before the cast to int could cut it down.
        if (v[0] < 0 || v[0] > maxLane || v[4] > v[3]) {
            return false;
        }
        // Nothing of this object or of e changes before this point, so after a false return Next
        // reads this same line, with the same number.
        e.lane = static_cast<int>(v[0]);
        e.down = down;
        e.noteMs = v[1];
        e.sinceZeroNs = v[2];
        e.frameMs = v[3];
        e.prevFrameMs = v[4];
        pos_ = p == end ? text_.size() : static_cast<std::size_t>(p + 1 - text_.data());
        ++number_;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

std::string At(int line, const std::string &why) {
    return "line " + std::to_string(line) + ": " + why;
}

} // namespace

std::string ReplayFile::ChartHash(std::string_view bytes) {
    // 64-bit FNV-1a: xor in a byte, then multiply, with the unsigned overflow wrapping as the hash
    // requires.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // give another hash.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char buf[32];
    // The prefix has 8 characters and the padded hex 16, which makes the 24 that Parse asks for.
    std::snprintf(buf, sizeof buf, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool ReplayFile::IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // A separator would make the name more than one path component, and a newline would break
        // the line format. The cast keeps bytes of 0x80 and above, as in UTF-8 names, out of the
        // control range; spaces pass too, as a header value runs to the end of its line.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

std::string ReplayFile::Write(const ReplayData &r) {
    std::string out;
    out.reserve(256 + r.events.size() * 24);
    out += std::string(kMagic) + " " + std::to_string(ReplayData::kVersion) + "\n";
    out += "song " + r.song + "\n";
    out += "difficulty " + r.difficulty + "\n";
    out += "chart " + r.chartHash + "\n";
    out += "audioOffset " + std::to_string(r.audioOffset) + "\n";
    out += "visualOffset " + std::to_string(r.visualOffset) + "\n";
    out += "ghostTapping " + std::string(r.ghostTapping ? "1" : "0") + "\n";
    out += "scrollSpeed " + std::to_string(r.scrollSpeedTenths) + "\n";
    out += "downscroll " + std::string(r.downscroll ? "1" : "0") + "\n";
    out += "playAsEnemy " + std::string(r.playAsEnemy ? "1" : "0") + "\n";
    out += "result " + r.result + "\n";
    out += "score " + std::to_string(r.score) + "\n";
    out += "sickHits " + std::to_string(r.sickHits) + "\n";
    out += "judged " + std::to_string(r.judged) + "\n";
    out += "lastFrame " + std::to_string(r.lastFrameMs) + "\n";
    out += "events " + std::to_string(r.events.size()) + "\n";
    for (const ReplayEvent &e : r.events) {
        out += e.down ? "d " : "u ";
        out += std::to_string(e.lane);
        out += ' ';
        out += std::to_string(e.noteMs);
        out += ' ';
        out += std::to_string(e.sinceZeroNs);
        out += ' ';
        out += std::to_string(e.frameMs);
        out += ' ';
        out += std::to_string(e.prevFrameMs);
        out += '\n';
    }
    // Lets Parse tell a whole file from one cut off after its last event.
    out += "end\n";
    return out;
}

bool ReplayFile::Parse(std::string_view text, ReplayData &out, std::string &error) {
    // Values are stored as they are read, so after a failure out may hold a part of the replay;
    // use it only when this returns true.
    out = ReplayData{};
    Lines lines(text);
    std::string_view line;
    const auto cut = [&]() {
        error = At(lines.number() + 1, "the replay is cut short (truncated)");
        return false;
    };
    if (!lines.Next(line)) {
        return cut();
    }
    // The space is part of the comparison, so a longer first word that merely begins the same is
    // refused.
    if (line.substr(0, kMagic.size() + 1) != std::string(kMagic) + " ") {
        error = At(1, "not a replay (it must start with \"" + std::string(kMagic) + " " +
                          std::to_string(ReplayData::kVersion) + "\")");
        return false;
    }
    int version = 0;
    if (!ParseNumber(line.substr(kMagic.size() + 1), version) || version < 1 ||
        version > ReplayData::kVersion) {
        error = At(1, "replay version \"" + std::string(line.substr(kMagic.size() + 1)) +
                          "\" is not one this game reads (1, 2 or 3)");
        return false;
    }
    // Version 1 knew only the keys' lanes, version 2 no changes while paused.
    const int maxLane = version == 1   ? ReplayEvent::kTouchLane - 1
                        : version == 2 ? ReplayEvent::kTouchLane + 3
                                       : ReplayEvent::kPausedLane + 11;
    // The header keys, in their order (version 1 has no counters).
    const char *const keys[] = {"song",         "difficulty",   "chart",       "audioOffset",
                                "visualOffset", "ghostTapping", "scrollSpeed", "downscroll",
                                "playAsEnemy",  "result",       "score",       "sickHits",
                                "judged",       "lastFrame",    "events"};
    std::int64_t count = 0;
    // Keys are matched strictly in turn, so one that is missing, repeated or out of place fails as
    // not the expected key.
    for (const char *key : keys) {
        const std::string_view k(key);
        // A version 1 file does not have these lines; the counters then keep what ReplayData
        // starts them with.
        if (version == 1 && (k == "score" || k == "sickHits" || k == "judged")) {
            continue;
        }
        if (!lines.Next(line)) {
            return cut();
        }
        // The size test comes first, so that line[k.size()] exists. An empty value gets through
        // here and is refused by the key's own test.
        if (line.size() < k.size() + 1 || line.substr(0, k.size()) != k || line[k.size()] != ' ') {
            error = At(lines.number(), "expected \"" + std::string(k) + " ...\", got \"" +
                                           std::string(line.substr(0, 60)) + "\"");
            return false;
        }
        const std::string_view value = line.substr(k.size() + 1);
        const auto bad = [&](const std::string &what) {
            error = At(lines.number(), std::string(k) + " " + what + ", got \"" +
                                           std::string(value.substr(0, 60)) + "\"");
            return false;
        };
        const auto flag = [&](bool &dst) {
            if (value != "0" && value != "1") {
                return bad("must be 0 or 1");
            }
            dst = value == "1";
            return true;
        };
        const auto number = [&](int &dst, int lo, int hi) {
            if (!ParseNumber(value, dst) || dst < lo || dst > hi) {
                return bad("must be a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi));
            }
            return true;
        };
        bool ok = true;
        if (k == "song") {
            if (!IsPlainName(value)) {
                return bad("must be a plain song name");
            }
            out.song = std::string(value);
        } else if (k == "difficulty") {
            if (value != "easy" && value != "normal" && value != "hard") {
                return bad("must be easy, normal or hard");
            }
            out.difficulty = std::string(value);
        } else if (k == "chart") {
            if (value.size() != 24 || value.substr(0, 8) != "fnv1a64:") {
                return bad("must be fnv1a64: and 16 hex digits");
            }
            out.chartHash = std::string(value);
        } else if (k == "audioOffset") {
            ok = number(out.audioOffset, -300, 300);
        } else if (k == "visualOffset") {
            ok = number(out.visualOffset, -300, 300);
        } else if (k == "ghostTapping") {
            ok = flag(out.ghostTapping);
        } else if (k == "scrollSpeed") {
            ok = number(out.scrollSpeedTenths, 0, 40);
        } else if (k == "downscroll") {
            ok = flag(out.downscroll);
        } else if (k == "playAsEnemy") {
            ok = flag(out.playAsEnemy);
        } else if (k == "result") {
            if (value != "finished" && value != "failed") {
                return bad("must be finished or failed");
            }
            out.result = std::string(value);
        } else if (k == "score") {
            ok = number(out.score, INT32_MIN, INT32_MAX);
        } else if (k == "sickHits") {
            ok = number(out.sickHits, 0, INT32_MAX);
        } else if (k == "judged") {
            ok = number(out.judged, 0, INT32_MAX);
        } else if (k == "lastFrame") {
            if (!ParseNumber(value, out.lastFrameMs)) {
                return bad("must be a whole number of ms");
            }
        } else if (k == "events") {
            if (!ParseNumber(value, count) || count < 0 || count > kMaxEvents) {
                return bad("must be a count from 0 to " + std::to_string(kMaxEvents));
            }
        }
        if (!ok) {
            return false;
        }
    }
    // An event line has at least 12 bytes: a count beyond that is a file cut short, and
    // is not given the memory it asks for.
    out.events.reserve(static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(text.size() / 12) + 1)));
    // The lowest value lets the first event have any time. Later ones may share a time but not go
    // back: 500, 500, 510 passes, 500, 499 does not.
    std::int64_t lastMs = INT64_MIN;
    for (std::int64_t i = 0; i < count; ++i) {
        ReplayEvent e;
        // False does not yet mean a bad line: it may be "end", the end of the text, or a number of
        // more than 18 digits, which the longer way below can still accept.
        if (lines.NextEvent(e, maxLane)) {
            if (e.noteMs < lastMs) {
                error = At(lines.number(), "events must come in time order");
                return false;
            }
            lastMs = e.noteMs;
            out.events.push_back(e);
            continue;
        }
        if (!lines.Next(line)) {
            return cut();
        }
        if (line == "end") {
            error = At(lines.number(), "the replay ends after " + std::to_string(i) + " of its " +
                                           std::to_string(count) + " events (truncated)");
            return false;
        }
        // "d LANE NOTE_MS SINCE_ZERO_NS FRAME_MS PREV_FRAME_MS"
        std::string_view rest = line;
        // At most six words are taken; anything left over in rest means too many. Two spaces in a
        // row give an empty word, which ParseNumber refuses.
        std::string_view parts[6];
        int n = 0;
        while (!rest.empty() && n < 6) {
            const std::size_t sp = rest.find(' ');
            parts[n++] = rest.substr(0, sp);
            rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
        }
        // These are the lane and frame rules of NextEvent again, so a limit changed here has to
        // change there, or the two ways would accept different files.
        if (n != 6 || !rest.empty() || (parts[0] != "d" && parts[0] != "u") ||
            !ParseNumber(parts[1], e.lane) || e.lane < 0 || e.lane > maxLane ||
            !ParseNumber(parts[2], e.noteMs) || !ParseNumber(parts[3], e.sinceZeroNs) ||
            !ParseNumber(parts[4], e.frameMs) || !ParseNumber(parts[5], e.prevFrameMs) ||
            e.prevFrameMs > e.frameMs) {
            error = At(lines.number(), "expected an event \"d|u LANE(0-" + std::to_string(maxLane) +
                                           ") NOTE_MS NS FRAME_MS PREV_MS\", got \"" +
                                           std::string(line.substr(0, 60)) + "\"");
            return false;
        }
        if (e.noteMs < lastMs) {
            error = At(lines.number(), "events must come in time order");
            return false;
        }
        lastMs = e.noteMs;
        e.down = parts[0] == "d";
        out.events.push_back(e);
    }
    // The count must match exactly: one event more than declared is reported below as a missing
    // "end".
    if (!lines.Next(line)) {
        return cut();
    }
    if (line != "end") {
        error = At(lines.number(), "expected \"end\" after the " + std::to_string(count) +
                                       " events, got \"" + std::string(line.substr(0, 60)) + "\"");
        return false;
    }
    while (lines.Next(line)) {
        // Empty lines after "end" are tolerated, such as extra newlines at the end of the file.
        if (!line.empty()) {
            error = At(lines.number(), "text after \"end\"");
            return false;
        }
    }
    return true;
}

} // namespace Marrowbeat
