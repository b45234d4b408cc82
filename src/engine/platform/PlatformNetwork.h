// The operating system's side of networking: whether a route exists, and starting the browser.
#pragma once

#include <string>

namespace Engine {

class PlatformNetwork final {
public:
    // Whether a network interface other than loopback is up and has an address. Sends nothing.
    static bool HasNetworkRoute();
    // Starts the desktop's opener for an address already checked by the caller: an argv array
    // through posix_spawn, never a shell. False (with the reason in *error) if it did not start.
    static bool LaunchBrowser(const std::string &url, std::string *error);
};

} // namespace Engine
