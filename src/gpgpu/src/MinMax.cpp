/*
 * Finds the smallest and largest value per component of a texture, a surface or a plain pixel
 * array. Small inputs are scanned on the CPU. Larger textures are halved repeatedly on the GPU,
 * with maxima and minima written to two attachments in one pass, until the larger side is at most
 * 64; that remainder is read back and scanned by minMaxOfPixels. Surfaces are either scanned
 * directly or uploaded and sent through the texture path. Components the input lacks are reported
 * as 0.
 */
#include "gpgpu/src/MinMax.h"

#include "gpgpu/src/Context.h"
#include "gpgpu/src/SurfaceTextures.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/PixelStoreGuard.h"
#include "utils/src/Half.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Qvx::GpGpu {

namespace {

// Each destination texel takes the extremes of its 2 x 2 block of the valid source area; blocks that pass
// the edge of an odd-sized area repeat its last row or column, so every texel is seen.
const char* const kReduceVertexShader = R"(#version 330
in vec4 in_position;
void main()
{
    gl_Position = in_position;
}
)";

const char* const kReduceFragmentShader = R"(#version 330
uniform sampler2D src0;
uniform sampler2D src1;
uniform ivec2 src_size;
layout(location = 0) out vec4 ocolor0;
layout(location = 1) out vec4 ocolor1;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy) * 2;
    ivec2 q = min(p + ivec2(1), src_size - ivec2(1));
    ocolor0 = max(max(texelFetch(src0, p, 0), texelFetch(src0, ivec2(q.x, p.y), 0)),
        max(texelFetch(src0, ivec2(p.x, q.y), 0), texelFetch(src0, q, 0)));
    ocolor1 = min(min(texelFetch(src1, p, 0), texelFetch(src1, ivec2(q.x, p.y), 0)),
        min(texelFetch(src1, ivec2(p.x, q.y), 0), texelFetch(src1, q, 0)));
}
)";

// Textures whose two sides are both below this are read back whole; a side of 64 already goes to
// the reduction.
constexpr int kCpuMaxSide = 64;

// Running extremes over samples of up to four components. The first sample sets both ends, because
// starting from 0 would report a minimum of 0 for data that lies between 3 and 5. With no sample
// the result keeps its defaults.
struct Accumulator
{
    MinMax result;
    bool seen = false;

    void add(const float* v, int channels)
    {
        if (!seen) {
            for (int i = 0; i < channels; ++i)
                result.max[size_t(i)] = result.min[size_t(i)] = v[i];
            seen = true;
            return;
        }
        for (int i = 0; i < channels; ++i) {
            result.max[size_t(i)] = std::max(result.max[size_t(i)], v[i]);
            result.min[size_t(i)] = std::min(result.min[size_t(i)], v[i]);
        }
    }
    void merge(const MinMax& other)
    {
        const float* mx = other.max.data();
        const float* mn = other.min.data();
        add(mx, 4);
        add(mn, 4);
    }
};

// Expects tightly packed pixels with no padding between rows, and at most 4 channels, the size of
// v.
template <class T, class ToFloat> MinMax measure(const void* pixels, int channels, size_t count, ToFloat toFloat)
{
    Accumulator acc;
    const T* p = static_cast<const T*>(pixels);
    float v[4];
    for (size_t i = 0; i < count; ++i, p += channels) {
        for (int c = 0; c < channels; ++c)
            v[c] = toFloat(p[c]);
        acc.add(v, channels);
    }
    return acc.result;
}

// Reading a texture as GL_RGBA fills absent green and blue with 0 and absent alpha with 1. Without
// this step a one-component texture would report an alpha of 1.
void keepComponents(MinMax& m, uint32_t components)
{
    for (uint32_t i = components; i < 4; ++i)
        m.max[i] = m.min[i] = 0.f;
}

// Surface rows as normalised floats in red-first order, the way a sampler would read them.
MinMax measureSurface(const Image::Surface& surface)
{
    const Image::PixelFormat format = surface.format();
    const int channels = Image::channelCount(format);
    const bool bgr = Image::isBgr(format);
    Accumulator acc;
    // One row is converted at a time and fetched through row(y), so the rows of the surface need
    // not follow each other directly in memory.
    std::vector<float> row(size_t(surface.width()) * size_t(channels));
    for (int32_t y = 0; y < surface.height(); ++y) {
        const uint8_t* bytes = surface.row(y);
        for (size_t i = 0; i < row.size(); ++i) {
            switch (Image::componentType(format)) {
            case Image::LUM8:
                row[i] = bytes[i] / 255.f;
                break;
            case Image::LUM16:
                row[i] = reinterpret_cast<const uint16_t*>(bytes)[i] / 65535.f;
                break;
            case Image::LUM16F:
                row[i] = halfToFloat(reinterpret_cast<const uint16_t*>(bytes)[i]);
                break;
            default:
                row[i] = reinterpret_cast<const float*>(bytes)[i];
                break;
            }
        }
        for (int32_t x = 0; x < surface.width(); ++x) {
            float* v = row.data() + size_t(x) * size_t(channels);
            // Swapped after the conversion, so that index 0 of the result is red whatever the
            // order in memory.
            if (bgr)
                std::swap(v[0], v[2]);
            acc.add(v, channels);
        }
    }
    return acc.result;
}

// Side divided by 2^times, rounded up and never below 1. Rounding up once equals rounding up at
// each halving: 101 gives 51 and then 26, and halved(101, 2) is 104 >> 2 = 26. The sum is made in
// 64 bits so that a large side cannot overflow.
int32_t halved(int32_t side, int times)
{
    return std::max<int32_t>(1, int32_t((int64_t(side) + (int64_t(1) << times) - 1) >> times));
}

// Float texels carry negative values and values above 1 through the passes unclamped.
OglUtils::OglAutoTexture floatTarget(int32_t width, int32_t height)
{
    OglUtils::OglTextureDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.internalFormat = GL_RGBA32F;
    return OglUtils::OglAutoTexture::create(desc);
}

} // namespace

// Integer formats keep their raw range here: a byte of 255 counts as 255, whereas measureSurface
// makes it 1. Null pixels, a count of 0 and formats not listed give a default MinMax.
MinMax minMaxOfPixels(const void* pixels, GLenum internalFormat, size_t count)
{
    if (pixels == nullptr || count == 0)
        return {};
    const auto byValue = [](auto v) { return float(v); };
    const auto fromHalf = [](uint16_t v) { return halfToFloat(v); };
    switch (internalFormat) {
    case GL_RED:
    case GL_R8:
        return measure<uint8_t>(pixels, 1, count, byValue);
    case GL_RG8:
        return measure<uint8_t>(pixels, 2, count, byValue);
    case GL_RGBA8:
        return measure<uint8_t>(pixels, 4, count, byValue);
    case GL_R16:
        return measure<uint16_t>(pixels, 1, count, byValue);
    case GL_RG16:
        return measure<uint16_t>(pixels, 2, count, byValue);
    case GL_RGBA16:
        return measure<uint16_t>(pixels, 4, count, byValue);
    case GL_R16F:
        return measure<uint16_t>(pixels, 1, count, fromHalf);
    case GL_RG16F:
        return measure<uint16_t>(pixels, 2, count, fromHalf);
    case GL_RGBA16F:
        return measure<uint16_t>(pixels, 4, count, fromHalf);
    case GL_R32F:
        return measure<float>(pixels, 1, count, byValue);
    case GL_RG32F:
        return measure<float>(pixels, 2, count, byValue);
    case GL_RGBA32F:
        return measure<float>(pixels, 4, count, byValue);
    default:
        return {};
    }
}

MinMax minMax(const Context& context, const OglUtils::OglTexture& texture)
{
    const int32_t width = int32_t(texture.desc.width);
    const int32_t height = int32_t(texture.desc.height);
    const uint32_t components = sampledComponents(texture.id, texture.desc.internalFormat);
    if (width <= 0 || height <= 0 || components == 0)
        return {};

    // Index of the highest set bit of the larger side.
    int highestBit = 0;
    // Counts the halvings down to 1: a side of 100 takes 6 and a side of 64 also takes 6.
    for (int32_t side = std::max(width, height); side > 1; side >>= 1)
        ++highestBit;

    MinMax result;
    if (std::max(width, height) < kCpuMaxSide) {
        // Four floats per texel whatever the format, since the readback asks for GL_RGBA.
        std::vector<float> pixels(size_t(width) * size_t(height) * 4);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        {
            const OglUtils::PixelStoreGuard store(OglUtils::PixelStoreGuard::Pack, 4, 0);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        result = minMaxOfPixels(pixels.data(), GL_RGBA32F, size_t(width) * size_t(height));
        keepComponents(result, components);
        return result;
    }

    // At least 1, because the larger side is 64 or more here. The larger side ends between 32 and
    // 64: 1000 has highest bit 9, takes 4 passes and ends at 63.
    const int levels = highestBit - 5;
    OglUtils::OglTimer timer;
    startPassTimer(context, timer);
    // Ping-pong pairs, element 0 the maxima and element 1 the minima.
    OglUtils::OglAutoTexture pairs[2][2] = {
        { floatTarget(halved(width, 1), halved(height, 1)), floatTarget(halved(width, 1), halved(height, 1)) },
        { floatTarget(halved(width, 2), halved(height, 2)), floatTarget(halved(width, 2), halved(height, 2)) },
    };

    const OglUtils::OglProgram* program
        = context.glData->programCache.program(kReduceVertexShader, kReduceFragmentShader, fullScreenAttributes());
    OglUtils::OglProgram::Binder binder(*program);
    OglUtils::OglVertexAttribBinder attributes(context.fullScreenTriangle, program->attributeLocations());
    const OglUtils::OglSamplerParam* params = nearestRepeatSampling();
    // Both samplers start on the source texture, since the first pass draws its maxima and minima
    // from the same texels.
    OglUtils::OglProgram::TextureBinding maxima(binder, "src0", texture.id, params, nullptr);
    OglUtils::OglProgram::TextureBinding minima(binder, "src1", texture.id, params, nullptr);
    const GLenum twoBuffers[] = { GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1 };

    // For 1000 x 600 the passes write 500 x 300, 250 x 150, 125 x 75 and 63 x 38. The two pairs
    // are sized for the first two passes and hold the smaller later ones in a corner.
    for (int j = 0; j < levels; ++j) {
        // Even passes write pair 0 and odd ones pair 1, while the source is the pair just written.
        // A pass therefore never samples a texture it is drawing into.
        OglUtils::OglAutoTexture* destination = pairs[j % 2];
        const OglUtils::OglTexture colours[] = { destination[0].texture(), destination[1].texture() };
        context.glData->framebufferBinder.attachTextures(colours, colours + 2, OglUtils::OglTexture {});
        if (!framebufferIsComplete(context, QStringLiteral("minmax")))
            return {};
        glDrawBuffers(2, twoBuffers);
        if (j > 0) {
            OglUtils::OglAutoTexture* source = pairs[(j - 1) % 2];
            maxima.rebind(source[0].id(), params, nullptr);
            minima.rebind(source[1].id(), params, nullptr);
        }
        const GLint sourceSize[2] = { halved(width, j), halved(height, j) };
        // This is the area the previous pass filled, not the size of the texture. From the third
        // pass on, a reused target still holds older texels outside that area, and the clamp in
        // the shader keeps them out.
        OglUtils::setIVec2(binder.uniform("src_size"), sourceSize);
        OglUtils::OglStates states;
        states.viewport = { { 0, 0, halved(width, j + 1), halved(height, j + 1) } };
        context.glData->setStates(states);
        attributes.drawArrays(GL_TRIANGLES, 0, 3);
    }

    // Back to a single draw buffer, so that later passes with one output do not inherit the
    // second.
    const GLenum oneBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &oneBuffer);
    const int32_t finalWidth = halved(width, levels);
    const int32_t finalHeight = halved(height, levels);
    const size_t count = size_t(finalWidth) * size_t(finalHeight);
    // Room for two images of four floats per texel, the minima first and the maxima behind them.
    // They are scanned together as count * 2 pixels.
    std::vector<float> pixels(count * 8);
    const OglUtils::PixelStoreGuard store(OglUtils::PixelStoreGuard::Pack, 4, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(0, 0, finalWidth, finalHeight, GL_RGBA, GL_FLOAT, pixels.data());
    // Reading attachment 0 last also leaves it selected as the read buffer.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, finalWidth, finalHeight, GL_RGBA, GL_FLOAT, pixels.data() + count * 4);
    // The maxima image gives the maximum and the minima image the minimum; neither can pass the other.
    result = minMaxOfPixels(pixels.data(), GL_RGBA32F, count * 2);
    keepComponents(result, components);
    if (timer.isRunning())
        logPassTime(context, QStringLiteral("minmax(%1x%2)").arg(width).arg(height), timer.elapsedMs());
    return result;
}

MinMax minMax(const Context& context, const Image::Surface& surface)
{
    if (!surface.hasData() || surface.width() <= 0 || surface.height() <= 0)
        return {};
    const int channels = Image::channelCount(surface.format());
    // One short side is enough for the CPU scan, so a strip of 4000 x 20 is never uploaded.
    if (surface.width() <= 32 || surface.height() <= 32)
        return measureSurface(surface);
    OglUtils::OglAutoTexture texture(Image::textureFromSurface(surface));
    if (texture.id() == 0)
        return {};
    MinMax result = minMax(context, texture.texture());
    // Limits the result to the surface's own channels, whatever number the uploaded texture
    // reported.
    keepComponents(result, uint32_t(channels));
    return result;
}

} // namespace Qvx::GpGpu
