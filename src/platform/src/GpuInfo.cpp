/*
 * Builds one record of the current OpenGL driver and settles on a single video-memory size from
 * several sources. query reads the driver strings, collects up to four readings in KiB and passes
 * them to chooseVideoMemory, which turns the winner into bytes. hasExtension guards the
 * vendor-specific queries, and the Mesa figures come through GlxQueries. The choice itself needs
 * no context; the driver queries work on the one current on the calling thread.
 */
#include "platform/src/GpuInfo.h"

#include "platform/src/GlxQueries.h"

#include <GL/glew.h>
#include <QSettings>
#include <cstring>

namespace Qvx::Platform {

namespace {

// Not every GL header of the distribution carries these vendor tokens.
constexpr GLenum kGpuMemoryInfoDedicatedVidmemNvx = 0x9047;
constexpr GLenum kTextureFreeMemoryAti = 0x87FC;

QString glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// An integer answer of the driver, read only when the extension is listed (else the query is an error).
std::optional<uint64_t> integerReading(const char* extension, GLenum name)
{
    if (!GpuInfo::hasExtension(extension))
        return std::nullopt;
    // Room for four integers, because the ATI query writes four; the first is the total free
    // memory.
    GLint values[4] = { 0, 0, 0, 0 };
    glGetIntegerv(name, values);
    // A value of zero or less counts as no answer, which also keeps the cast from turning a
    // negative number into a huge size.
    if (values[0] <= 0)
        return std::nullopt;
    return static_cast<uint64_t>(values[0]);
}

std::optional<uint64_t> settingReading()
{
    bool ok = false;
    const qulonglong mib = QSettings().value(videoMemorySettingKey()).toULongLong(&ok);
    if (!ok || mib == 0)
        return std::nullopt;
    // The setting is in MiB and the readings in KiB: 3072 becomes 3145728.
    return static_cast<uint64_t>(mib) * 1024u;
}

} // namespace

QString videoMemorySettingKey()
{
    return QStringLiteral("Platform/videoMemoryMB");
}

VideoMemory chooseVideoMemory(const VideoMemoryReadings& readings)
{
    const std::pair<const std::optional<uint64_t>*, VideoMemorySource> order[] = {
        { &readings.mesaKiB, VideoMemorySource::MesaQueryRenderer },
        { &readings.nvxKiB, VideoMemorySource::NvxGpuMemoryInfo },
        { &readings.atiKiB, VideoMemorySource::AtiMeminfo },
        { &readings.settingKiB, VideoMemorySource::Setting },
    };
    for (const auto& [reading, source] : order) {
        // Skipping zeros lets a later source answer: with mesa 0, nvx empty and ati 2048, the
        // result is 2097152 bytes from AtiMeminfo.
        if (reading->has_value() && **reading != 0)
            return { **reading * 1024u, source };
    }
    return {};
}

bool GpuInfo::hasCurrentContext()
{
    return Glx::hasCurrentContext();
}

bool GpuInfo::hasExtension(const char* name)
{
    if (!hasCurrentContext())
        return false;
    // Resolved by hand: this may run before GLEW is started, and the core profile has no GL_EXTENSIONS string.
    auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(Glx::procAddress("glGetStringi"));
    if (getStringi == nullptr)
        return false;
    // Stays 0 if the driver rejects the query, as a context older than GL 3.0 may, and the loop
    // then finds nothing.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* extension = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (extension != nullptr && std::strcmp(reinterpret_cast<const char*>(extension), name) == 0)
            return true;
    }
    return false;
}

GpuInfo GpuInfo::query()
{
    GpuInfo info;
    if (!hasCurrentContext())
        return info;
    info.vendor = glString(GL_VENDOR);
    info.renderer = glString(GL_RENDERER);
    info.version = glString(GL_VERSION);
    info.glslVersion = glString(GL_SHADING_LANGUAGE_VERSION);

    VideoMemoryReadings readings;
    Glx::RendererInfo renderer;
    if (Glx::queryCurrentRenderer(renderer)) {
        info.pciVendorId = renderer.vendorId;
        info.pciDeviceId = renderer.deviceId;
        info.unifiedMemory = renderer.unifiedMemory;
        // Widened before multiplying: 4194304 MiB times 1024 is 2^32 and would wrap to 0 in 32
        // bits.
        readings.mesaKiB = static_cast<uint64_t>(renderer.videoMemoryMiB) * 1024u;
    }
    readings.nvxKiB = integerReading("GL_NVX_gpu_memory_info", kGpuMemoryInfoDedicatedVidmemNvx);
    readings.atiKiB = integerReading("GL_ATI_meminfo", kTextureFreeMemoryAti);
    readings.settingKiB = settingReading();
    info.videoMemory = chooseVideoMemory(readings);
    return info;
}

} // namespace Qvx::Platform
