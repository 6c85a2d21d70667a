#pragma once

// Brings the path-tracer library into the process and takes it out again: loads it from a folder, builds the
// context that owns every manager, loads the plug-ins, starts and stops the library. One instance, made by
// the path-tracer service; every call on the thread that owns it (the main thread). No lock of its own.

#include "iray/src/LogMgr.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

class IRayContext;

class IRayMgr : public QObject
{
    Q_OBJECT

public:
    struct InitDesc
    {
        // Holds the library file and its plug-ins.
        std::string libraryDirectory;
        // Registered with the log bridge before anything is loaded.
        std::vector<std::shared_ptr<LogMgr::Delegate>> logDelegates;
    };

    struct ConfigDesc
    {
        QStringList mdlSearchPaths;
        // Plug-in numbers (PluginMgr); empty: every plug-in of the library folder.
        std::vector<quint32> plugins;
    };

    // Results of `init`.
    enum InitResult
    {
        InitDone = 0,
        AlreadyInitialized = 1,
        ContextFailed = 2,
        NotAvailableOnThisSystem = 3, // never given here
        LoadFailed = 4,
    };

    IRayMgr();
    ~IRayMgr() override;

    int init(const InitDesc& desc);
    // Records the search folders and loads the plug-ins; before `start` only.
    bool configure(const ConfigDesc& desc);
    bool start(bool nonBlocking);
    bool stop(bool nonBlocking);
    // Destroys the context and unloads the library.
    bool deinit();
    bool isStarted() const;
    IRayContext* context() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
