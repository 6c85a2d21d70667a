#pragma once

#include "Logging.h"
#include "ptsdk/IPluginConfiguration.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ptsdk::core {

// The plug-in component. Libraries stay loaded until the component ends; their plug-ins are released first.
class Plugins : public InterfaceImpl<IPlugin_configuration>
{
public:
    Plugins(Handle<Logging> logging, std::shared_ptr<const std::atomic<Uint32>> status);
    ~Plugins() override;

    Sint32 load_plugin_library(const char* path) override;
    Sint32 load_plugins_from_directory(const char* path) override;
    Size get_plugin_length() const override;
    IPlugin* get_plugin(Size index) const override;

    // How many registered plug-ins are of that type.
    Size count(const char* type) const;
    // Whether a plug-in of that type and name is registered.
    bool has(const char* type, const char* name) const;

private:
    Sint32 refuse(const std::string& why) const;

    Handle<Logging> logging_;
    // The library's status, shared: the component may outlive the library object.
    std::shared_ptr<const std::atomic<Uint32>> status_;
    mutable std::mutex mutex_;
    std::vector<void*> libraries_;
    std::vector<Handle<IPlugin>> plugins_;
};

} // namespace ptsdk::core
