#include "Canvas.h"
#include "Data.h"
#include "Database.h"
#include "Logging.h"
#include "MdlImport.h"
#include "Plugins.h"
#include "RenderingConfiguration.h"
#include "ptsdk/IFactory.h"
#include "ptsdk/INeuray.h"

#include <thread>

namespace ptsdk::core {

namespace {

// Four parts: version, build, what it is, platform.
constexpr const char* versionText = "1.0.0, build 200.1, Tavrel Limnex path tracer, linux-x86-64";

class Factory : public InterfaceImpl<IFactory>
{
public:
    IData* create(const char* type_name) override { return createValue(type_name); }
};

class Neuray : public InterfaceImpl<INeuray>
{
public:
    Neuray()
        : logging_(new Logging())
        , plugins_(new Plugins(logging_, status_))
        , renderingConfiguration_(new RenderingConfiguration(plugins_))
    {
    }

    ~Neuray() override
    {
        join();
        std::lock_guard<std::mutex> lock(componentsMutex_);
        if (database_)
            database_->clear();
    }

    Uint32 get_interface_version() const override { return NEURAY_API_VERSION; }
    const char* get_version() const override { return versionText; }
    Uint32 get_status() const override { return *status_; }

    // Start-up and shut-down run on a thread of the library's own, as the real work of a renderer would; a
    // blocking call waits for it.
    Sint32 start(bool blocking) override
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        join();
        if (*status_ != PRE_STARTING)
            return -1;
        *status_ = STARTING;
        worker_ = std::thread([this] {
            logging_->log(MESSAGE_SEVERITY_INFO, "MAIN", "Starting.");
            {
                std::lock_guard<std::mutex> components(componentsMutex_);
                database_ = new Database(logging_,
                    [plugins = plugins_](const char* name) { return plugins->has(PLUGIN_TYPE_RENDERER, name); });
                database_->seed("mdl::<builtins>", createBuiltinsModule());
            }
            if (plugins_->count(PLUGIN_TYPE_RENDERER) == 0)
                logging_->log(MESSAGE_SEVERITY_WARNING, "MAIN", "No renderer plug-in is loaded: nothing can render.");
            *status_ = STARTED;
        });
        if (blocking)
            join();
        return 0;
    }

    Sint32 shutdown(bool blocking) override
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        join();
        if (*status_ != STARTED)
            return -1;
        *status_ = SHUTTINGDOWN;
        worker_ = std::thread([this] {
            Handle<Database> database;
            {
                std::lock_guard<std::mutex> components(componentsMutex_);
                database = std::move(database_);
            }
            database->clear();
            logging_->log(MESSAGE_SEVERITY_INFO, "MAIN", "Shut down.");
            *status_ = SHUTDOWN;
        });
        if (blocking)
            join();
        return 0;
    }

    IInterface* get_api_component(const Uuid& interface_id) const override
    {
        if (IInterface* logging = logging_->get_interface(interface_id))
            return logging;
        if (IInterface* plugins = plugins_->get_interface(interface_id))
            return plugins;
        if (IInterface* factory = factory_->get_interface(interface_id))
            return factory;
        if (IInterface* configuration = renderingConfiguration_->get_interface(interface_id))
            return configuration;
        if (IInterface* images = imageApi_->get_interface(interface_id))
            return images;
        if (IInterface* import = mdlImport_->get_interface(interface_id))
            return import;
        if (IInterface* mdl = mdlFactory_->get_interface(interface_id))
            return mdl;
        if (interface_id == IDatabase::IID()) {
            std::lock_guard<std::mutex> lock(componentsMutex_);
            if (database_ && *status_ == STARTED)
                return database_->get_interface(interface_id);
        }
        return nullptr;
    }

private:
    void join()
    {
        if (worker_.joinable())
            worker_.join();
    }

    std::shared_ptr<std::atomic<Uint32>> status_ = std::make_shared<std::atomic<Uint32>>(PRE_STARTING);
    Handle<Logging> logging_;
    Handle<Plugins> plugins_;
    Handle<RenderingConfiguration> renderingConfiguration_;
    Handle<Factory> factory_ { new Factory() };
    Handle<ImageApi> imageApi_ { new ImageApi() };
    Handle<MdlImport> mdlImport_ { new MdlImport(renderingConfiguration_) };
    Handle<MdlFactory> mdlFactory_ { new MdlFactory() };
    mutable std::mutex componentsMutex_;
    Handle<Database> database_;
    std::mutex runMutex_;
    std::thread worker_;
};

} // namespace

} // namespace ptsdk::core

// The library's only export.
extern "C" __attribute__((visibility("default"))) ptsdk::INeuray* mi_neuray_factory(
    ptsdk::IAllocator* allocator, ptsdk::Uint32 version)
{
    if (allocator != nullptr || version != ptsdk::NEURAY_API_VERSION)
        return nullptr;
    return new ptsdk::core::Neuray();
}
