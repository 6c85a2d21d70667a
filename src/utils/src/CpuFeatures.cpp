/*
 * Detects the processor's SIMD features and packs them into one word of flags. The first
 * cpuFeatures() call runs CPUID, has cpuFeaturesFromRegisters decode the registers, and stores the
 * word in an atomic that later calls read. On other architectures, or when leaf 1 is unavailable,
 * the word holds CpuFeatureKnown alone.
 */
#include "utils/src/CpuFeatures.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Qvx {

namespace {

// 0 means not computed yet, which works because a computed word has CpuFeatureKnown set.
std::atomic<std::uint32_t> g_cpuFeatures { 0 };

#if defined(__x86_64__) || defined(__i386__)
// xgetbv faults unless the system has enabled XSAVE, so test OSXSAVE (ecx bit 27) before calling.
std::uint64_t readXcr0()
{
    std::uint32_t eax = 0;
    std::uint32_t edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<std::uint64_t>(edx) << 32) | eax;
}
#endif

} // namespace

std::uint32_t cpuFeaturesFromRegisters(std::uint32_t ecx, std::uint32_t edx, std::uint64_t xcr0)
{
    std::uint32_t word = CpuFeatureKnown;
    if (edx & (1u << 23))
        word |= CpuFeatureMmx;
    if (edx & (1u << 25))
        word |= CpuFeatureSse;
    if (edx & (1u << 26))
        word |= CpuFeatureSse2;
    if (ecx & (1u << 0))
        word |= CpuFeatureSse3;
    if (ecx & (1u << 9))
        word |= CpuFeatureSsse3;
    if (ecx & (1u << 19))
        word |= CpuFeatureSse41;
    if (ecx & (1u << 29))
        word |= CpuFeatureF16c;
    // AVX code faults unless the operating system saves both the XMM (bit 1) and YMM (bit 2) state.
    const bool osSavesAvx = (ecx & (1u << 27)) && (xcr0 & 0x6u) == 0x6u;
    // With both ecx bits set, an xcr0 of 0x7 gives AVX, while 0x3 lacks the YMM bit and does not.
    if ((ecx & (1u << 28)) && osSavesAvx)
        word |= CpuFeatureAvx;
    return word;
}

std::uint32_t cpuFeatures()
{
    std::uint32_t word = g_cpuFeatures.load(std::memory_order_relaxed);
    if (word != 0)
        return word;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        const std::uint64_t xcr0 = (ecx & (1u << 27)) ? readXcr0() : 0;
        word = cpuFeaturesFromRegisters(ecx, edx, xcr0);
    } else {
        word = CpuFeatureKnown;
    }
#else
    word = CpuFeatureKnown;
#endif
    // Concurrent first calls compute the same word, so a plain store is enough.
    g_cpuFeatures.store(word, std::memory_order_relaxed);
    return word;
}

} // namespace Qvx
