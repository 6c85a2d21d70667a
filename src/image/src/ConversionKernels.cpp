/*
 * Converts rows of single-channel pixels between 8-bit, 16-bit, half and float components.
 * scalarKernel picks a loop that applies one rule of ComponentRules.h per component, and
 * vectorKernel picks an SSE or F16C loop if there is one for the pair and the given CPU features
 * allow it. The vector loops need 16-byte aligned pointers and a whole number of groups, so
 * runVectorRow runs them on the bulk of a row and sends the rest through aligned scratch buffers.
 */
#include "image/src/ConversionKernels.h"

#include "image/src/ComponentRules.h"
#include "utils/src/CpuFeatures.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The target attributes below let single functions use newer instructions whatever the build flags
// are, so the feature checks in vectorKernel are what keeps them off processors that lack those
// instructions.
#define LIMNEX_IMAGE_X86 1
#endif

namespace Qvx::Image::Detail {

namespace {

// The rule is a template argument, so each pair gets its own loop with no indirect call per
// component. n counts components, not bytes, and may be any number, zero included.
template <class S, class D, D (*Rule)(S)> void scalarRow(const std::uint8_t* src, std::uint8_t* dst, std::size_t n)
{
    // memcpy keeps the loop free of alignment and aliasing assumptions.
    for (std::size_t i = 0; i < n; ++i) {
        S s;
        std::memcpy(&s, src + i * sizeof(S), sizeof(S));
        const D d = Rule(s);
        std::memcpy(dst + i * sizeof(D), &d, sizeof(D));
    }
}

using u8 = std::uint8_t;
using u16 = std::uint16_t;

#ifdef LIMNEX_IMAGE_X86

// Reads 16 bytes and writes 32 per step. The aligned loads and stores fault on a misaligned
// pointer, and n must be a multiple of the step; both hold for the other vector loops too.
void u8ToU16Sse2(const u8* src, u8* dst, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 16) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(src + i));
        auto* d = reinterpret_cast<__m128i*>(dst + 2 * i);
        // (s << 8) | s is s x 257.
        _mm_store_si128(d, _mm_unpacklo_epi8(v, v));
        _mm_store_si128(d + 1, _mm_unpackhi_epi8(v, v));
    }
}

void u16ToU8Sse2(const u8* src, u8* dst, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 16) {
        const auto* s = reinterpret_cast<const __m128i*>(src + 2 * i);
        // Shifting first brings each lane down to 0..255. The pack treats its input as signed, so
        // an unshifted 0x8000 would count as negative and end at 0 instead of 0x80.
        const __m128i a = _mm_srli_epi16(_mm_load_si128(s), 8);
        const __m128i b = _mm_srli_epi16(_mm_load_si128(s + 1), 8);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
}

void u8ToF32Sse2(const u8* src, u8* dst, std::size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 scale = _mm_set1_ps(Rules::kInv255);
    for (std::size_t i = 0; i < n; i += 16) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(src + i));
        // Interleaving with zero widens without a sign, first to 16 and then to 32 bits, the width
        // that the float conversion takes. The low half comes first at both stages, which keeps
        // the components in order.
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        float* d = reinterpret_cast<float*>(dst + 4 * i);
        _mm_store_ps(d, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), scale));
        _mm_store_ps(d + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)), scale));
        _mm_store_ps(d + 8, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), scale));
        _mm_store_ps(d + 12, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)), scale));
    }
}

void u16ToF32Sse2(const u8* src, u8* dst, std::size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 scale = _mm_set1_ps(Rules::kInv65535);
    for (std::size_t i = 0; i < n; i += 8) {
        // After zero extension 65535 is still positive as a signed 32-bit integer, so the signed
        // conversion to float is correct over the whole range.
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
        float* d = reinterpret_cast<float*>(dst + 4 * i);
        _mm_store_ps(d, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)), scale));
        _mm_store_ps(d + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)), scale));
    }
}

// min(1, x) x scale + 0.5, truncated. The lower clamp is left to the unsigned saturating packs: a negative x
// gives at most 0.5 before truncation, and NaN (which min passes through as its second operand) and -infinity
// truncate to INT_MIN; both end at 0 as in the scalar rule.
inline __m128i quantize(__m128 x, __m128 scale)
{
    const __m128 c = _mm_min_ps(_mm_set1_ps(1.0f), x);
    // The truncating conversion ignores the current rounding mode, so adding 0.5 is what rounds.
    // For 8 bits, 0.5 gives 127.5 + 0.5 = 128.
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, scale), _mm_set1_ps(0.5f)));
}

void f32ToU8Sse2(const u8* src, u8* dst, std::size_t n)
{
    const __m128 scale = _mm_set1_ps(255.0f);
    for (std::size_t i = 0; i < n; i += 16) {
        const float* s = reinterpret_cast<const float*>(src + 4 * i);
        const __m128i a = quantize(_mm_load_ps(s), scale);
        const __m128i b = quantize(_mm_load_ps(s + 4), scale);
        const __m128i c = quantize(_mm_load_ps(s + 8), scale);
        const __m128i d = quantize(_mm_load_ps(s + 12), scale);
        // The first pack saturates to signed 16 bits, the second to 0..255. INT_MIN from a NaN
        // becomes -32768 and then 0, while 255 passes both unchanged.
        _mm_store_si128(
            reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
}

__attribute__((target("sse4.1"))) void f32ToU16Sse41(const u8* src, u8* dst, std::size_t n)
{
    const __m128 scale = _mm_set1_ps(65535.0f);
    for (std::size_t i = 0; i < n; i += 8) {
        const float* s = reinterpret_cast<const float*>(src + 4 * i);
        const __m128i a = quantize(_mm_load_ps(s), scale);
        const __m128i b = quantize(_mm_load_ps(s + 4), scale);
        // The unsigned 32-to-16-bit pack is the reason for requiring SSE4.1. The signed pack of
        // SSE2 would cap at 32767, yet an input of 0.5 already quantizes to 32768.
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_packus_epi32(a, b));
    }
}

// The processor quiets NaN halves; the exact conversion keeps their payload, so NaN lanes are rebuilt.
__attribute__((target("f16c"))) void halfToF32F16c(const u8* src, u8* dst, std::size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i magnitudeMask = _mm_set1_epi32(0x7FFF);
    const __m128i infinity = _mm_set1_epi32(0x7C00);
    const __m128i signMask = _mm_set1_epi32(0x8000);
    const __m128i mantissaMask = _mm_set1_epi32(0x3FF);
    const __m128i floatExponent = _mm_set1_epi32(0x7F800000);
    for (std::size_t i = 0; i < n; i += 8) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
        float* d = reinterpret_cast<float*>(dst + 4 * i);
        // The conversion reads only the low four halves, so the second call shifts the upper eight
        // bytes down.
        const __m128 converted[2] = { _mm_cvtph_ps(v), _mm_cvtph_ps(_mm_srli_si128(v, 8)) };
        const __m128i halves[2] = { _mm_unpacklo_epi16(v, zero), _mm_unpackhi_epi16(v, zero) };
        for (int k = 0; k < 2; ++k) {
            const __m128i h = halves[k];
            // Without its sign, a half above 0x7C00 is a NaN; 0x7C00 itself is infinity and keeps
            // the processor's result.
            const __m128i isNan = _mm_cmpgt_epi32(_mm_and_si128(h, magnitudeMask), infinity);
            // Moves the sign from bit 15 to bit 31 and the ten mantissa bits to the top of the
            // float's 23. The half 0x7D01 becomes 0x7FA02000, where the processor would also set
            // the quiet bit and give 0x7FE02000.
            const __m128i exact = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(h, signMask), 16),
                _mm_or_si128(floatExponent, _mm_slli_epi32(_mm_and_si128(h, mantissaMask), 13)));
            const __m128i bits
                = _mm_or_si128(_mm_andnot_si128(isNan, _mm_castps_si128(converted[k])), _mm_and_si128(isNan, exact));
            _mm_store_ps(d + 4 * k, _mm_castsi128_ps(bits));
        }
    }
}

__attribute__((target("f16c"))) void f32ToHalfF16c(const u8* src, u8* dst, std::size_t n)
{
    const __m128i nanBits = _mm_set1_epi16(0x7E00);
    const __m128i signBit = _mm_set1_epi16(static_cast<short>(0x8000));
    for (std::size_t i = 0; i < n; i += 8) {
        const float* s = reinterpret_cast<const float*>(src + 4 * i);
        const __m128 a = _mm_load_ps(s);
        const __m128 b = _mm_load_ps(s + 4);
        // Each conversion leaves four halves in its low 64 bits, and the unpack joins them in
        // order. The rounding mode is given explicitly, so the thread's own setting has no effect.
        const __m128i halves = _mm_unpacklo_epi64(
            _mm_cvtps_ph(a, _MM_FROUND_TO_NEAREST_INT), _mm_cvtps_ph(b, _MM_FROUND_TO_NEAREST_INT));
        // Every NaN becomes 0x7E00 with its sign, as in the scalar rule.
        const __m128i nan
            = _mm_packs_epi32(_mm_castps_si128(_mm_cmpunord_ps(a, a)), _mm_castps_si128(_mm_cmpunord_ps(b, b)));
        // The arithmetic shift leaves values that fit in signed 16 bits, so the pack cannot
        // saturate and bit 15 of each lane is the float's sign. A negative NaN thus ends as
        // 0xFE00.
        const __m128i signs = _mm_and_si128(
            _mm_packs_epi32(_mm_srai_epi32(_mm_castps_si128(a), 16), _mm_srai_epi32(_mm_castps_si128(b), 16)), signBit);
        const __m128i result
            = _mm_or_si128(_mm_andnot_si128(nan, halves), _mm_and_si128(nan, _mm_or_si128(signs, nanBits)));
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + 2 * i), result);
    }
}

#endif

} // namespace

// Halves and 16-bit integers are both stored as u16, so for those formats the rule and not the
// template types tells them apart.
RowKernel scalarKernel(PixelFormat from, PixelFormat to)
{
    using namespace Rules;
    switch (from) {
    case LUM8:
        if (to == LUM16)
            return scalarRow<u8, u16, u8ToU16>;
        if (to == LUM16F)
            return scalarRow<u8, u16, u8ToHalf>;
        if (to == LUM32F)
            return scalarRow<u8, float, u8ToFloat>;
        break;
    case LUM16:
        if (to == LUM8)
            return scalarRow<u16, u8, u16ToU8>;
        if (to == LUM16F)
            return scalarRow<u16, u16, u16ToHalf>;
        if (to == LUM32F)
            return scalarRow<u16, float, u16ToFloat>;
        break;
    case LUM16F:
        if (to == LUM8)
            return scalarRow<u16, u8, halfToU8>;
        if (to == LUM16)
            return scalarRow<u16, u16, halfToU16>;
        if (to == LUM32F)
            return scalarRow<u16, float, halfToF32>;
        break;
    case LUM32F:
        if (to == LUM8)
            return scalarRow<float, u8, f32ToU8>;
        if (to == LUM16)
            return scalarRow<float, u16, f32ToU16>;
        if (to == LUM16F)
            return scalarRow<float, u16, f32ToHalf>;
        break;
    default:
        break;
    }
    // Reached for equal formats and for any format outside the four single-channel ones. The
    // caller must check for null before running the kernel.
    return nullptr;
}

// The features are passed in and not queried here, so a caller can hold back instruction sets by
// clearing bits.
VectorKernel vectorKernel(PixelFormat from, PixelFormat to, std::uint32_t features)
{
#ifdef LIMNEX_IMAGE_X86
    const bool sse2 = features & CpuFeatureSse2;
    const bool sse41 = features & CpuFeatureSse41;
    const bool f16c = features & CpuFeatureF16c;
    // The number is the group size and must equal the loop step of the kernel. If it were smaller,
    // the kernel would read and write beyond the row.
    if (from == LUM8 && to == LUM16 && sse2)
        return { u8ToU16Sse2, 16 };
    if (from == LUM16 && to == LUM8 && sse2)
        return { u16ToU8Sse2, 16 };
    if (from == LUM8 && to == LUM32F && sse2)
        return { u8ToF32Sse2, 16 };
    if (from == LUM16 && to == LUM32F && sse2)
        return { u16ToF32Sse2, 8 };
    if (from == LUM32F && to == LUM8 && sse2)
        return { f32ToU8Sse2, 16 };
    if (from == LUM32F && to == LUM16 && sse41)
        return { f32ToU16Sse41, 8 };
    if (from == LUM16F && to == LUM32F && f16c)
        return { halfToF32F16c, 8 };
    if (from == LUM32F && to == LUM16F && f16c)
        return { f32ToHalfF16c, 8 };
#else
    (void)from;
    (void)to;
    (void)features;
#endif
    // Some pairs, such as LUM8 to LUM16F, have no vector loop at all. runVectorRow calls
    // kernel.run unchecked, so an empty result has to be caught before it gets there.
    return {};
}

// src and dst go straight to the kernel for the whole groups, so they need its 16-byte alignment
// whenever the row holds at least one group.
void runVectorRow(const VectorKernel& kernel, int fromBytes, int toBytes, const std::uint8_t* src, std::uint8_t* dst,
    std::size_t components)
{
    const auto group = static_cast<std::size_t>(kernel.groupComponents);
    // Rounds down to whole groups: 21 components in groups of 16 give 16 here and a tail of 5. A
    // row shorter than one group is all tail.
    const std::size_t whole = components / group * group;
    if (whole > 0)
        kernel.run(src, dst, whole);
    const std::size_t tail = components - whole;
    if (tail == 0)
        return;
    // A group is at most 16 components of 4 bytes.
    alignas(16) std::uint8_t in[64] = {};
    // Left uninitialised because the kernel writes a full group before anything is read. The input
    // buffer is zeroed, since the kernel also reads the lanes past the tail.
    alignas(16) std::uint8_t out[64];
    std::memcpy(in, src + whole * fromBytes, tail * fromBytes);
    kernel.run(in, out, group);
    // Copies only the tail's bytes, so whatever follows the row in dst stays as it was.
    std::memcpy(dst + whole * toBytes, out, tail * toBytes);
}

} // namespace Qvx::Image::Detail
