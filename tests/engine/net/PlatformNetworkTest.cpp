#include "engine/platform/PlatformNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <deque>
#include <string>
#include <vector>

using Engine::PlatformNetwork;

namespace {

// Builds a getifaddrs()-shaped list without asking the machine.
class InterfaceList final {
public:
    void AddV4(unsigned flags, const char *address = "192.168.1.20") {
        sockaddr_in &a = v4.emplace_back();
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &a.sin_addr);
        Add(flags, reinterpret_cast<sockaddr *>(&a));
    }
    void AddV6(unsigned flags, const char *address) {
        sockaddr_in6 &a = v6.emplace_back();
        a.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address, &a.sin6_addr);
        Add(flags, reinterpret_cast<sockaddr *>(&a));
    }
    void AddNoAddress(unsigned flags) { Add(flags, nullptr); }
    const ifaddrs *head() {
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
            entries[i].ifa_next = &entries[i + 1];
        }
        return entries.empty() ? nullptr : &entries.front();
    }

private:
    void Add(unsigned flags, sockaddr *address) {
        ifaddrs &e = entries.emplace_back();
        e.ifa_name = const_cast<char *>("if");
        e.ifa_flags = flags;
        e.ifa_addr = address;
    }
    // Deques keep the addresses in place as entries are added.
    std::deque<ifaddrs> entries;
    std::deque<sockaddr_in> v4;
    std::deque<sockaddr_in6> v6;
};

constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

} // namespace

TEST(PlatformNetworkTest, OnlyALiveOutwardInterfaceCountsAsARoute) {
    struct Case {
        const char *label;
        void (*build)(InterfaceList &);
        bool reachable;
    };
    const Case cases[] = {
        {"no interfaces", [](InterfaceList &) {}, false},
        {"loopback only", [](InterfaceList &l) { l.AddV4(kUp | IFF_LOOPBACK, "127.0.0.1"); },
         false},
        {"wired, up", [](InterfaceList &l) { l.AddV4(kUp); }, true},
        {"wired, down", [](InterfaceList &l) { l.AddV4(IFF_RUNNING); }, false},
        {"up, cable out", [](InterfaceList &l) { l.AddV4(IFF_UP); }, false},
        {"no address", [](InterfaceList &l) { l.AddNoAddress(kUp); }, false},
        {"link-local IPv6 only", [](InterfaceList &l) { l.AddV6(kUp, "fe80::1"); }, false},
        {"global IPv6", [](InterfaceList &l) { l.AddV6(kUp, "2001:db8::5"); }, true},
        {"loopback then wifi",
         [](InterfaceList &l) {
             l.AddV4(kUp | IFF_LOOPBACK, "127.0.0.1");
             l.AddV6(kUp, "fe80::2");
             l.AddV4(kUp, "10.0.0.7");
         },
         true},
    };
    for (const Case &c : cases) {
        InterfaceList list;
        c.build(list);
        EXPECT_EQ(PlatformNetwork::HasUsableInterface(list.head()), c.reachable) << c.label;
    }
}
