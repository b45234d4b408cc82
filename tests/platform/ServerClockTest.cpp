// The X server's event times onto the counter: late events keep their own moment, the
// 32-bit wrap passes, clocks at slightly different rates stay mapped, nothing lands after it
// was taken. Also which OpenGL names draw in software, and the renderer choices.
#include "engine/platform/ServerClock.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using Engine::Platform::ServerClock;

namespace {

constexpr int64_t kMs = 1'000'000;

// Events made at `madeNs` on a server whose clock reads `serverAt(madeNs)` ms; taken after
// `delayNs`. Returns the mapping error of the event (ns).
struct Server {
    int64_t originNs = 0; // counter moment of server time 0
    double rate = 1.0;    // server ms per counter ms
    uint32_t Ms(int64_t madeNs) const {
        const double ms = static_cast<double>(madeNs - originNs) / kMs * rate;
        return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ms)));
    }
};

TEST(ServerClockTest, ALateEventKeepsItsOwnMomentOnceTheClockHasAPromptSample) {
    ServerClock clock;
    const Server server{-5'000 * kMs};
    // Prompt events (taken 0.1 ms after they were made) every 10 ms for a second.
    int64_t t = 1'000 * kMs;
    for (int i = 0; i < 100; ++i, t += 10 * kMs + 137'000)
        clock.Observe(server.Ms(t), t + 100'000);
    // Presses taken 5 to 25 ms late (a busy main thread) map to within a millisecond.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int64_t> late(5 * kMs, 25 * kMs);
    for (int i = 0; i < 50; ++i, t += 31 * kMs + 71'000) {
        const int64_t taken = t + late(rng);
        const int64_t at = clock.Map(server.Ms(t), taken);
        EXPECT_NEAR(static_cast<double>(at - t), 0.0, 1.0 * kMs) << i;
    }
}

TEST(ServerClockTest, TheThirtyTwoBitWrapPassesUnnoticed) {
    ServerClock clock;
    // Server time 0xFFFFF000 ms at counter 0: the wrap comes 4.1 s later.
    const Server server{-static_cast<int64_t>(0xFFFFF000u) * kMs};
    for (int64_t t = 0; t < 8'000 * kMs; t += 7 * kMs) {
        const int64_t at = clock.Map(server.Ms(t), t + 200'000);
        ASSERT_NEAR(static_cast<double>(at - t), 0.0, 1.0 * kMs) << t / kMs;
    }
}

TEST(ServerClockTest, ServerClocksFasterOrSlowerByAHundredPartsPerMillionStayMapped) {
    for (double rate : {1.0001, 0.9999}) {
        ServerClock clock;
        const Server server{0, rate};
        double worst = 0;
        // Five minutes of prompt events every 20 ms, with a late press every half second.
        for (int64_t t = 10 * kMs; t < 300'000 * kMs; t += 20 * kMs) {
            clock.Observe(server.Ms(t), t + 150'000);
            if ((t / kMs) % 500 == 10) {
                const int64_t made = t + 3 * kMs;
                const int64_t at = clock.Map(server.Ms(made), made + 15 * kMs);
                worst = std::max(worst, std::abs(static_cast<double>(at - made)));
            }
        }
        EXPECT_LT(worst, 1.5 * kMs) << "rate " << rate;
    }
}

TEST(ServerClockTest, NothingIsMappedAfterItWasTakenAndARestartedServerStartsAfresh) {
    ServerClock clock;
    clock.Observe(1000, 50 * kMs);
    // A time ahead of the clock (a server stamp that ran ahead): no later than taken.
    EXPECT_EQ(clock.Map(1500, 60 * kMs), 60 * kMs);
    // A server restarted at 0 (a jump of its clock): this event's sample is the new offset.
    const int64_t at = clock.Map(5, 80 * kMs);
    EXPECT_GE(at, 79 * kMs);
    EXPECT_LE(at, 80 * kMs);
    const int64_t next = clock.Map(15, 90 * kMs + 300'000);
    EXPECT_NEAR(static_cast<double>(next - 90 * kMs), 0.0, 1.0 * kMs);
}

TEST(RendererChoiceTest, SoftwareRasterisersAreKnownByTheirOpenGlNames) {
    using Engine::Platform::IsSoftwareRasteriser;
    struct Case {
        const char *name;
        bool software;
    };
    for (const Case &c :
         {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
          Case{"Software Rasterizer", true}, Case{"SwiftShader Device (Subzero)", true},
          Case{"GDI Generic", true}, Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
          Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
          Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false}, Case{"", false}})
        EXPECT_EQ(IsSoftwareRasteriser(c.name), c.software) << c.name;

    Engine::Platform::RendererChoice choice{};
    EXPECT_TRUE(Engine::Platform::ParseRendererChoice("software", choice));
    EXPECT_EQ(choice, Engine::Platform::RendererChoice::Software);
    EXPECT_TRUE(Engine::Platform::ParseRendererChoice("gpu", choice));
    EXPECT_EQ(choice, Engine::Platform::RendererChoice::Gpu);
    EXPECT_TRUE(Engine::Platform::ParseRendererChoice("auto", choice));
    EXPECT_EQ(choice, Engine::Platform::RendererChoice::Auto);
    for (const char *bad : {"", "GPU", "opengl", "soft"})
        EXPECT_FALSE(Engine::Platform::ParseRendererChoice(bad, choice)) << bad;
}

} // namespace
