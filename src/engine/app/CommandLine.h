// The program's command-line options: registered by engine and game code, then parsed.
#pragma once

#include <string>
#include <vector>

namespace Engine {

// Options are "--name value" (or "--name=value") when they take a value, "--name" when
// they do not; one given several times keeps every value. Register options before
// Parse (scene registration is a good place), read them any time after.
class CommandLine final {
public:
    CommandLine() = delete;

    // name includes the leading dashes: "--bot". Registering a name again is harmless.
    static void AddOption(std::string name, bool hasValue, std::string help);
    // False, with a message in error, on an unknown option or a missing value.
    static bool Parse(int argc, const char *const *argv, std::string &error);
    static bool Parse(const std::vector<std::string> &args, std::string &error);

    static bool Has(const std::string &name);
    // The last value given, or fallback.
    static std::string Value(const std::string &name, const std::string &fallback = "");
    static std::vector<std::string> Values(const std::string &name);
    // Arguments that are not options, in order.
    static const std::vector<std::string> &positional();
    // One line per option, for --help.
    static std::string Usage();
    // Forgets what was parsed (keeps the registered options).
    static void ClearValues();
};

} // namespace Engine
