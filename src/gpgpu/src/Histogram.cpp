/*
 * Counts texel values on the GPU by drawing one point per texel into a target 16 pixels wide and
 * one row per bin high. The vertex shader turns a value into a row, additive blending does the
 * counting, and the CPU reads the target back and sums the columns of a row. This is repeated for
 * the colour components in turn and once for their mean, with the same program and target. The
 * surface overload uploads its pixels and then takes the same path.
 */
#include "gpgpu/src/Histogram.h"

#include "gpgpu/src/Context.h"
#include "gpgpu/src/SurfaceTextures.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/PixelStoreGuard.h"

#include <algorithm>

namespace Qvx::GpGpu {

namespace {

// One point per texel. The texel comes from an integer index and texelFetch, so every texel of any size is
// read exactly once, at its own place.
const char* const kPointVertexShader = R"(#version 330
in float in_position;
uniform vec4 transform;
uniform ivec3 src_channels;
uniform int alpha_channel;
uniform sampler2D src0;
uniform int vertex_offset;
uniform int src_width;
void main()
{
    int local = int(in_position);
    int column = local & 0xF;
    int id = local + vertex_offset;
    vec4 v = texelFetch(src0, ivec2(id % src_width, id / src_width), 0);
    // A single component is binned as it is; the mean of three goes through the division.
    float value = src_channels.x == src_channels.y && src_channels.y == src_channels.z
        ? v[src_channels.x]
        : (v[src_channels.x] + v[src_channels.y] + v[src_channels.z]) * 0.33333333;
    float y = floor(value * transform.x + transform.y + 0.5);
    y = y * transform.z + transform.w;
    if (alpha_channel >= 0 && v[alpha_channel] < 0.00001)
        y = -10.0;
    gl_Position = vec4(-0.9375 + 0.125 * float(column), y, 0.0, 1.0);
}
)";

// A fragment is worth 1, so with ONE, ONE blending a pixel ends up holding the number of points
// that hit it.
const char* const kPointFragmentShader = R"(#version 330
out vec4 ocolor0;
void main()
{
    ocolor0 = vec4(1.0);
}
)";

// Tied to the vertex shader, which picks the column with & 0xF and places it at -0.9375 + 0.125 *
// column, the centre of one of 16 pixels. Spreading a bin over 16 pixels keeps the float counts
// exact for longer, as a float stops counting by ones at 2^24.
constexpr int kColumns = 16;

void resetResult(HistogramResult& result, size_t bins, std::pair<float, float> range)
{
    result.channelCounts.assign(bins, { 0.f, 0.f, 0.f });
    result.meanCounts.assign(bins, 0.f);
    result.minValue = range.first;
    result.maxValue = range.second;
}

} // namespace

void histogram(const Context& context, GLuint texture, const OglUtils::OglTextureDesc& desc, HistogramResult& result,
    size_t bins, std::pair<float, float> range)
{
    // Done before any check, so that an early return leaves zeros of the right size and not an
    // earlier result.
    resetResult(result, bins, range);
    const auto [lower, upper] = range;
    // Written as !(lower < upper) so that a NaN limit is refused as well. One bin would divide by
    // n - 1 = 0 below.
    if (bins < 2 || !(lower < upper) || desc.width == 0 || desc.height == 0)
        return;
    OglUtils::OglTimer timer;
    startPassTimer(context, timer);

    const uint32_t components = sampledComponents(texture, desc.internalFormat);
    // An even count has alpha last: 4 components give 3 colours and 2 give 1. A count of 0 ends up
    // as -1 and is caught by the next check.
    const int colourComponents = int(components % 2 == 0 ? components - 1 : components);
    if (colourComponents <= 0)
        return;

    OglUtils::OglTextureDesc targetDesc;
    targetDesc.width = kColumns;
    targetDesc.height = uint32_t(bins);
    targetDesc.internalFormat = GL_R32F;
    OglUtils::OglAutoTexture target = OglUtils::OglAutoTexture::create(targetDesc);
    context.glData->framebufferBinder.attachTextures(target.texture(), 0, OglUtils::OglTexture {});
    if (!framebufferIsComplete(context, QStringLiteral("histogram")))
        return; // the counts stay zero
    glReadBuffer(GL_COLOR_ATTACHMENT0);

    OglUtils::OglStates states;
    states.set(OglUtils::OglStates::Blend, true);
    states.setBlend(GL_ONE, GL_ONE);
    states.blendEquationRgb = GL_FUNC_ADD;
    states.blendEquationAlpha = GL_FUNC_ADD;
    context.glData->setPointSize(1.0f);
    context.glData->framebuffer.setupStates(states);
    context.glData->setStates(states);

    const OglUtils::OglProgram* program
        = context.glData->programCache.program(kPointVertexShader, kPointFragmentShader, pointAttributes());
    OglUtils::OglProgram::Binder binder(*program);
    const float n = float(bins);
    const float scale = (n - 1.f) / (upper - lower);
    // The first pair maps a value to its bin, the second maps the bin to the centre of its row in
    // clip space. With 5 bins over 0 to 1 this is (4, 0, 0.4, -0.8): value 0.5 gives floor(2.5) =
    // 2 and y = 0, the middle of the third row. Bin 5 would give y = 1.2, which is clipped and so
    // not counted.
    const float transform[4] = { scale, -(lower * scale), (1.f - 1.f / n) * 2.f / (n - 1.f), -(1.f - 1.f / n) };
    OglUtils::setVec4(binder.uniform("transform"), transform);
    // -1 switches off the alpha test in the shader.
    OglUtils::setInt(binder.uniform("alpha_channel"), components % 2 == 0 ? GLint(components) - 1 : -1);
    OglUtils::setInt(binder.uniform("src_width"), GLint(desc.width));
    const OglUtils::OglSamplerParam* params = nearestRepeatSampling();
    OglUtils::OglProgram::TextureBinding source(binder, "src0", texture, params, nullptr);
    OglUtils::OglVertexAttribBinder attributes(context.indexPoints, program->attributeLocations());
    std::vector<float> readBack(size_t(kColumns) * bins);

    const auto countInto = [&](const GLint channels[3], const auto& store) {
        // Blending adds to what is there, so the counts of the previous channel have to be cleared
        // first.
        context.glData->clear({ 0.f, 0.f, 0.f, 0.f }, 1.f, GL_COLOR_BUFFER_BIT);
        OglUtils::setIVec3(binder.uniform("src_channels"), channels);
        const int64_t texels = int64_t(desc.width) * int64_t(desc.height);
        // The index buffer covers 2^20 texels, so larger textures take several draws that add up
        // in the same target. 2000 x 1000 texels are drawn as 1048576 and then 951424 points, the
        // second batch with vertex_offset 1048576.
        for (int64_t offset = 0; offset < texels; offset += Context::kIndexPointCount) {
            OglUtils::setInt(binder.uniform("vertex_offset"), GLint(offset));
            attributes.drawArrays(GL_POINTS, 0, GLsizei(std::min<int64_t>(texels - offset, Context::kIndexPointCount)));
        }
        {
            const OglUtils::PixelStoreGuard store(OglUtils::PixelStoreGuard::Pack, 4, 0);
            glReadPixels(0, 0, kColumns, GLsizei(bins), GL_RED, GL_FLOAT, readBack.data());
        }
        for (size_t k = 0; k < bins; ++k) {
            double sum = 0.0; // each column is exact; their sum may pass float's integer range
            for (int c = 0; c < kColumns; ++c)
                sum += readBack[k * kColumns + size_t(c)];
            store(k, float(sum));
        }
    };
    for (int p = 0; p < colourComponents; ++p) {
        const GLint channels[3] = { p, p, p };
        countInto(channels, [&](size_t k, float count) { result.channelCounts[k][size_t(p)] = count; });
    }
    // The modulo keeps the indices inside the colour components: 3 colours give 0, 1, 2, while a
    // single one gives 0, 0, 0, which the shader bins without the division.
    const GLint meanChannels[3] = { 0, 1 % colourComponents, 2 % colourComponents };
    countInto(meanChannels, [&](size_t k, float count) { result.meanCounts[k] = count; });
    if (timer.isRunning())
        logPassTime(context, QStringLiteral("histogram(%1x%2)").arg(desc.width).arg(desc.height), timer.elapsedMs());
}

void histogram(const Context& context, const Image::Surface& surface, HistogramResult& result, size_t bins,
    std::pair<float, float> range)
{
    OglUtils::OglAutoTexture texture(Image::textureFromSurface(surface));
    // Nothing was uploaded, so the result is reset here because the texture overload, which would
    // do it, is not reached.
    if (texture.id() == 0) {
        resetResult(result, bins, range);
        return;
    }
    histogram(context, texture.id(), texture.desc(), result, bins, range);
}

} // namespace Qvx::GpGpu
