// The operating system's side of networking: whether a route exists, and starting the browser.
#pragma once

#include <string>

struct ifaddrs;

namespace Engine {

class PlatformNetwork final {
public:
    // Whether a network interface other than loopback is up and has an address. Sends nothing.
    static bool HasNetworkRoute();
    // The rule behind it, over a getifaddrs() list: some interface that is up and running, is
    // not loopback, and has an IPv4 address or an IPv6 one beyond link-local.
    static bool HasUsableInterface(const ifaddrs *list);
    // Starts the desktop's opener for an address already checked by the caller: an argv array
    // through posix_spawn, never a shell. False (with the reason in *error) if it did not start.
    static bool LaunchBrowser(const std::string &url, std::string *error);
};

} // namespace Engine
