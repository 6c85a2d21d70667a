#include "gpgpu/src/TransformAffine.h"

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

namespace Qvx::GpGpu {

namespace {

const char* const kVertexShader = R"(#version 330
in vec4 in_position;
in vec2 in_uv0;
out vec2 v_uv0;
void main()
{
    v_uv0 = in_uv0;
    gl_Position = in_position;
}
)";

const char* const kFragmentShader = R"(#version 330
#define LINEAR_TO_SRGB -1
#define GAMMA_PASSTHROUGH 0
#define SRGB_TO_LINEAR 1
uniform sampler2D src0;
uniform mat4 pre_a;
uniform vec4 pre_b;
uniform bool premult;
uniform mat4 post_a;
uniform vec4 post_b;
uniform bool apply_gamma;
uniform ivec4 gamma;
in vec2 v_uv0;
out vec4 ocolor0;

float sRGB2linearGrey(float x)
{
    return x <= 0.04045 ? x * 0.0773993808 : pow((x + 0.055) / 1.055, 2.4);
}

float linear2sRGBGrey(float x)
{
    return x <= 0.0031308 ? 12.92 * x : 1.055 * pow(x, 0.41666) - 0.055;
}

void main()
{
    vec4 c = pre_a * texture(src0, v_uv0) + pre_b;
    if (premult)
        c.rgb *= c.a;
    c = post_a * c + post_b;
    if (apply_gamma) {
        for (int i = 0; i < 4; ++i) {
            if (gamma[i] == GAMMA_PASSTHROUGH)
                continue;
            c[i] = gamma[i] == LINEAR_TO_SRGB ? linear2sRGBGrey(c[i]) : sRGB2linearGrey(c[i]);
        }
    }
    ocolor0 = c;
}
)";

} // namespace

TransformAffine::TransformAffine(const std::array<float, 16>& matrix, const std::array<float, 4>& offset,
    const std::array<int32_t, 4>& modes, bool premultiplyAlpha, bool expand)
    : postMatrix(matrix)
    , postOffset(offset)
    , gammaModes(modes)
    , premultiply(premultiplyAlpha)
    , expandGrey(expand)
{
}

const char* TransformAffine::vertexShader() const
{
    return kVertexShader;
}

const char* TransformAffine::fragmentShader() const
{
    return kFragmentShader;
}

void TransformAffine::setUniforms(const OglUtils::OglProgram::Binder& binder, const OglUtils::OglTexture& source) const
{
    // Columns of the pre stage: grey sources spread their first component over red, green and blue.
    std::array<float, 16> preA = kIdentityMatrix;
    std::array<float, 4> preB { 0, 0, 0, 0 };
    const uint32_t components = OglUtils::internalFormatInfo(source.desc.internalFormat).count;
    if (expandGrey && (components == 1 || components == 2)) {
        preA = { 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        if (components == 1)
            preB = { 0, 0, 0, 1 };
        else
            preA[7] = 1; // column 1 -> alpha
    }
    bool anyGamma = false;
    for (int32_t mode : gammaModes)
        anyGamma = anyGamma || mode != GammaPassthrough;

    OglUtils::setMat4(binder.uniform("pre_a"), preA.data());
    OglUtils::setVec4(binder.uniform("pre_b"), preB.data());
    OglUtils::setInt(binder.uniform("premult"), premultiply ? 1 : 0);
    OglUtils::setMat4(binder.uniform("post_a"), postMatrix.data());
    OglUtils::setVec4(binder.uniform("post_b"), postOffset.data());
    OglUtils::setInt(binder.uniform("apply_gamma"), anyGamma ? 1 : 0);
    OglUtils::setIVec4(binder.uniform("gamma"), gammaModes.data());
}

std::shared_ptr<Transform> makeAffineTransform(const std::array<float, 16>& postMatrix,
    const std::array<float, 4>& postOffset, const std::array<int32_t, 4>& gammaModes, bool premultiply, bool expandGrey)
{
    return std::make_shared<TransformAffine>(postMatrix, postOffset, gammaModes, premultiply, expandGrey);
}

} // namespace Qvx::GpGpu
