#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Qvx::Platform {

// Where a video-memory figure came from.
enum class VideoMemorySource
{
    None, // nothing answered: the size is unknown (0)
    MesaQueryRenderer, // GLX_MESA_query_renderer, the adapter's whole video memory
    NvxGpuMemoryInfo, // GL_NVX_gpu_memory_info, dedicated video memory
    AtiMeminfo, // GL_ATI_meminfo, free texture memory (the driver gives no total)
    Setting, // the "Platform/videoMemoryMB" setting, for drivers that answer none of the above
};

// What the driver answered to each video-memory query, in KiB; empty when the query is not available.
struct VideoMemoryReadings
{
    std::optional<uint64_t> mesaKiB;
    std::optional<uint64_t> nvxKiB;
    std::optional<uint64_t> atiKiB;
    std::optional<uint64_t> settingKiB;
};

struct VideoMemory
{
    uint64_t bytes = 0;
    VideoMemorySource source = VideoMemorySource::None;
};

// The first non-zero reading in the order of the members of VideoMemoryReadings. Pure.
VideoMemory chooseVideoMemory(const VideoMemoryReadings& readings);

// The OpenGL driver behind the context current on the calling thread. Only GL 1.1 entry points and entry
// points resolved through GLX are used, so a query works before GLEW is started.
struct GpuInfo
{
    QString vendor; // GL_VENDOR
    QString renderer; // GL_RENDERER
    QString version; // GL_VERSION
    QString glslVersion; // GL_SHADING_LANGUAGE_VERSION
    // PCI identifiers of the adapter as GLX_MESA_query_renderer reports them; 0 when unknown (software
    // renderers answer 0xFFFFFFFF).
    uint32_t pciVendorId = 0;
    uint32_t pciDeviceId = 0;
    bool unifiedMemory = false; // the video memory is system memory (integrated or software renderers)
    VideoMemory videoMemory;

    // Whether a GL context is current on the calling thread.
    static bool hasCurrentContext();
    // A record of the current context; a default record (empty strings, no memory) when none is current.
    static GpuInfo query();
    // Whether the current context lists the extension; false without a context.
    static bool hasExtension(const char* name);
};

// The settings key read when no driver query gives the video memory: the size in MiB.
QString videoMemorySettingKey();

} // namespace Qvx::Platform
