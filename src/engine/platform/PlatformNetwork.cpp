/*
 * Answers whether the machine seems to be connected by walking the system's list of interfaces,
 * and starts the desktop's browser opener as a child process. HasNetworkRoute fetches and frees
 * the list, while HasUsableInterface only reads it and so can be given any list. No state is
 * shared between calls.
 */
#include "engine/platform/PlatformNetwork.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

extern char **environ;

namespace Engine {

namespace {

bool IsUsableAddress(const sockaddr *address) {
    // An interface can be listed without an address.
    if (address == nullptr) {
        return false;
    }
    if (address->sa_family == AF_INET) {
        return true;
    }
    if (address->sa_family == AF_INET6) {
        // A link-local address alone does not reach beyond the cable.
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

} // namespace

bool PlatformNetwork::HasNetworkRoute() {
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool found = HasUsableInterface(list);
    ::freeifaddrs(list);
    return found;
}

bool PlatformNetwork::HasUsableInterface(const ifaddrs *list) {
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        unsigned flags = entry->ifa_flags;
        // Up means switched on and running means the link works, so an unplugged cable fails the
        // second test.
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        if (IsUsableAddress(entry->ifa_addr)) {
            return true;
        }
    }
    return false;
}

bool PlatformNetwork::LaunchBrowser(const std::string &url, std::string *error) {
#if defined(__ANDROID__)
    (void)url;
    if (error != nullptr) {
        *error = "opening the browser is not available on this platform yet";
    }
    return false;
#else
    // Held in a string because argv wants writable characters.
    std::string program = "xdg-open";
    char *argv[] = {program.data(), const_cast<char *>(url.c_str()), nullptr};
    pid_t child = 0;
    // The error comes back as the return value, not in errno. Zero means only that the opener
    // started, not that a page opened.
    int rc = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (error != nullptr) {
            *error = "cannot start xdg-open: " + std::string(std::strerror(rc));
        }
        return false;
    }
    // Reap the opener when it ends so that it does not linger as a zombie.
    std::thread([child] {
        // The wait is repeated when a signal interrupts it. It runs on its own thread so that the
        // caller is not held up.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

} // namespace Engine
