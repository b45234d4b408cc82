/*
 * Checks which addresses may be opened in the browser and what the log shows of them. A launcher
 * set by the test takes the place of the real browser and records what it is given, so a test can
 * tell an opened address from a refused one. Opened addresses go to the launcher in full, while
 * the log leaves out the query. The launcher is shared by the whole program, so tests that set one
 * clear it again.
 */
#include "engine/net/Network.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::Log;
using Engine::LogLevel;
using Engine::Network;

namespace {

struct UrlCase {
    std::string url;
    std::string launched; // what the launcher gets; empty when the address is refused
};

class OpenUrlTest : public ::testing::TestWithParam<UrlCase> {
protected:
    void SetUp() override {
        // The launcher keeps a pointer to this fixture, so TearDown has to clear it before the
        // fixture is gone. Returning true reports that the browser started.
        Network::SetBrowserLauncher([this](const std::string &url) {
            launched.push_back(url);
            return true;
        });
    }
    void TearDown() override { Network::SetBrowserLauncher({}); }
    std::vector<std::string> launched;
};

// Refused rows cover other schemes, an address without a host, text without a scheme, a leading
// dash, and a space or line break inside the address.
const UrlCase kUrls[] = {
    {"https://marrowbeat.example/news", "https://marrowbeat.example/news"},
    {"http://example.org/a?b=c#d", "http://example.org/a?b=c#d"},
    {"HTTPS://Example.org/", "https://Example.org/"},
    // Read as the host "nohost", as browsers do.
    {"https:///nohost", "https://nohost/"},
    // Harmless: the address is one argument and never meets a shell.
    {"https://example.org/`reboot`;$(id)", "https://example.org/`reboot`;$(id)"},
    {"file:///etc/passwd", ""},
    {"javascript:alert(1)", ""},
    {"ftp://example.org/", ""},
    {"mailto:someone@example.org", ""},
    {"http://", ""},
    {"example.org", ""},
    {"--help", ""},
    {"-http://example.org", ""},
    {"http://example.org/a b", ""},
    {"http://example.org/\n--new-window", ""},
    {"", ""},
};

} // namespace

// The question and the action must agree on each row. Comparing with a list of one entry also
// proves that the launcher ran exactly once, while a refused address must not run it and must
// leave a warning.
TEST_P(OpenUrlTest, OnlyWebAddressesReachTheLauncher) {
    const UrlCase &c = GetParam();
    bool opens = !c.launched.empty();
    Log::Capture capture;
    EXPECT_EQ(Network::IsOpenableURL(c.url), opens) << c.url;
    EXPECT_EQ(Network::OpenURL(c.url), opens) << c.url;
    if (opens) {
        EXPECT_EQ(launched, std::vector<std::string>{c.launched});
    } else {
        EXPECT_TRUE(launched.empty()) << c.url;
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "OpenURL refused")) << c.url;
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, OpenUrlTest, ::testing::ValuesIn(kUrls));

TEST(NetworkTest, OpenedAddressIsLoggedWithoutItsQuery) {
    std::vector<std::string> launched;
    Network::SetBrowserLauncher([&](const std::string &url) {
        launched.push_back(url);
        return true;
    });
    Log::Capture capture;
    EXPECT_TRUE(Network::OpenURL("https://example.org/ad?token=s3cret"));
    // The launcher refers to the local vector, so it is cleared before the vector goes out of
    // scope.
    Network::SetBrowserLauncher({});
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], "https://example.org/ad?token=s3cret");
    EXPECT_TRUE(capture.Contains("https://example.org/ad"));
    EXPECT_FALSE(capture.Contains("s3cret"));
}

TEST(NetworkTest, ShownAddressesKeepNoQueryAndNothingUnprintable) {
    // The query and the fragment are cut off, the line break and the 0x7f byte each become a
    // question mark, and 300 characters are shortened to 200.
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.org/ad?token=s3cret", "https://example.org/ad"},
        {"https://example.org/page#section", "https://example.org/page"},
        {"https://example.org/a\nb\x7f", "https://example.org/a?b?"},
        {"", ""},
        {std::string(300, 'x'), std::string(200, 'x')},
    };
    for (const auto &[url, shown] : cases) {
        EXPECT_EQ(Network::ShownURL(url), shown) << url;
    }
}

// The refusal message follows the same rule as the message for an opened address: the path is
// shown and "key=s3cret" is not.
TEST(NetworkTest, ARefusedAddressIsLoggedWithoutItsQuery) {
    Log::Capture capture;
    EXPECT_FALSE(Network::OpenURL("ftp://example.org/file?key=s3cret"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "ftp://example.org/file"));
    EXPECT_FALSE(capture.Contains("s3cret"));
}
