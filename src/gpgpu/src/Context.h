#pragma once

#include "oglutils/src/GpuTimer.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglSampler.h"

#include <QString>
#include <memory>

namespace Qvx::OglUtils {
class OglContextData;
}

namespace Qvx::GpGpu {

// What every pass of this module shares on one GL context: a triangle covering the viewport, a buffer of
// point indices and the context's GL data. Create, use and release it with that context current, on one
// thread at a time.
struct Context
{
    static constexpr uint32_t kIndexPointCount = 0x100000;

    Context(OglUtils::OglContextData& glData, bool profiling);

    // 3 vertices: position (3 floats) then uv0 (2 floats); uv runs 0 to 1 across the viewport.
    OglUtils::VertexBuffer fullScreenTriangle;
    // kIndexPointCount vertices, vertex i holding the float i.
    OglUtils::VertexBuffer indexPoints;
    OglUtils::OglContextData* glData;
    // Each pass is timed with a GL query and logged on "GPGPU".
    bool profiling;
};

std::shared_ptr<Context> createContext(OglUtils::OglContextData& glData, bool profiling = false);

// "in_position" to position, "in_uv0" to uv0.
const OglUtils::OglAttributeEntry* fullScreenAttributes();
// "in_position" to position only.
const OglUtils::OglAttributeEntry* pointAttributes();

// Wrap GL_REPEAT in S and T, GL_NEAREST filters: the sampling of the measuring passes, ended by name 0.
const OglUtils::OglSamplerParam* nearestRepeatSampling();

// "<label> took <ms> ms" on "GPGPU" when the context profiles.
void logPassTime(const Context& context, const QString& label, double milliseconds);

// Starts `timer` when the context profiles; a pass that gets to its end logs the time with logPassTime.
void startPassTimer(const Context& context, OglUtils::OglTimer& timer);

// Whether the context's framebuffer, as last attached, can be drawn into; if not, logs an error on "GPGPU"
// naming the pass and the status. Passes refuse to draw into an incomplete target.
bool framebufferIsComplete(const Context& context, const QString& pass);

} // namespace Qvx::GpGpu
