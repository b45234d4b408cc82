// What the sound server reports about the game's stream, turned into the latency the audio
// clock counts with, and the answers that are not a latency refused with the reason.
#include "engine/platform/ServerLatency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Engine::Platform::LatencyFramesFromReadings;
using Engine::Platform::ServerLatencyReading;

constexpr int kRate = 48000;

TEST(ServerLatency, TheMedianOfTheReadingsWithTheTimeSinceThePullAddedBack) {
    // Buffer 10 ms + sink 20 ms, read 2, 5 and 8 ms after the last pull: the listener hears
    // the block pulled then 35 ms later (the median); a reading far out does not move it.
    const std::vector<ServerLatencyReading> readings{{10000, 20000, 0.002},
                                                     {10000, 20000, 0.005},
                                                     {10000, 20000, 0.008},
                                                     {2000, 20000, 0.0051},
                                                     {90000, 20000, 0.0049}};
    std::string why;
    const auto frames = LatencyFramesFromReadings(readings, kRate, &why);
    ASSERT_TRUE(frames.has_value()) << why;
    EXPECT_NEAR(*frames, 0.035 * kRate, 0.5);
}

TEST(ServerLatency, AnswersThatAreNoLatencyAreRefusedWithTheReason) {
    const uint64_t negative = static_cast<uint64_t>(-5000); // -5 ms sent as unsigned
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        std::vector<ServerLatencyReading> readings;
        const char *reason;
    };
    const std::vector<Case> cases{
        {"nothing", {}, "no answer"},
        {"negative buffer", {{negative, 20000, 0.001}}, "not a latency"},
        {"negative sink", {{1000, negative, 0.001}}, "not a latency"},
        {"huge", {{uint64_t{1} << 62, 0, 0.0}}, "not a latency"},
        {"over a second", {{900000, 200000, 0.001}}, "not one a stream can have"},
        {"zero", {{0, 0, 0.0}}, "not one a stream can have"},
        {"time not a number", {{1000, 1000, nan}}, "not a latency"},
        {"the median over a second",
         {{1000, 1000, 0.0}, {990000, 20000, 0.0}, {990000, 20000, 0.0}},
         "not one a stream can have"},
    };
    for (const Case &c : cases) {
        std::string why;
        EXPECT_FALSE(LatencyFramesFromReadings(c.readings, kRate, &why).has_value()) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

} // namespace
