// Command-line options: registration, values, repeats and clear errors.
#include "engine/app/CommandLine.h"

#include <gtest/gtest.h>

using Engine::CommandLine;

namespace {

// Registers two options that take a value and one bare flag before each test, then parses argument
// lists and checks what CommandLine reports. Options and values are reached through static calls
// and so outlast a fixture, which is why values are cleared after each test. The text of a failed
// parse lands in the fixture's own error string, which tests read after Parse returns false.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        CommandLine::AddOption("--frames", true, "N");
        CommandLine::AddOption("--bot", false, "let the game play");
        CommandLine::AddOption("--screenshot-at", true, "T:FILE");
    }
    void TearDown() override { CommandLine::ClearValues(); }
    bool Parse(std::vector<std::string> args) { return CommandLine::Parse(args, error); }
    std::string error;
};

TEST_F(CommandLineTest, ValuesFlagsRepeatsAndPositional) {
    // The repeated option comes once as name=value and once as two arguments; both forms must join
    // one list in the order given.
    ASSERT_TRUE(Parse({"--frames", "120", "--bot", "--screenshot-at=1:a.png", "--screenshot-at",
                       "2:b.png", "song"}))
        << error;
    EXPECT_EQ(CommandLine::Value("--frames"), "120");
    EXPECT_TRUE(CommandLine::Has("--bot"));
    EXPECT_EQ(CommandLine::Values("--screenshot-at"),
              (std::vector<std::string>{"1:a.png", "2:b.png"}));
    EXPECT_EQ(CommandLine::positional(), (std::vector<std::string>{"song"}));
    EXPECT_FALSE(CommandLine::Has("--nothing"));
    EXPECT_EQ(CommandLine::Value("--nothing", "dflt"), "dflt");
}

struct BadCase {
    std::vector<std::string> args;
    const char *message;
};

TEST_F(CommandLineTest, ErrorsNameTheOption) {
    const BadCase cases[] = {
        {{"--fly"}, "unknown option --fly"},
        {{"--frames"}, "option --frames needs a value"},
        {{"--bot=yes"}, "option --bot takes no value"},
    };
    for (const BadCase &c : cases) {
        error.clear();
        EXPECT_FALSE(Parse(c.args));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(CommandLineTest, ParsingAgainForgetsOldValues) {
    // Nothing clears the values between the two calls, so Parse itself must drop the earlier flag,
    // even when given an empty list.
    ASSERT_TRUE(Parse({"--bot"}));
    ASSERT_TRUE(Parse({}));
    EXPECT_FALSE(CommandLine::Has("--bot"));
}

TEST_F(CommandLineTest, UsageListsEveryOptionWithItsHelp) {
    std::string usage = CommandLine::Usage();
    EXPECT_NE(usage.find("--bot"), std::string::npos);
    EXPECT_NE(usage.find("let the game play"), std::string::npos);
    EXPECT_NE(usage.find("--frames VALUE"), std::string::npos);
}

} // namespace
