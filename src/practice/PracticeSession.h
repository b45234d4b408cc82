// Practice: one song from a chosen section, a range of sections looped, at another speed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

class ZibSong;

// What the player chose for a practice run. Sections are counted from 1 as the player sees
// them (section 1 is the chart's first); the rate is in hundredths (75 plays at 0.75).
struct PracticeChoice {
    int rateHundredths = 100;
    int fromSection = 1;
    // 0: no loop, the song plays on to its end; otherwise the last section of the loop
    // (fromSection … loopToSection is played over and over).
    int loopToSection = 0;
};

// Where each section of a chart starts: sixteen steps (four beats) at the tempo in force,
// which a section that changes the tempo sets from its own start on.
struct SectionTimes {
    std::vector<double> startMs; // one per section
    std::vector<float> bpm;      // the tempo in force in each section
    double endMs = 0.0;          // where the section after the last would start
    static SectionTimes Of(const ZibSong &song);
};

class PracticeSession final {
public:
    PracticeSession() = delete;

    static constexpr int kMinRate = 50;
    static constexpr int kMaxRate = 150;
    static constexpr int kRateStep = 5;

    // "0.75" (or "0.5", "1", "1.25"): a rate of 0.50 … 1.50 in steps of 0.05; false with a
    // message naming the flag otherwise.
    static bool ParseRate(const std::string &text, int &hundredths, std::string &error);
    // A whole number of 1 or more.
    static bool ParseSection(const std::string &flag, const std::string &text, int &out,
                             std::string &error);
    // The choice itself, before any chart is known (the loop's order, the rate's range).
    static bool CheckChoice(const PracticeChoice &choice, std::string &error);
    // The choice against a chart's sections; false with the reason.
    static bool CheckAgainst(const PracticeChoice &choice, const SectionTimes &times,
                             std::string &error);

    // The next songs are practice runs with this choice (until End, or the menu).
    static void Begin(const PracticeChoice &choice);
    static void End();
    static bool active();
    static const PracticeChoice &choice();
    static double rate();
    // Started with --practice: a choice that does not fit the chart ends the program (exit 2).
    static void SetFromCommandLine(bool on);
    static bool fromCommandLine();

    // "PRACTICE 0.75x" (and the sections) for the gameplay screen.
    static std::string MarkText();
    static std::string RateText(int hundredths);
};

} // namespace Marrowbeat
