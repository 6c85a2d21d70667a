/*
 * Loads renderer plug-in libraries by table number, by path or by whole folder, with every route
 * ending in the load by path. Loading by number first checks the directory, earlier loads and, for
 * one plug-in, the hardware; the logged variant only adds messages around it. Only loads by number
 * enter the loaded list, so libraries loaded by path or folder do not count as loaded afterwards.
 * The directory must be set before loading by number or folder, and the renderer interface must
 * exist before any load can succeed.
 */
#include "iray/src/PluginMgr.h"

#include "iray/src/FileUtils.h"
#include "iray/src/HardwareMgr.h"
#include "iray/src/IRayContext.h"
#include "iray/src/LogMgr.h"
#include "iray/src/ScopedCurrentDir.h"
#include "iray/src/ScopedDllDirectory.h"
#include "ptsdk/IPluginConfiguration.h"

#include <algorithm>

namespace Qvx {
namespace IRay {

namespace {

// The position is the plug-in number, so new names belong at the end; moving
// "nvcuvid_video_decoder" away from 14 would detach it from the GPU check.
const char* const pluginNames[] = { "axf_importer", "blend_render", "cb_importer", "ct", "dds", "ffmpeg_video_decoder",
    "nv_freeimage", "iray_bridge_client", "iray_bridge_server", "libiray", "libirt", "libogl", "mi_exporter",
    "mi_importer", "nvcuvid_video_decoder", "screen_video" };

// Needs a GPU the hardware manager lists.
constexpr quint32 videoDecoderPlugin = 14;

struct ResultLine
{
    const char* text;
    int severity;
};

// One row per LoadResult value, in the order of the enum, because the result is used directly as
// the index.
const ResultLine resultLines[] = {
    { "   Plugin successfully loaded.", 0 },
    { "   Plugin already loaded.", 1 },
    { "   No plugin directory path defined.", 1 },
    { "   Plugin load failed.", 1 },
    { "   Plugin file not found.", 1 },
    { "   IRay not properly initialized.", 1 },
    { "   Plugin not supported by hardware.", 1 },
    { "   Unknown error.", 1 },
};

} // namespace

struct PluginMgr::Impl_
{
    // Borrowed, not owned: the context must outlive the manager, since logging and loading go
    // through it.
    Context* context;
    std::string directory;
    std::vector<std::string> extensions { "so" };
    std::vector<LoadedPlugin> loaded;

    // Without a log manager the message is dropped, so loading works before logging is set up.
    void log(const std::string& text, int severity) const
    {
        if (const std::shared_ptr<LogMgr>& logMgr = context->logMgr())
            logMgr->message(text.c_str(), nullptr, severity);
    }
};

namespace {

// The video decoder needs a GPU that the hardware manager lists.
bool hasGpu(Context* context)
{
    // An expired hardware manager counts as having no GPU.
    const std::shared_ptr<HardwareMgr> hardware = context->hardwareMgr().lock();
    if (!hardware)
        return false;
    std::vector<std::shared_ptr<HardwareMgr::ResourceDesc>> resources;
    hardware->resources(resources);
    return std::any_of(resources.begin(), resources.end(), [](const auto& r) { return r->type == 1; });
}

} // namespace

PluginMgr::PluginMgr(Context* context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    // One slot for each of the 16 table entries.
    impl_->loaded.reserve(16);
}

PluginMgr::~PluginMgr() = default;

std::string PluginMgr::pluginName(quint32 id)
{
    return id < std::size(pluginNames) ? pluginNames[id] : std::string();
}

const char* PluginMgr::resultLine(LoadResult result, int* severity)
{
    // The cast turns a negative value into a large one, so a single comparison covers both ends.
    // The severity stays untouched when null is returned.
    if (quint32(result) >= std::size(resultLines))
        return nullptr;
    if (severity != nullptr)
        *severity = resultLines[result].severity;
    return resultLines[result].text;
}

// The directory is kept even when it does not exist; that only logs a warning.
void PluginMgr::setDirectory(const std::string& directory)
{
    impl_->directory = directory;
    impl_->log("Plugin directory set to '" + directory + "'", 0);
    if (!directoryExists(directory))
        impl_->log("Plugin dir don't exist '" + directory + "'", 1);
}

const std::string& PluginMgr::directory() const
{
    return impl_->directory;
}

const std::vector<std::string>& PluginMgr::extensions() const
{
    return impl_->extensions;
}

const std::vector<PluginMgr::LoadedPlugin>& PluginMgr::loaded() const
{
    return impl_->loaded;
}

bool PluginMgr::isLoaded(quint32 id) const
{
    return std::any_of(
        impl_->loaded.begin(), impl_->loaded.end(), [id](const LoadedPlugin& plugin) { return plugin.id == id; });
}

// The file is checked before the renderer, so a missing file gives FileNotFound even when the
// renderer is not up. Loading by number relies on that result to go on to the next extension.
PluginMgr::LoadResult PluginMgr::loadPluginFile(const std::string& path)
{
    if (path.empty() || !fileExists(path))
        return FileNotFound;
    IRayContext* context = toIRayContext(impl_->context);
    if (context == nullptr || !context->neuray())
        return NotInitialized;
    ptsdk::Handle<ptsdk::IPlugin_configuration> plugins(
        context->neuray()->get_api_component<ptsdk::IPlugin_configuration>());
    if (!plugins) {
        impl_->log("Failed to get Plugin Configuration object", 1);
        return NotInitialized;
    }
    std::string folder;
    absoluteDirectory(folder, path);
    // Both guards live until the function returns, after the load call has finished, so the
    // plug-in's folder stays in effect for the whole load.
    IRayTools::ScopedDllDirectory dllDirectory(folder);
    IRayTools::ScopedCurrentDir currentDir(folder);
    return plugins->load_plugin_library(path.c_str()) == 0 ? Success : LoadFailed;
}

PluginMgr::LoadResult PluginMgr::loadPluginById(quint32 id)
{
    if (impl_->directory.empty())
        return NoDirectory;
    if (isLoaded(id))
        return AlreadyLoaded;
    if (id == videoDecoderPlugin && !hasGpu(impl_->context))
        return NotSupportedByHardware;
    // This is also the answer when there are no extensions to try. Only FileNotFound continues the
    // loop; success or another failure ends it. Number 9, for example, looks for "libiray.so" in
    // the directory.
    LoadResult result = FileNotFound;
    for (const std::string& extension : impl_->extensions) {
        std::string path;
        joinPath(path, impl_->directory, pluginName(id) + "." + extension);
        result = loadPluginFile(path);
        if (result == Success)
            impl_->loaded.push_back({ id, path });
        if (result != FileNotFound)
            return result;
        impl_->log("File not found: '" + path + "'", 1);
    }
    return result;
}

PluginMgr::LoadResult PluginMgr::loadPlugin(quint32 id)
{
    impl_->log("Loading plugin '" + pluginName(id) + "'...", 0);
    const LoadResult result = loadPluginById(id);
    int severity = 0;
    if (const char* line = resultLine(result, &severity))
        impl_->log(line, severity);
    return result;
}

bool PluginMgr::loadDirectory()
{
    std::vector<std::string> files;
    if (!listFiles(files, impl_->directory, {}, false))
        return true;
    // Each result is ignored, so one library that fails to load does not stop the rest.
    for (const std::string& file : files)
        if (std::find(impl_->extensions.begin(), impl_->extensions.end(), extension(file)) != impl_->extensions.end())
            loadPluginFile(file);
    return true;
}

} // namespace IRay
} // namespace Qvx
