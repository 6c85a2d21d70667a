/*
 * Decides whether samplers may ask for anisotropic filtering. A process-wide mode either forces
 * the answer or leaves it to the renderer string of the current context, whose verdict is cached
 * after the first successful read. Both values are atomics inside functions, so they exist from
 * their first use and may be read from several threads.
 */
#include "paintengine/src/core/EngineSamplingCost.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>

namespace Qvx::PaintEngine {

namespace {

std::atomic<EngineSamplingMode>& mode()
{
    static std::atomic<EngineSamplingMode> m { EngineSamplingMode::FromDevice };
    return m;
}

// -1 until read, then 0 or 1.
std::atomic<int>& softwareDevice()
{
    static std::atomic<int> known { -1 };
    return known;
}

bool currentDeviceIsSoftware()
{
    int known = softwareDevice().load();
    if (known < 0) {
        const GLubyte* renderer = glGetString(GL_RENDERER);
        // The caller then treats the device as a GPU for now; nothing is cached.
        if (!renderer)
            return false; // no current context: ask again later
        known = isSoftwareRasterizer(reinterpret_cast<const char*>(renderer)) ? 1 : 0;
        softwareDevice().store(known);
    }
    return known == 1;
}

} // namespace

bool isSoftwareRasterizer(const char* renderer)
{
    if (!renderer)
        return false;
    std::string name(renderer);
    // The cast in the parameter matters, as tolower is undefined for negative char values. Lower
    // case lets "SwiftShader" match "swiftshader".
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* software : { "llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer" })
        if (name.find(software) != std::string::npos)
            return true;
    return false;
}

void setEngineSamplingMode(EngineSamplingMode m)
{
    mode().store(m);
}

EngineSamplingMode engineSamplingMode()
{
    return mode().load();
}

bool engineAffordsAnisotropy()
{
    switch (mode().load()) {
    case EngineSamplingMode::GpuQuality:
        return true;
    case EngineSamplingMode::Bounded:
        return false;
    case EngineSamplingMode::FromDevice:
        break;
    }
    return !currentDeviceIsSoftware();
}

// With 8 wanted, the result is 8 on a GPU in FromDevice mode and 1 in Bounded mode.
GLint engineAnisotropy(GLint wanted)
{
    return engineAffordsAnisotropy() ? wanted : 1;
}

} // namespace Qvx::PaintEngine
