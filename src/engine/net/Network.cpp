/*
 * Answers whether a network is there and hands web addresses to a browser, with replaceable
 * functions for both. OpenURL passes the address through Checked, logs a shortened form and gives
 * the full normalized form to the custom launcher or, without one, to DefaultLaunch. IsOpenableURL
 * runs the same check, so the two agree. One mutex guards both replaceable functions.
 */
#include "engine/net/Network.h"

#include "engine/log/Log.h"
#include "engine/platform/CurlTransfer.h"
#include "engine/platform/PlatformNetwork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Engine {

namespace {

constexpr std::size_t kMaxUrlLength = 8192;

std::mutex launcherMutex;
Network::BrowserLauncher customLauncher;
Network::ReachabilitySource customReachability;

// Exact and case-sensitive: CI=1 does not count as CI=true.
bool EnvIs(const char *name, const char *value) {
    const char *set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

bool DefaultLaunch(const std::string &url) {
    // Under CI, and with the dummy video driver of tests and headless runs, no window opens.
    if (EnvIs("CI", "true") || EnvIs("SDL_VIDEODRIVER", "dummy")) {
        Log::Info("OpenURL: no browser in this run");
        return false;
    }
    std::string error;
    if (!PlatformNetwork::LaunchBrowser(url, &error)) {
        Log::Error("OpenURL: " + error);
        return false;
    }
    return true;
}

// The checked, normalized form of the address, or empty if it must not be opened.
std::string Checked(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) {
        return {};
    }
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        // A space (0x20) is refused too, so it must arrive percent-escaped.
        if (u <= 0x20 || u == 0x7f) {
            return {};
        }
    }
    std::string normalized;
    if (!CurlTransfer::IsWebAddress(std::string(url), &normalized)) {
        return {};
    }
    return normalized;
}

} // namespace

NetworkReachability Network::internetReachability() {
    {
        std::lock_guard lock(launcherMutex);
        if (customReachability) {
            // Runs with the mutex held, so the source must not call back into the setters or
            // OpenURL.
            return customReachability();
        }
    }
    // A value other than these three is ignored and the platform is asked.
    if (const char *forced = std::getenv("MB_NETWORK_REACHABILITY")) {
        if (std::strcmp(forced, "none") == 0) {
            return NetworkReachability::NotReachable;
        }
        if (std::strcmp(forced, "carrier") == 0) {
            return NetworkReachability::ReachableViaCarrierDataNetwork;
        }
        if (std::strcmp(forced, "lan") == 0) {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    }
    // The platform only tells route or no route, so the carrier answer can come only from the
    // source or the variable.
    return PlatformNetwork::HasNetworkRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                              : NetworkReachability::NotReachable;
}

void Network::SetReachabilitySource(ReachabilitySource source) {
    std::lock_guard lock(launcherMutex);
    customReachability = std::move(source);
}

bool Network::IsOpenableURL(std::string_view url) {
    return !Checked(url).empty();
}

std::string Network::ShownURL(std::string_view url) {
    // Without '?' or '#' the search gives npos, the largest size_t, so min picks 200 and substr
    // stops at the end of a shorter address.
    std::string shown(url.substr(0, std::min<std::size_t>(url.find_first_of("?#"), 200)));
    for (char &c : shown) {
        auto u = static_cast<unsigned char>(c);
        c = (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return shown;
}

bool Network::OpenURL(std::string_view url) {
    std::string checked = Checked(url);
    if (checked.empty()) {
        Log::Warning("OpenURL refused \"" + ShownURL(url) +
                     "\": only http and https addresses open");
        return false;
    }
    BrowserLauncher launcher;
    {
        std::lock_guard lock(launcherMutex);
        // Copied so that the launcher runs without the lock and may itself call
        // SetBrowserLauncher.
        launcher = customLauncher;
    }
    Log::Info("OpenURL: " + ShownURL(checked));
    return launcher ? launcher(checked) : DefaultLaunch(checked);
}

void Network::SetBrowserLauncher(BrowserLauncher launcher) {
    std::lock_guard lock(launcherMutex);
    customLauncher = std::move(launcher);
}

} // namespace Engine
