// mbtool: command-line checks and conversions for chart and mod makers.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Marrowbeat {

class MbTool final {
public:
    // Exit codes: 0 done, 1 the input is bad or cannot be written, 2 wrong usage.
    static constexpr int kOk = 0;
    static constexpr int kBadInput = 1;
    static constexpr int kUsage = 2;

    // FILE arguments may be any readable path (pipes included) or "-" for `in`.
    static int Run(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
                   std::ostream &err);
    static int Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
    static void Usage(std::ostream &out);

private:
    static int ReplayCheck(const std::string &file, const std::string &chartFile, std::istream &in,
                           std::ostream &out, std::ostream &err);
    static int ChartCheck(const std::string &file, std::istream &in, std::ostream &out);
    static int ChartRoundtrip(const std::string &inFile, std::istream &in,
                              const std::string &outFile);
    static int NrbfDump(const std::string &file, std::istream &in, std::ostream &out);
    static int StatsRead(const std::string &file, std::istream &in, std::ostream &out);
    static int StatsWrite(const std::string &file, const std::vector<std::string> &numbers,
                          std::ostream &out);
    static int CharacterRead(const std::string &file, std::istream &in, std::ostream &out);
    static int CharacterWrite(const std::string &file, const std::string &outFile, std::istream &in,
                              std::ostream &out);
};

} // namespace Marrowbeat
