// Registered options and the values parsed from the command line.
#include "engine/app/CommandLine.h"

#include <algorithm>
#include <map>

namespace Engine {

namespace {

struct Option {
    bool hasValue = false;
    std::string help;
    // Registration rank. The map iterates by name, so Usage sorts on this to list options as they
    // were added.
    int order = 0;
};

struct State {
    std::map<std::string, Option> options;
    // A key is present once its option was parsed. An option without a value stores one empty
    // string per occurrence, which is what lets Has see it.
    std::map<std::string, std::vector<std::string>> values;
    std::vector<std::string> positional;
    int nextOrder = 0;
};

// The state is built on the first call, so options can be registered from static initialisers in
// other source files whatever their order.
State &S() {
    static State state;
    return state;
}

} // namespace

void CommandLine::AddOption(std::string name, bool hasValue, std::string help) {
    State &s = S();
    auto it = s.options.find(name);
    if (it != s.options.end()) {
        // A repeated name takes the new settings but keeps its old place in Usage.
        it->second.hasValue = hasValue;
        it->second.help = std::move(help);
        return;
    }
    s.options.emplace(std::move(name), Option{hasValue, std::move(help), s.nextOrder++});
}

bool CommandLine::Parse(int argc, const char *const *argv, std::string &error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return Parse(args, error);
}

bool CommandLine::Parse(const std::vector<std::string> &args, std::string &error) {
    State &s = S();
    // Values from an earlier Parse are dropped. When this one fails, those read before the bad
    // argument stay stored.
    ClearValues();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Anything shorter than three characters or without two leading dashes is positional, so
        // "-x" and a bare "--" both land here.
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            s.positional.push_back(a);
            continue;
        }
        std::string name = a;
        std::string value;
        bool inlineValue = false;
        // The split is at the first '=' only: "--size=a=b" gives the name "--size" and the value
        // "a=b".
        size_t eq = a.find('=');
        if (eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        auto it = s.options.find(name);
        if (it == s.options.end()) {
            error = "unknown option " + name;
            return false;
        }
        if (it->second.hasValue) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    error = "option " + name + " needs a value";
                    return false;
                }
                // The next argument is consumed as it stands, even when it starts with dashes, and
                // the loop does not look at it again.
                value = args[++i];
            }
            s.values[name].push_back(value);
        } else {
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            s.values[name].emplace_back();
        }
    }
    return true;
}

bool CommandLine::Has(const std::string &name) {
    return S().values.count(name) != 0;
}

std::string CommandLine::Value(const std::string &name, const std::string &fallback) {
    auto it = S().values.find(name);
    if (it == S().values.end() || it->second.empty()) {
        return fallback;
    }
    return it->second.back();
}

std::vector<std::string> CommandLine::Values(const std::string &name) {
    auto it = S().values.find(name);
    return it == S().values.end() ? std::vector<std::string>{} : it->second;
}

const std::vector<std::string> &CommandLine::positional() {
    return S().positional;
}

std::string CommandLine::Usage() {
    std::vector<std::pair<int, std::string>> lines;
    for (const auto &[name, opt] : S().options) {
        std::string line = "  " + name + (opt.hasValue ? " VALUE" : "");
        // Help text starts at column 26: "  --bot VALUE" has 13 characters and gets 13 spaces.
        // Longer names just get two spaces.
        if (line.size() < 26) {
            line.resize(26, ' ');
        } else {
            line += "  ";
        }
        lines.emplace_back(opt.order, line + opt.help + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (auto &l : lines) {
        out += l.second;
    }
    return out;
}

void CommandLine::ClearValues() {
    S().values.clear();
    S().positional.clear();
}

} // namespace Engine
