/*
 * Asks GLX about the context current on the calling thread, and reads the adapter's identifiers
 * and memory through the Mesa renderer query. queryCurrentRenderer first finds the context's
 * screen, then checks the extension string of that screen, and only then resolves and calls the
 * entry point.
 */
#include "platform/src/GlxQueries.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <cstring>

namespace Qvx::Platform::Glx {

namespace {

// Matches whole words of a space-separated list: "GLX_EXT_a" is not found in "GLX_EXT_ab
// GLX_EXT_c", as a "b" follows it.
bool listsExtension(const char* list, const char* name)
{
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
        // The test for the list's start comes first, so p[-1] is never read before the string.
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

bool hasCurrentContext()
{
    return glXGetCurrentContext() != nullptr;
}

Function procAddress(const char* name)
{
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

bool queryCurrentRenderer(RendererInfo& out)
{
    GLXContext context = glXGetCurrentContext();
    Display* display = glXGetCurrentDisplay();
    if (context == nullptr || display == nullptr)
        return false;
    int screen = 0;
    if (glXQueryContext(display, context, GLX_SCREEN, &screen) != Success)
        return false;
    // GLVND hands out a stub for every name, so the pointer alone proves nothing: ask the extension list.
    if (!listsExtension(glXQueryExtensionsString(display, screen), "GLX_MESA_query_renderer"))
        return false;
    auto query = reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(
        procAddress("glXQueryCurrentRendererIntegerMESA"));
    if (query == nullptr)
        return false;
    unsigned int value[1] = { 0 };
    // The memory size is required; the later values are optional and keep the caller's contents
    // when their query fails.
    if (!query(GLX_RENDERER_VIDEO_MEMORY_MESA, value))
        return false;
    out.videoMemoryMiB = value[0];
    if (query(GLX_RENDERER_VENDOR_ID_MESA, value))
        out.vendorId = value[0];
    if (query(GLX_RENDERER_DEVICE_ID_MESA, value))
        out.deviceId = value[0];
    if (query(GLX_RENDERER_UNIFIED_MEMORY_ARCHITECTURE_MESA, value))
        out.unifiedMemory = value[0] != 0;
    return true;
}

} // namespace Qvx::Platform::Glx
