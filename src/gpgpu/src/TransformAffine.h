#pragma once

#include "gpgpu/src/Transform.h"

#include <array>

namespace Qvx::GpGpu {

enum GammaMode : int32_t
{
    LinearToSrgb = -1,
    GammaPassthrough = 0,
    SrgbToLinear = 1, // and every other non-zero value
};

// c = pre stage (grey expansion) of the source colour; optionally rgb *= a; c = postMatrix x c + postOffset;
// then per component sRGB/linear conversion. Nothing is clamped.
class TransformAffine : public Transform
{
public:
    TransformAffine(const std::array<float, 16>& postMatrix, const std::array<float, 4>& postOffset,
        const std::array<int32_t, 4>& gammaModes, bool premultiply, bool expandGrey);

    const char* vertexShader() const override;
    const char* fragmentShader() const override;
    void setUniforms(const OglUtils::OglProgram::Binder& binder, const OglUtils::OglTexture& source) const override;

    std::array<float, 16> postMatrix; // column order of a GLSL mat4
    std::array<float, 4> postOffset;
    std::array<int32_t, 4> gammaModes; // r, g, b, a
    bool premultiply;
    // One-component sources read as (r, r, r, 1), two-component ones as (r, r, r, g).
    bool expandGrey;
};

std::shared_ptr<Transform> makeAffineTransform(const std::array<float, 16>& postMatrix,
    const std::array<float, 4>& postOffset, const std::array<int32_t, 4>& gammaModes, bool premultiply,
    bool expandGrey);

// The identity matrix, for callers that only convert or expand.
constexpr std::array<float, 16> kIdentityMatrix { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

} // namespace Qvx::GpGpu
