#pragma once

// The path tracer's plug-ins: the fixed table of plug-ins by number, the folder they are installed in, and
// their loading through the library's plug-in configuration, each step reported through the log bridge.
// Made by the context in `init`; used on the thread that configures the path tracer, before it starts (no
// lock). Loading switches the process's current and search directories for the length of one load.

#include <QtGlobal>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

class Context;

class PluginMgr
{
public:
    enum LoadResult
    {
        Success = 0,
        AlreadyLoaded = 1,
        NoDirectory = 2,
        LoadFailed = 3,
        FileNotFound = 4,
        NotInitialized = 5,
        NotSupportedByHardware = 6,
        UnknownError = 7,
    };

    struct LoadedPlugin
    {
        quint32 id;
        std::string path;
    };

    explicit PluginMgr(Context* context);
    ~PluginMgr();
    PluginMgr(const PluginMgr&) = delete;
    PluginMgr& operator=(const PluginMgr&) = delete;

    // The file name of a plug-in library without its extension ("libiray" for 9); empty beyond the table.
    static std::string pluginName(quint32 id);
    // The line written after a reported load, with its severity; null beyond the table.
    static const char* resultLine(LoadResult result, int* severity = nullptr);

    void setDirectory(const std::string& directory);
    const std::string& directory() const;
    const std::vector<std::string>& extensions() const;
    const std::vector<LoadedPlugin>& loaded() const;

    bool isLoaded(quint32 id) const;
    // Loads the plug-in of that number from the directory and records it; the steps are logged.
    LoadResult loadPlugin(quint32 id);
    // The same without the log lines around it.
    LoadResult loadPluginById(quint32 id);
    // Loads one plug-in library; nothing is recorded.
    LoadResult loadPluginFile(const std::string& path);
    // Loads every plug-in library of the directory, records none and reports nothing; always true.
    bool loadDirectory();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
