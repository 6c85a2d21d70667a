#pragma once

#include "oglutils/src/OglInclude.h"

// What the engine's samplers ask of the device. A GPU filters anisotropically in its texture units at no cost;
// a CPU rasteriser (llvmpipe) runs the same filter as a per-pixel loop over the whole footprint, which a stamp
// seen at a grazing angle or drawn with a negative LOD bias makes as large as the brush texture itself. There,
// trilinear filtering gives the same pixels within the tests' tolerance at a cost bounded by the texels a stamp
// covers.
namespace Qvx::PaintEngine {

enum class EngineSamplingMode
{
    FromDevice, // the device's cost decides (GL_RENDERER, read when GL starts)
    GpuQuality, // anisotropy as asked for, whatever it costs
    Bounded, // no anisotropy
};

// For benchmarks and tests that compare the two on one device; FromDevice by default. Set before a frame starts.
void setEngineSamplingMode(EngineSamplingMode mode);
EngineSamplingMode engineSamplingMode();

// Whether a GL_RENDERER string names a CPU rasteriser (llvmpipe, softpipe, swrast, SwiftShader).
bool isSoftwareRasterizer(const char* renderer);

// Whether anisotropic filtering is worth its cost on the current device. FromDevice reads GL_RENDERER once, from
// the first context current where it is asked (every context of the process shares one device).
bool engineAffordsAnisotropy();
// `wanted` where the device affords anisotropy, else 1.
GLint engineAnisotropy(GLint wanted);

} // namespace Qvx::PaintEngine
