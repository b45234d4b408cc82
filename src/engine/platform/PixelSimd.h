// Sixteen bytes of pixels at once, for the software renderer: one set of operations that maps
// onto SSE2 on x86-64 and NEON on ARM (phones), so every drawing routine is written once.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define MB_PIXEL_SIMD 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#define MB_PIXEL_SIMD 1
#endif

#if defined(MB_PIXEL_SIMD)

namespace Engine::Platform::PixelSimd {

// Four RGBA pixels as 16 bytes, or two of them widened to eight 16-bit lanes; each operation
// says which it reads.
struct V {
#if defined(__SSE2__)
    __m128i v;
#else
    uint8x16_t v;
#endif
};

#if defined(__SSE2__)

inline V Load(const uint8_t *p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))};
}
// Two pixels (8 bytes) into the low half; the high half is zero.
inline V LoadTwo(const uint8_t *p) {
    return {_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))};
}
inline void Store(uint8_t *p, V a) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), a.v);
}
// Bytes 0-7 or 8-15 widened to 16-bit lanes.
inline V WidenLow(V a) {
    return {_mm_unpacklo_epi8(a.v, _mm_setzero_si128())};
}
inline V WidenHigh(V a) {
    return {_mm_unpackhi_epi8(a.v, _mm_setzero_si128())};
}
// 16-bit lanes back to bytes, clamped to 0-255 (lanes read as signed).
inline V Narrow(V low, V high) {
    return {_mm_packus_epi16(low.v, high.v)};
}
inline V Splat16(uint16_t x) {
    return {_mm_set1_epi16(static_cast<short>(x))};
}
// The same four 16-bit values in both pixels' lanes.
inline V Lanes16(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    return {_mm_set_epi16(static_cast<short>(a), static_cast<short>(b), static_cast<short>(g),
                          static_cast<short>(r), static_cast<short>(a), static_cast<short>(b),
                          static_cast<short>(g), static_cast<short>(r))};
}
inline V Add16(V a, V b) {
    return {_mm_add_epi16(a.v, b.v)};
}
inline V Sub16(V a, V b) {
    return {_mm_sub_epi16(a.v, b.v)};
}
inline V Mul16(V a, V b) {
    return {_mm_mullo_epi16(a.v, b.v)};
}
// The high 16 bits of each unsigned 16 x 16-bit product.
inline V MulHigh16(V a, V b) {
    return {_mm_mulhi_epu16(a.v, b.v)};
}
template <int N> V ShiftRight16(V a) {
    return {_mm_srli_epi16(a.v, N)};
}
inline V Or(V a, V b) {
    return {_mm_or_si128(a.v, b.v)};
}
// Each widened pixel's alpha lane copied into its four lanes.
inline V BroadcastAlpha16(V a) {
    return {_mm_shufflehi_epi16(_mm_shufflelo_epi16(a.v, _MM_SHUFFLE(3, 3, 3, 3)),
                                _MM_SHUFFLE(3, 3, 3, 3))};
}
// Whether all four pixels have this alpha.
inline bool AllAlpha(V a, uint8_t alpha) {
    const __m128i alphas = _mm_srli_epi32(a.v, 24);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_set1_epi32(alpha))) == 0xFFFF;
}
// The four pixels in the opposite order.
inline V ReversePixels(V a) {
    return {_mm_shuffle_epi32(a.v, _MM_SHUFFLE(0, 1, 2, 3))};
}
// The low halves of two values side by side.
inline V JoinLowHalves(V low, V high) {
    return {_mm_unpacklo_epi64(low.v, high.v)};
}
// The low half plus the high half, lane by lane (16-bit lanes), in the low half.
inline V AddHalves16(V a) {
    return {_mm_add_epi16(a.v, _mm_srli_si128(a.v, 8))};
}

#else // NEON

inline uint16x8_t U16(V a) {
    return vreinterpretq_u16_u8(a.v);
}
inline V FromU16(uint16x8_t a) {
    return {vreinterpretq_u8_u16(a)};
}

inline V Load(const uint8_t *p) {
    return {vld1q_u8(p)};
}
inline V LoadTwo(const uint8_t *p) {
    return {vcombine_u8(vld1_u8(p), vdup_n_u8(0))};
}
inline void Store(uint8_t *p, V a) {
    vst1q_u8(p, a.v);
}
inline V WidenLow(V a) {
    return FromU16(vmovl_u8(vget_low_u8(a.v)));
}
inline V WidenHigh(V a) {
    return FromU16(vmovl_u8(vget_high_u8(a.v)));
}
inline V Narrow(V low, V high) {
    return {vcombine_u8(vqmovun_s16(vreinterpretq_s16_u8(low.v)),
                        vqmovun_s16(vreinterpretq_s16_u8(high.v)))};
}
inline V Splat16(uint16_t x) {
    return FromU16(vdupq_n_u16(x));
}
inline V Lanes16(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    const uint16_t lanes[8] = {r, g, b, a, r, g, b, a};
    return FromU16(vld1q_u16(lanes));
}
inline V Add16(V a, V b) {
    return FromU16(vaddq_u16(U16(a), U16(b)));
}
inline V Sub16(V a, V b) {
    return FromU16(vsubq_u16(U16(a), U16(b)));
}
inline V Mul16(V a, V b) {
    return FromU16(vmulq_u16(U16(a), U16(b)));
}
inline V MulHigh16(V a, V b) {
    const uint32x4_t low = vmull_u16(vget_low_u16(U16(a)), vget_low_u16(U16(b)));
    const uint32x4_t high = vmull_u16(vget_high_u16(U16(a)), vget_high_u16(U16(b)));
    return FromU16(vcombine_u16(vshrn_n_u32(low, 16), vshrn_n_u32(high, 16)));
}
template <int N> V ShiftRight16(V a) {
    return FromU16(vshrq_n_u16(U16(a), N));
}
inline V Or(V a, V b) {
    return {vorrq_u8(a.v, b.v)};
}
inline V BroadcastAlpha16(V a) {
    static constexpr uint8_t kAlphaBytes[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                14, 15, 14, 15, 14, 15, 14, 15};
    return {vqtbl1q_u8(a.v, vld1q_u8(kAlphaBytes))};
}
inline bool AllAlpha(V a, uint8_t alpha) {
    const uint32x4_t alphas = vshrq_n_u32(vreinterpretq_u32_u8(a.v), 24);
    return vminvq_u32(vceqq_u32(alphas, vdupq_n_u32(alpha))) == 0xFFFFFFFFu;
}
inline V ReversePixels(V a) {
    const uint32x4_t pairs = vrev64q_u32(vreinterpretq_u32_u8(a.v));
    return {vreinterpretq_u8_u32(vextq_u32(pairs, pairs, 2))};
}
inline V JoinLowHalves(V low, V high) {
    return {vcombine_u8(vget_low_u8(low.v), vget_low_u8(high.v))};
}
inline V AddHalves16(V a) {
    return Add16(a, {vextq_u8(a.v, vdupq_n_u8(0), 8)});
}

#endif

} // namespace Engine::Platform::PixelSimd

#endif
