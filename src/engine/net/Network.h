// Network reachability and opening addresses in the system browser.
#pragma once

#include "engine/net/NetworkReachability.h"

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Network final {
public:
    Network() = delete;

    // Whether a non-loopback interface is up with an address; looks, never sends. The
    // environment variable MB_NETWORK_REACHABILITY (none, carrier or lan) overrides the
    // answer, for test runs against a server on 127.0.0.1 on a machine without a network.
    static NetworkReachability internetReachability();
    // Tests may answer for the device; an empty function restores the default.
    using ReachabilitySource = std::function<NetworkReachability()>;
    static void SetReachabilitySource(ReachabilitySource source);

    // Opens an http or https address in the system browser. Anything else (another scheme,
    // no host, spaces or control characters that do not parse) is logged and refused.
    // Returns whether the browser was asked to open it.
    static bool OpenURL(std::string_view url);

    // Whether OpenURL would accept the address.
    static bool IsOpenableURL(std::string_view url);

    // The address as a log may show it: without its query or fragment (they can carry
    // tokens), at most 200 characters, control characters as '?'.
    static std::string ShownURL(std::string_view url);

    // What actually opens a checked address: by default the desktop's opener (never under
    // CI=true or SDL_VIDEODRIVER=dummy, where nothing may open a window). Tests and headless
    // runs may put their own here;
    // an empty function restores the default.
    using BrowserLauncher = std::function<bool(const std::string &url)>;
    static void SetBrowserLauncher(BrowserLauncher launcher);
};

} // namespace Engine
