/*
 * Drives the path-tracer library through its life: `init` loads it and builds the context,
 * `configure` loads plug-ins, `start` and `stop` run it, and `deinit` tears it all down. The calls
 * share one state block, whose `ready` flag opens the later steps only after a complete `init`.
 * Plug-ins must be in before `start`, since `configure` refuses a started library, and the search
 * folders it records reach the module manager only once `start` has succeeded. After `deinit` the
 * same manager can be initialised again.
 */
#include "iray/src/IRayMgr.h"

#include "iray/src/IRayContext.h"
#include "iray/src/InitInfo.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/PluginMgr.h"

namespace Qvx {
namespace IRay {

namespace {

constexpr const char* headerApiVersion = "4.0";

// Called only with non-zero results: -1 has its own text, and any other code, say -2, reads as
// unmanaged.
const char* failureText(ptsdk::Sint32 result)
{
    return result == -1 ? "   Unspecified failure" : "   Unmanaged Error Code";
}

// The video decoder, which a machine without a suitable GPU refuses; configuration goes on without it.
constexpr quint32 videoDecoderPlugin = 14;

} // namespace

struct IRayMgr::Impl_
{
    InitDesc initDesc;
    ConfigDesc configDesc;
    std::unique_ptr<IRayContext> context;
    // Non-null from the first `init` attempt until `deinit`, even when that attempt failed, so a
    // second `init` after LoadFailed answers AlreadyInitialized.
    std::shared_ptr<IRayTools::InitInfo> initInfo;
    // Whether the last `init` gave 0: a manager whose init failed allows nothing but destruction.
    bool ready = false;
};

IRayMgr::IRayMgr()
    : impl_(std::make_unique<Impl_>())
{
}

IRayMgr::~IRayMgr()
{
    impl_->initInfo.reset();
    impl_->context.reset();
}

int IRayMgr::init(const InitDesc& desc)
{
    Impl_& d = *impl_;
    if (d.initInfo)
        return AlreadyInitialized;
    d.initDesc = desc;
    d.initInfo = std::make_shared<IRayTools::InitInfo>();
    auto logMgr = std::make_shared<LogMgr>();
    for (const std::shared_ptr<LogMgr::Delegate>& delegate : d.initDesc.logDelegates)
        logMgr->addDelegate(delegate);
    if (!d.initInfo->load(d.initDesc.libraryDirectory, logMgr, nullptr))
        return LoadFailed;
    const ptsdk::Handle<ptsdk::INeuray>& neuray = d.initInfo->neuray;
    const std::string requested = std::to_string(ptsdk::NEURAY_API_VERSION);
    // `load` succeeds once the factory function is found, so the interface itself can still be
    // null here.
    if (!neuray) {
        logMgr->warning("The neuray library failed to load and to provide the mi::neuraylib::INeuray interface for "
                        "the API version "
            + requested);
        return LoadFailed;
    }
    logMgr->info("neuray header  API interface version = " + requested);
    logMgr->info(std::string("neuray header  API version           = ") + headerApiVersion);
    logMgr->info("neuray library API interface version = " + std::to_string(neuray->get_interface_version()));
    const char* version = neuray->get_version();
    logMgr->info(std::string("neuray library build version string  = ") + (version != nullptr ? version : ""));
    d.context = std::make_unique<IRayContext>(d.initInfo);
    if (!d.context->init(logMgr)) {
        logMgr->warning("IRay context creation failed");
        return ContextFailed;
    }
    d.ready = true;
    return InitDone;
}

bool IRayMgr::configure(const ConfigDesc& desc)
{
    Impl_& d = *impl_;
    if (!d.ready)
        return false;
    if (d.initInfo->neuray && d.initInfo->neuray->get_status() == ptsdk::INeuray::STARTED)
        return false;
    if (&desc != &d.configDesc)
        d.configDesc = desc;
    const std::shared_ptr<PluginMgr> plugins = d.context->pluginMgr().lock();
    if (!plugins)
        return false;
    plugins->setDirectory(d.initDesc.libraryDirectory);
    if (d.configDesc.plugins.empty()) {
        plugins->loadDirectory();
        return true;
    }
    // Stops at the first plug-in that fails, and those loaded before it are not unloaded here.
    // With {14, 3}, a decoder refused by the hardware is skipped and 3 is still tried; the same
    // refusal for 3 ends the call with false.
    for (const quint32 id : d.configDesc.plugins) {
        const PluginMgr::LoadResult result = plugins->loadPlugin(id);
        if (result == PluginMgr::Success || (result == PluginMgr::NotSupportedByHardware && id == videoDecoderPlugin))
            continue;
        return false;
    }
    return true;
}

bool IRayMgr::start(bool nonBlocking)
{
    Impl_& d = *impl_;
    if (!d.ready)
        return false;
    const std::shared_ptr<LogMgr> logMgr = d.context->logMgr();
    logMgr->info("Starting IRay...");
    const ptsdk::Sint32 result = d.initInfo->neuray->start(!nonBlocking);
    if (result != 0) {
        logMgr->warning(failureText(result));
        return false;
    }
    logMgr->info("   Done.");
    d.context->onLibraryStarted();
    // The MDL search folders of the configuration, now that the standard modules are in.
    if (const std::shared_ptr<MDLModuleMgr> modules = d.context->mdlModuleMgr().lock()) {
        std::vector<std::string> paths;
        for (const QString& path : d.configDesc.mdlSearchPaths)
            paths.push_back(path.toStdString());
        modules->addSearchPaths(paths);
    }
    return true;
}

bool IRayMgr::stop(bool nonBlocking)
{
    Impl_& d = *impl_;
    if (!d.ready || !d.initInfo->neuray)
        return false;
    const std::shared_ptr<LogMgr> logMgr = d.context->logMgr();
    logMgr->info("Stoping IRay...");
    // The context is told before the shutdown, while its managers can still reach a running
    // library.
    d.context->onLibraryStopping();
    const ptsdk::Sint32 result = d.initInfo->neuray->shutdown(!nonBlocking);
    if (result != 0) {
        logMgr->warning(failureText(result));
        return false;
    }
    logMgr->info("   Done.");
    return true;
}

bool IRayMgr::deinit()
{
    Impl_& d = *impl_;
    if (!d.ready)
        return false;
    // This copy keeps the log alive past the context, because `unload` still reports through it.
    // The order below matters: the context and the main interface hold objects whose code lives in
    // the library, so they must be released before it is unloaded.
    const std::shared_ptr<LogMgr> logMgr = d.context->logMgr();
    d.context->deinit();
    d.context.reset();
    d.initInfo->neuray.reset();
    d.initInfo->unload(logMgr);
    d.initInfo.reset();
    d.ready = false;
    return true;
}

bool IRayMgr::isStarted() const
{
    return impl_->initInfo && impl_->initInfo->neuray
        && impl_->initInfo->neuray->get_status() == ptsdk::INeuray::STARTED;
}

// Null before `init` and after `deinit`. After ContextFailed it still gives the context whose init
// failed, so rely on the result of `init`, not on this pointer.
IRayContext* IRayMgr::context() const
{
    return impl_->context.get();
}

} // namespace IRay
} // namespace Qvx
