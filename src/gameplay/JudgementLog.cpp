/*
 * Turns judgement results into text lines and writes them to one stream shared by the whole
 * program, where a null pointer means logging is off. Hit and Miss join their fields from the same
 * small helpers and pass the line to Write, which drops it when no file is open.
 */
#include "gameplay/JudgementLog.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace Marrowbeat {

namespace {
std::unique_ptr<std::ofstream> &Stream() {
    static std::unique_ptr<std::ofstream> stream;
    return stream;
}

std::string Describe(const JudgedNote &note) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "side=%d lane=%d hold=%d", note.side(), note.lane,
                  note.susNote ? 1 : 0);
    return buf;
}

// Seven significant digits at most, with no trailing zeros: 1200.0 is written as 1200.
std::string Ms(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}
} // namespace

bool JudgementLog::Open(const std::string &path) {
    auto s = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    // A failed open also drops the earlier stream, so later lines go nowhere instead of into the
    // old file.
    if (!*s) {
        Stream().reset();
        return false;
    }
    Stream() = std::move(s);
    return true;
}

void JudgementLog::Close() {
    Stream().reset();
}

bool JudgementLog::isOpen() {
    return Stream() != nullptr;
}

void JudgementLog::Write(std::string_view line) {
    auto &s = Stream();
    if (!s) {
        return;
    }
    *s << line << '\n';
    s->flush();
}

const char *JudgementLog::RatingName(Rating rating) {
    switch (rating) {
    case Rating::Sick:
        return "Sick";
    case Rating::Good:
        return "Good";
    case Rating::Bad:
        return "Bad";
    case Rating::Shit:
        return "Shit";
    }
    return "?";
}

std::string JudgementLog::PressField(const PressTime *press, const char *word) {
    // Empty for no press, so callers can append the field unconditionally.
    if (press == nullptr) {
        return "";
    }
    const std::int64_t ns = press->engineNs;
    // Splits whole milliseconds from the microseconds left over: 4501250000 ns gives 4501 and 250,
    // and anything below a microsecond is cut.
    const std::int64_t wholeMs = ns >= 0 ? ns / 1'000'000 : -((-ns + 999'999) / 1'000'000);
    const std::int64_t micros = (ns - wholeMs * 1'000'000) / 1000;
    std::string out = " ";
    out += word;
    out += '=';
    out += std::to_string(wholeMs);
    if (micros != 0) {
        char frac[24];
        std::snprintf(frac, sizeof frac, ".%03lld", static_cast<long long>(micros));
        std::string f(frac);
        // Stops before the point, as micros is not zero here: .250 becomes .25.
        while (f.back() == '0') {
            f.pop_back();
        }
        out += f;
    }
    return out;
}

void JudgementLog::Hit(const JudgedNote &note, std::int64_t elapsedMs, std::optional<Rating> rating,
                       const std::string &tally, const PressTime *press, bool release) {
    // Checked before the line is built, to spare the string work when logging is off.
    if (!isOpen()) {
        return;
    }
    // The optional fields and the tally bring their own leading space, so one left out leaves no
    // gap.
    Write("hit " + Describe(note) + " strum=" + Ms(note.strumTime) +
          " at=" + std::to_string(elapsedMs) + PressField(press, release ? "release" : "press") +
          (rating ? std::string(" rating=") + RatingName(*rating) : std::string()) + tally);
}

void JudgementLog::Miss(const JudgedNote &note, std::int64_t elapsedMs, const std::string &tally,
                        const PressTime *press) {
    if (!isOpen()) {
        return;
    }
    Write("miss " + Describe(note) + " placeholder=" + (note.placeholder ? "1" : "0") + " strum=" +
          Ms(note.strumTime) + " at=" + std::to_string(elapsedMs) + PressField(press) + tally);
}

} // namespace Marrowbeat
