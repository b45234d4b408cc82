// The software renderer's 16-byte pixel operations against plain arithmetic, lane by lane, on
// whichever vector unit the build has (SSE2 on x86-64, NEON on ARM).
#include "engine/platform/PixelSimd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>

#if defined(MB_PIXEL_SIMD)

namespace {

using namespace Engine::Platform::PixelSimd;

using Bytes = std::array<uint8_t, 16>;
using Lanes = std::array<uint16_t, 8>;

// Each vector operation runs on known or random input, and its result is compared element by
// element with plain scalar arithmetic. ToBytes and ToLanes carry a vector out to memory and
// FromLanes brings one in, so the tests lean on Load and Store keeping byte order as well. Random
// rounds cover widening and arithmetic, while fixed values cover clamping, splats and the alpha
// tests.
Bytes ToBytes(V v) {
    Bytes b{};
    Store(b.data(), v);
    return b;
}

Lanes ToLanes(V v) {
    Bytes b = ToBytes(v);
    Lanes l{};
    std::memcpy(l.data(), b.data(), 16);
    return l;
}

V FromLanes(const Lanes &l) {
    Bytes b{};
    std::memcpy(b.data(), l.data(), 16);
    return Load(b.data());
}

class PixelSimdTest : public ::testing::Test {
protected:
    // The seed is fixed and each test gets a new fixture, so a failing round repeats on the next
    // run.
    std::mt19937 random{20270103};
    Bytes RandomBytes() {
        Bytes b{};
        for (uint8_t &x : b)
            x = static_cast<uint8_t>(random() & 0xFF);
        return b;
    }
    // Values run from 0 to below - 1, and below must not be zero because it is the divisor.
    Lanes RandomLanes(uint16_t below) {
        Lanes l{};
        for (uint16_t &x : l)
            x = static_cast<uint16_t>(random() % below);
        return l;
    }
};

TEST_F(PixelSimdTest, WideningNarrowingAndLoadsKeepEveryByteInPlace) {
    for (int round = 0; round < 200; ++round) {
        const Bytes b = RandomBytes();
        const V v = Load(b.data());
        const Lanes low = ToLanes(WidenLow(v)), high = ToLanes(WidenHigh(v));
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(low[i], b[i]);
            EXPECT_EQ(high[i], b[8 + i]);
        }
        // Widened lanes never exceed 255, so the clamp in Narrow cannot act and the round trip
        // must be exact.
        EXPECT_EQ(ToBytes(Narrow(WidenLow(v), WidenHigh(v))), b);
        const Bytes two = ToBytes(LoadTwo(b.data()));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(two[i], i < 8 ? b[i] : 0) << i;
        // Pixels swap places but their channels keep their order: bytes 0 to 3 must equal source
        // bytes 12 to 15.
        const Bytes reversed = ToBytes(ReversePixels(v));
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(reversed[p * 4 + c], b[(3 - p) * 4 + c]);
    }
}

TEST_F(PixelSimdTest, NarrowingClampsLanesReadAsSigned) {
    // 0x7FFF is the largest positive lane and clamps to 255; 0x8000 reads as -32768 and clamps to
    // 0.
    const Lanes low{0, 1, 255, 256, 1000, 0x7FFF, 0x8000, 0xFFFF};
    const Lanes high{128, 254, 300, 0x9000, 7, 0, 65535, 200};
    const Bytes out = ToBytes(Narrow(FromLanes(low), FromLanes(high)));
    const Bytes expected{0, 1, 255, 255, 255, 255, 0, 0, 128, 254, 255, 0, 7, 0, 0, 200};
    EXPECT_EQ(out, expected);
}

TEST_F(PixelSimdTest, ArithmeticMatchesPlainSixteenBitArithmetic) {
    for (int round = 0; round < 200; ++round) {
        const Lanes a = RandomLanes(65535), b = RandomLanes(65535);
        const Lanes sum = ToLanes(Add16(FromLanes(a), FromLanes(b)));
        const Lanes diff = ToLanes(Sub16(FromLanes(a), FromLanes(b)));
        const Lanes product = ToLanes(Mul16(FromLanes(a), FromLanes(b)));
        const Lanes high = ToLanes(MulHigh16(FromLanes(a), FromLanes(b)));
        const Lanes shifted = ToLanes(ShiftRight16<8>(FromLanes(a)));
        const Lanes either = ToLanes(Or(FromLanes(a), FromLanes(b)));
        for (int i = 0; i < 8; ++i) {
            // The cast wraps the sum as a lane does: 60000 + 10000 gives 4464.
            EXPECT_EQ(sum[i], static_cast<uint16_t>(a[i] + b[i]));
            EXPECT_EQ(diff[i], static_cast<uint16_t>(a[i] - b[i]));
            // Without the uint32_t, both factors would promote to int, and 65534 * 65534 overflows
            // it.
            EXPECT_EQ(product[i], static_cast<uint16_t>(uint32_t{a[i]} * b[i]));
            // The high half is unsigned: 0x8000 * 2 gives 1, where a signed multiply would give
            // 0xFFFF.
            EXPECT_EQ(high[i], static_cast<uint16_t>((uint32_t{a[i]} * b[i]) >> 16));
            EXPECT_EQ(shifted[i], a[i] >> 8);
            EXPECT_EQ(either[i], a[i] | b[i]);
        }
        // Just the low four lanes of the sum are checked, so nothing here fixes what the upper
        // four hold.
        const Lanes halves = ToLanes(AddHalves16(FromLanes(a)));
        const Lanes joined = ToLanes(JoinLowHalves(FromLanes(a), FromLanes(b)));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(halves[i], static_cast<uint16_t>(a[i] + a[i + 4]));
            EXPECT_EQ(joined[i], a[i]);
            EXPECT_EQ(joined[i + 4], b[i]);
        }
    }
}

TEST_F(PixelSimdTest, SplatsLanesAndAlphaTests) {
    EXPECT_EQ(ToLanes(Splat16(513)), (Lanes{513, 513, 513, 513, 513, 513, 513, 513}));
    EXPECT_EQ(ToLanes(Lanes16(1, 2, 3, 4)), (Lanes{1, 2, 3, 4, 1, 2, 3, 4}));
    const Lanes widened{10, 20, 30, 40, 50, 60, 70, 80};
    EXPECT_EQ(ToLanes(BroadcastAlpha16(FromLanes(widened))),
              (Lanes{40, 40, 40, 40, 80, 80, 80, 80}));

    Bytes opaque{};
    for (int p = 0; p < 4; ++p) {
        // Colour differs from pixel to pixel (0, 60, 120, 180), so a test that looked beyond alpha
        // would fail.
        opaque[p * 4] = static_cast<uint8_t>(p * 60);
        opaque[p * 4 + 3] = 255;
    }
    EXPECT_TRUE(AllAlpha(Load(opaque.data()), 255));
    EXPECT_FALSE(AllAlpha(Load(opaque.data()), 0));
    for (int p = 0; p < 4; ++p) {
        Bytes one = opaque;
        one[p * 4 + 3] = 254; // a single pixel off is enough
        EXPECT_FALSE(AllAlpha(Load(one.data()), 255)) << p;
    }
    Bytes clear{};
    clear[1] = 200; // colour under zero alpha does not count
    EXPECT_TRUE(AllAlpha(Load(clear.data()), 0));
}

} // namespace

#endif
