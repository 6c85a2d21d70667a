#pragma once

#include <cstdint>

namespace Qvx {

// Bits of the processor-feature word.
enum CpuFeature : std::uint32_t
{
    CpuFeatureMmx = 0x1,
    CpuFeatureSse = 0x4,
    CpuFeatureSse2 = 0x8,
    CpuFeatureSse3 = 0x10,
    CpuFeatureSsse3 = 0x20,
    CpuFeatureSse41 = 0x40,
    CpuFeatureAvx = 0x80,
    CpuFeatureKnown = 0x200, // always set, so a computed word is never 0
    CpuFeatureF16c = 0x400,
};

// The processor's SIMD features, read once from CPUID leaf 1 and kept for the process. Safe from any thread.
std::uint32_t cpuFeatures();

// The word for given CPUID leaf 1 registers and XCR0 (only read when OSXSAVE is reported).
std::uint32_t cpuFeaturesFromRegisters(std::uint32_t ecx, std::uint32_t edx, std::uint64_t xcr0);

} // namespace Qvx
