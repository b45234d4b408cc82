// The library (assembly) name that our MS-NRBF writers record for the game's own classes.
// Readers accept any name; only the writers use this one setting.
#pragma once

#include <string>

namespace Marrowbeat {

class NrbfLibraryName final {
public:
    static constexpr const char *kDefault = "Marrowbeat";

    static const std::string &Get();
    // An empty name brings back the default.
    static void Set(std::string name);
};

} // namespace Marrowbeat
