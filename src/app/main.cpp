// marrowbeat: parses the command line, registers the scenes and runs the frame loop.
#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Marrowbeat {
void RegisterScenes();
// May replace startScene; when it returns false, error holds the message main prints.
bool ApplyGameplayStartOptions(std::string &startScene, std::string &error);
} // namespace Marrowbeat

namespace {

// The second argument says whether the option takes a value.
void AddEngineOptions() {
    using Engine::CommandLine;
    CommandLine::AddOption("--help", false, "show this list and exit (also -h)");
    CommandLine::AddOption("--version", false, "print the version and exit");
    CommandLine::AddOption("--headless", false,
                           "no window and no audio device; frames of 1/60 s on a manual clock");
    CommandLine::AddOption("--frames", true, "N: run N frames (1 or more), then exit 0");
    CommandLine::AddOption("--data-dir", true, "DIR: the persistent data folder");
    CommandLine::AddOption("--assets", true, "DIR: the built-in content folder");
    CommandLine::AddOption("--scene", true, "INDEX|NAME: start in this scene instead of 0");
    CommandLine::AddOption("--until-scene", true, "INDEX: exit 0 once this scene has loaded");
    CommandLine::AddOption("--script", true, "FILE: timed input events (see the README)");
    CommandLine::AddOption("--renderer", true,
                           "auto|gpu|software: what draws the window (default: the setting "
                           "\"renderer\", auto: the GPU unless its OpenGL draws in software)");
    CommandLine::AddOption("--screenshot-at", true,
                           "SECONDS:FILE: write the frame at that clock time to a PNG "
                           "(repeatable)");
}

// Accepts a whole decimal number from -1000000000 to 1000000000 and leaves out untouched
// otherwise. "12x" is refused because strtol stops at the x.
bool ParseInt(const std::string &text, int &out) {
    // Needed because strtol reads nothing from an empty text and leaves end on its terminator,
    // which would pass below as 0.
    if (text.empty()) {
        return false;
    }
    char *end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The limits keep the cast to int exact, and they also catch overflow, where strtol returns
    // the largest or smallest long.
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// A variable that is set but empty counts as not set.
bool EnvSet(const char *name) {
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Returns the exit status 2, so main can report and leave in one statement.
int Fail(const std::string &message) {
    std::fprintf(stderr, "marrowbeat: %s\n(see marrowbeat --help)\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    using Engine::CommandLine;
    // Options have to be known before Parse sees the arguments; those added by RegisterScenes come
    // in time too.
    AddEngineOptions();
    // Scene owners register their scenes (and any options of their own) here.
    Marrowbeat::RegisterScenes();

    // -h is the usual short form of --help; other arguments are options or refused.
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(std::string(argv[i]) == "-h" ? "--help" : argv[i]);
    }
    std::string error;
    if (!CommandLine::Parse(args, error)) {
        return Fail(error);
    }
    if (!CommandLine::positional().empty()) {
        return Fail("unexpected argument \"" + CommandLine::positional().front() +
                    "\" (options start with --)");
    }
    // Answered before the option values are checked, so --help together with a bad --frames still
    // prints the list and exits 0. Errors from Parse and stray arguments come first.
    if (CommandLine::Has("--help")) {
        std::printf("usage: marrowbeat [options]\n%s\nThe README (share/doc/marrowbeat/README.md "
                    "where the game is installed)\ntells how to play and what every option "
                    "does.\n",
                    CommandLine::Usage().c_str());
        return 0;
    }
    if (CommandLine::Has("--version")) {
        std::printf("marrowbeat %s\n", MB_VERSION);
        return 0;
    }

    // Filled in step by step below; a refused option returns before Run, so no frame loop starts
    // with half a configuration.
    Engine::AppConfig config;
    config.headless = CommandLine::Has("--headless");
    const char *ci = std::getenv("CI");
    // Only the exact text "true" counts; CI=1 leaves the window on.
    if (!config.headless && ci != nullptr && std::string(ci) == "true") {
        // Continuous integration machines have no display to open a window on.
        Engine::Log::Info("CI=true: running headless");
        config.headless = true;
    }
    // ParseInt would accept 0 or a negative number, hence the extra test. Without the option
    // config.frames keeps its default.
    if (CommandLine::Has("--frames") &&
        (!ParseInt(CommandLine::Value("--frames"), config.frames) || config.frames < 1)) {
        return Fail("--frames needs a whole number of 1 or more, got \"" +
                    CommandLine::Value("--frames") + "\"");
    }
    // Without a display SDL would fall back to a window nobody sees; say so instead.
    if (!config.headless && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") &&
        !EnvSet("SDL_VIDEODRIVER")) {
        return Fail("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is "
                    "set); use --headless to run without one");
    }
    // Takes a number only, while --scene is passed on as text and may be a name.
    if (CommandLine::Has("--until-scene") &&
        !ParseInt(CommandLine::Value("--until-scene"), config.untilScene)) {
        return Fail("--until-scene needs a build index, got \"" +
                    CommandLine::Value("--until-scene") + "\"");
    }
    config.dataDir = CommandLine::Value("--data-dir");
    config.assetsDir = CommandLine::Value("--assets");
    config.startScene = CommandLine::Value("--scene");
    config.scriptPath = CommandLine::Value("--script");
    config.renderer = CommandLine::Value("--renderer");
    // Parsed only to refuse a bad value early; the config carries the text itself.
    Engine::Platform::RendererChoice renderer{};
    if (CommandLine::Has("--renderer") &&
        !Engine::Platform::ParseRendererChoice(config.renderer, renderer)) {
        return Fail("--renderer needs auto, gpu or software, got \"" + config.renderer + "\"");
    }
    // --play TITLE / --story WEEK start a song directly (scene 1).
    if (!Marrowbeat::ApplyGameplayStartOptions(config.startScene, error)) {
        return Fail(error);
    }
    for (const std::string &shot : CommandLine::Values("--screenshot-at")) {
        // The first colon separates the two parts, so the file name may hold more:
        // "1.5:out/a:b.png" gives 1.5 and "out/a:b.png".
        size_t colon = shot.find(':');
        char *end = nullptr;
        // Without a colon strtod is not run and end stays null; the test below looks at colon
        // first, so that null is not used.
        double seconds = colon == std::string::npos ? -1.0 : std::strtod(shot.c_str(), &end);
        // The number must end exactly at the colon: "2s:a.png" stops at the s and is refused. "3:"
        // is refused because no file name follows.
        if (colon == std::string::npos || end != shot.c_str() + colon || seconds < 0 ||
            colon + 1 >= shot.size()) {
            return Fail("--screenshot-at needs SECONDS:FILE, got \"" + shot + "\"");
        }
        config.screenshots.emplace_back(seconds, shot.substr(colon + 1));
    }
    // What Run returns becomes the exit status of the process.
    return Engine::Application::Run(config);
}
