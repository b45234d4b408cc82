/*
 * Keeps the one practice choice the whole program shares, and holds the rules a choice must meet.
 * ParseRate and ParseSection turn text into numbers, CheckChoice tests a finished choice by
 * itself, and CheckAgainst adds the chart's section count from SectionTimes::Of. Begin switches
 * practice on and End switches it off; rate() follows that switch, while choice() and MarkText()
 * give the last choice either way.
 */
#include "practice/PracticeSession.h"

#include "chart/ZibSong.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Marrowbeat {

namespace {
struct State {
    bool active = false;
    bool fromCommandLine = false;
    PracticeChoice choice;
    // Negative until Begin has added its menu listener. End leaves the value alone, so that a
    // second Begin does not add another.
    int menuListener = -1;
};
State &S() {
    static State s;
    return s;
}
} // namespace

SectionTimes SectionTimes::Of(const ZibSong &song) {
    SectionTimes t;
    auto bpm = static_cast<float>(song.Bpm());
    double at = 0.0;
    for (const ZibSong::ZibSection &section : song.Sections) {
        // A change already sets the length of its own section. One without a tempo above 0 is
        // ignored and the tempo before it stays, so it cannot bring a zero into the division
        // below.
        if (section.ChangeBpm().value_or(false) && section.NewBpm().has_value() &&
            *section.NewBpm() > 0) {
            bpm = static_cast<float>(*section.NewBpm());
        }
        t.startMs.push_back(at);
        t.bpm.push_back(bpm);
        // Four beats: 2000 ms at 120, 1600 ms at 150.
        at += 4.0 * 60000.0 / static_cast<double>(bpm);
    }
    t.endMs = at;
    return t;
}

namespace {
// Only digits (and one decimal point where allowed): no signs, spaces or exponents.
bool Plain(const std::string &text, bool point) {
    if (text.empty() || text.front() == '.' || text.back() == '.') {
        return false;
    }
    int points = 0;
    for (const char c : text) {
        // A second point falls through to the digit test and fails, so "1.2.5" is refused. Forms
        // strtod would take, such as "1e0" or "nan", fail there too.
        if (c == '.' && point && ++points == 1) {
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}
} // namespace

bool PracticeSession::ParseRate(const std::string &text, int &hundredths, std::string &error) {
    char *end = nullptr;
    const bool plain = Plain(text, true);
    const double v = plain ? std::strtod(text.c_str(), &end) : -1.0;
    const bool number = plain && end != nullptr && *end == '\0';
    // Rounds because a product such as 1.15 * 100 can land just below the whole number, where a
    // plain cast would give 114. The tolerance below still refuses "0.751", which is 0.1 away from
    // 75, and the step test refuses "0.72".
    const long h = number ? std::lround(v * 100.0) : -1;
    if (!number || std::abs(v * 100.0 - static_cast<double>(h)) > 1e-6 || h < kMinRate ||
        h > kMaxRate || h % kRateStep != 0) {
        error = "--rate needs a rate from 0.50 to 1.50 in steps of 0.05, got \"" + text + "\"";
        return false;
    }
    hundredths = static_cast<int>(h);
    return true;
}

bool PracticeSession::ParseSection(const std::string &flag, const std::string &text, int &out,
                                   std::string &error) {
    char *end = nullptr;
    const bool plain = Plain(text, false) && text.size() <= 6;
    const long v = plain ? std::strtol(text.c_str(), &end, 10) : 0;
    // The order matters: end is still null when the text is not plain, so it may be read only
    // after that test. The limit of six digits keeps strtol within range.
    if (!plain || *end != '\0' || v < 1 || v > 100000) {
        error = flag + " needs a section number of 1 or more, got \"" + text + "\"";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool PracticeSession::CheckChoice(const PracticeChoice &c, std::string &error) {
    if (c.rateHundredths < kMinRate || c.rateHundredths > kMaxRate ||
        c.rateHundredths % kRateStep != 0) {
        error = "the rate must be 0.50 to 1.50 in steps of 0.05";
        return false;
    }
    if (c.fromSection < 1) {
        error = "the first section is section 1";
        return false;
    }
    // Equal sections are allowed and loop that one section.
    if (c.loopToSection != 0 && c.loopToSection < c.fromSection) {
        error = "the loop ends at section " + std::to_string(c.loopToSection) +
                ", before it starts (section " + std::to_string(c.fromSection) + ")";
        return false;
    }
    return true;
}

bool PracticeSession::CheckAgainst(const PracticeChoice &c, const SectionTimes &times,
                                   std::string &error) {
    // After CheckChoice fromSection is at least 1, so a chart with no sections is refused below.
    // ChartRead indexes the section times on the strength of this.
    if (!CheckChoice(c, error)) {
        return false;
    }
    const auto count = static_cast<int>(times.startMs.size());
    if (c.fromSection > count) {
        error = "the song has " + std::to_string(count) + " sections; there is no section " +
                std::to_string(c.fromSection);
        return false;
    }
    if (c.loopToSection > count) {
        error = "the song has " + std::to_string(count) +
                " sections; the loop cannot end at section " + std::to_string(c.loopToSection);
        return false;
    }
    return true;
}

void PracticeSession::Begin(const PracticeChoice &choice) {
    State &s = S();
    s.active = true;
    s.choice = choice;
    if (s.menuListener < 0) {
        // Practice is chosen per song: back in the menu, the next song is a normal one.
        s.menuListener = Engine::SceneManager::AddSceneLoaded([](Engine::Scene &scene) {
            if (scene.buildIndex == 0) {
                End();
            }
        });
    }
}

void PracticeSession::End() {
    S().active = false;
    S().fromCommandLine = false;
}

bool PracticeSession::active() {
    return S().active;
}

const PracticeChoice &PracticeSession::choice() {
    return S().choice;
}

double PracticeSession::rate() {
    return S().active ? static_cast<double>(S().choice.rateHundredths) / 100.0 : 1.0;
}

void PracticeSession::SetFromCommandLine(bool on) {
    S().fromCommandLine = on;
}

bool PracticeSession::fromCommandLine() {
    return S().fromCommandLine;
}

std::string PracticeSession::RateText(int hundredths) {
    char buf[16];
    // Whole-number arithmetic with a padded remainder: 105 gives "1.05x", not "1.5x".
    std::snprintf(buf, sizeof buf, "%d.%02dx", hundredths / 100, hundredths % 100);
    return buf;
}

std::string PracticeSession::MarkText() {
    const PracticeChoice &c = S().choice;
    std::string text =
        "PRACTICE " + RateText(c.rateHundredths) + "\nsection " + std::to_string(c.fromSection);
    // From 3 to 5 reads "section 3-5 looped", from 3 to 3 "section 3 looped", and without a loop
    // just "section 3".
    if (c.loopToSection != 0) {
        // Appended piece by piece: GCC 12's -Wrestrict misreads "-" + std::string.
        if (c.loopToSection != c.fromSection) {
            text += '-';
            text += std::to_string(c.loopToSection);
        }
        text += " looped";
    }
    return text;
}

} // namespace Marrowbeat
