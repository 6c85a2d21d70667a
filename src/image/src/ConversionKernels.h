#pragma once

// Row kernels of the component-type conversions, shared by the conversion steps, the tests and the benchmarks.

#include "image/src/PixelFormat.h"

#include <cstddef>
#include <cstdint>

namespace Qvx::Image::Detail {

// Converts `components` components from src to dst (component types fixed by the kernel).
using RowKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, std::size_t components);

RowKernel scalarKernel(PixelFormat fromType, PixelFormat toType);

struct VectorKernel
{
    // Works on whole groups of `groupComponents` components; src and dst 16-byte aligned. Null when the pair
    // has no vectorised path or the processor lacks the instructions.
    RowKernel run = nullptr;
    int groupComponents = 0;
};

// The vectorised kernel of a pair for the given feature word (Qvx::cpuFeatures bits).
VectorKernel vectorKernel(PixelFormat fromType, PixelFormat toType, std::uint32_t features);

// Converts one row with a vectorised kernel, the final partial group included (through a padded local
// buffer, so nothing outside the row is read or written).
void runVectorRow(const VectorKernel& kernel, int fromBytes, int toBytes, const std::uint8_t* src, std::uint8_t* dst,
    std::size_t components);

} // namespace Qvx::Image::Detail
