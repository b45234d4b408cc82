/*
 * Turns the practice flags into a PracticeSession. Register has to run before the command line is
 * parsed and Apply after it. Apply first checks which flags appear together, then parses their
 * values into a local choice, and begins the session only when every check has passed.
 */
#include "practice/PracticeOptions.h"

#include "engine/app/CommandLine.h"
#include "practice/PracticeSession.h"

namespace Marrowbeat {

void PracticeOptions::Register() {
    using Engine::CommandLine;
    // The second argument tells whether the option takes a value: --practice stands alone, the
    // other three need one.
    CommandLine::AddOption("--practice", false,
                           "with --play: practise the song (no game over, nothing stored)");
    CommandLine::AddOption("--rate", true,
                           "R: with --practice, play at 0.50-1.50 (steps of 0.05), pitch kept");
    CommandLine::AddOption("--from-section", true,
                           "N: with --practice, start at section N (1 is the first)");
    CommandLine::AddOption("--loop-to-section", true,
                           "N: with --practice, loop from --from-section to section N");
}

bool PracticeOptions::Apply(std::string &error) {
    using Engine::CommandLine;
    const bool practice = CommandLine::Has("--practice");
    // Runs before the early return for no --practice; otherwise a stray --rate would be ignored
    // without a word.
    for (const char *flag : {"--rate", "--from-section", "--loop-to-section"}) {
        if (CommandLine::Has(flag) && !practice) {
            error = std::string(flag) + " needs --practice";
            return false;
        }
    }
    if (!practice) {
        return true;
    }
    if (!CommandLine::Has("--play")) {
        error = "--practice needs --play TITLE";
        return false;
    }
    if (CommandLine::Has("--replay") || CommandLine::Has("--story")) {
        error = "--practice plays one song: it cannot be used with --replay or --story";
        return false;
    }
    // A flag that is not given leaves its field at the default of PracticeChoice.
    PracticeChoice choice;
    if (CommandLine::Has("--rate") &&
        !PracticeSession::ParseRate(CommandLine::Value("--rate"), choice.rateHundredths, error)) {
        return false;
    }
    if (CommandLine::Has("--from-section") &&
        !PracticeSession::ParseSection("--from-section", CommandLine::Value("--from-section"),
                                       choice.fromSection, error)) {
        return false;
    }
    if (CommandLine::Has("--loop-to-section") &&
        !PracticeSession::ParseSection("--loop-to-section", CommandLine::Value("--loop-to-section"),
                                       choice.loopToSection, error)) {
        return false;
    }
    // The values were parsed one by one; this checks them together, without needing the chart.
    if (!PracticeSession::CheckChoice(choice, error)) {
        error = "--loop-to-section: " + error;
        return false;
    }
    // Reached only with a complete choice, so a refused command line starts no session.
    PracticeSession::Begin(choice);
    PracticeSession::SetFromCommandLine(true);
    return true;
}

} // namespace Marrowbeat
