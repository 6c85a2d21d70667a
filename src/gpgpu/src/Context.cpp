/*
 * Builds the geometry that the GPU passes draw from and offers them a few shared services. The
 * histogram draws the index points, the min/max reduction draws the triangle, and both take their
 * attribute and sampler tables from here. A pass attaches its target, asks framebufferIsComplete
 * before drawing and brackets its work with startPassTimer and logPassTime. The context keeps only
 * a pointer to the GL data, which must outlive it.
 */
#include "gpgpu/src/Context.h"

#include "gpgpu/src/GpGpuConstants.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"

#include <vector>

namespace Qvx::GpGpu {

namespace {

// Position takes 12 bytes, so uv0 starts at byte 12 of a 20-byte vertex; the constructor's stride
// of five floats must agree. The empty entry ends the table.
const OglUtils::VertexAttributeDesc kTriangleLayout[] = {
    { OglUtils::Position, 3, 0, 0 },
    { OglUtils::Uv0, 2, 3 * sizeof(float), 0 },
    {},
};

const OglUtils::VertexAttributeDesc kPointLayout[] = {
    { OglUtils::Position, 1, 0, 0 },
    {},
};

const OglUtils::OglAttributeEntry kFullScreenAttributes[] = {
    { OglUtils::Position, "in_position" },
    { OglUtils::Uv0, "in_uv0" },
    {},
};

const OglUtils::OglAttributeEntry kPointAttributes[] = {
    { OglUtils::Position, "in_position" },
    {},
};

const OglUtils::OglSamplerParam kNearestRepeat[] = {
    { GL_TEXTURE_WRAP_S, GL_REPEAT, {} },
    { GL_TEXTURE_WRAP_T, GL_REPEAT, {} },
    { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} },
    { GL_TEXTURE_MAG_FILTER, GL_NEAREST, {} },
    {},
};

} // namespace

Context::Context(OglUtils::OglContextData& data, bool profile)
    : fullScreenTriangle(3, kTriangleLayout, 5 * sizeof(float))
    , indexPoints(kIndexPointCount, kPointLayout, sizeof(float))
    , glData(&data)
    , profiling(profile)
{
    // One triangle twice the viewport's size: its uv reaches 1 exactly at the viewport's far edges.
    const float triangle[] = {
        -1.f, -1.f, 0.f, 0.f, 0.f, //
        3.f, -1.f, 0.f, 2.f, 0.f, //
        -1.f, 3.f, 0.f, 0.f, 2.f, //
    };
    fullScreenTriangle.upload(triangle, GL_STATIC_DRAW);
    // Floats hold integers exactly up to 2^24, and the largest index here is 2^20 - 1, so the
    // shader gets back the exact number.
    std::vector<float> indices(kIndexPointCount);
    for (uint32_t i = 0; i < kIndexPointCount; ++i)
        indices[i] = float(i);
    indexPoints.upload(indices.data(), GL_STATIC_DRAW);
}

std::shared_ptr<Context> createContext(OglUtils::OglContextData& glData, bool profiling)
{
    return std::make_shared<Context>(glData, profiling);
}

const OglUtils::OglAttributeEntry* fullScreenAttributes()
{
    return kFullScreenAttributes;
}

const OglUtils::OglAttributeEntry* pointAttributes()
{
    return kPointAttributes;
}

const OglUtils::OglSamplerParam* nearestRepeatSampling()
{
    return kNearestRepeat;
}

void logPassTime(const Context& context, const QString& label, double milliseconds)
{
    if (context.profiling)
        logDebugInfo(kGPGPULog) << label << " took " << milliseconds << " ms";
}

// Without profiling the timer is never started, and the passes then skip their log line because
// isRunning is false.
void startPassTimer(const Context& context, OglUtils::OglTimer& timer)
{
    if (context.profiling)
        timer.start();
}

bool framebufferIsComplete(const Context& context, const QString& pass)
{
    const OglUtils::OglFramebuffer& framebuffer = context.glData->framebuffer;
    if (framebuffer.isComplete())
        return true;
    // The status is printed as at least four hex digits, for example 0x8cd6 for an incomplete
    // attachment.
    logError(kGPGPULog,
        QStringLiteral("%1: the target framebuffer is incomplete (status 0x%2); nothing is drawn")
            .arg(pass)
            .arg(framebuffer.status(), 4, 16, QLatin1Char('0')));
    return false;
}

} // namespace Qvx::GpGpu
