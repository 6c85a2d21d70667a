#pragma once

#include <cstdint>

// The GLX side of the GPU queries, kept apart: GLX pulls in the X11 headers, whose macros (None, Bool,
// Status) must not reach code that includes glew.h.
namespace Qvx::Platform::Glx {

bool hasCurrentContext();

// An entry point of the current GL library by name, null when unknown.
using Function = void (*)();
Function procAddress(const char* name);

struct RendererInfo
{
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t videoMemoryMiB = 0;
    bool unifiedMemory = false;
};

// GLX_MESA_query_renderer for the current context; false when the extension is absent or no context is current.
bool queryCurrentRenderer(RendererInfo& out);

} // namespace Qvx::Platform::Glx
