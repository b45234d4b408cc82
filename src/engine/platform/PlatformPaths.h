// Where the platform keeps per-user data and where the running program lives.
#pragma once

#include <string>

namespace Engine {

class PlatformPaths final {
public:
    // The platform's per-user data folder for the game (on Linux $XDG_DATA_HOME/marrowbeat or
    // ~/.local/share/marrowbeat), without a trailing "/". Not created here.
    static std::string DefaultDataFolder();
    // The folder of the running executable, without a trailing "/"; empty if unknown.
    static std::string ExecutableFolder();
};

} // namespace Engine
