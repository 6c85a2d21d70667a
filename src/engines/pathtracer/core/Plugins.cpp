#include "Plugins.h"

#include "ptsdk/INeuray.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>

namespace ptsdk::core {

Plugins::Plugins(Handle<Logging> logging, std::shared_ptr<const std::atomic<Uint32>> status)
    : logging_(std::move(logging))
    , status_(std::move(status))
{
}

Plugins::~Plugins()
{
    plugins_.clear();
    for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it)
        dlclose(*it);
}

Sint32 Plugins::refuse(const std::string& why) const
{
    logging_->log(MESSAGE_SEVERITY_ERROR, "PLUGIN", why);
    return -1;
}

Sint32 Plugins::load_plugin_library(const char* path)
{
    const std::string file = path != nullptr ? path : "";
    if (*status_ != INeuray::PRE_STARTING)
        return refuse("Plug-in library '" + file + "' not loaded: plug-ins are loaded before the start only.");
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        return refuse("Plug-in library '" + file + "' cannot be loaded: " + (reason != nullptr ? reason : "?"));
    }
    auto entry = reinterpret_cast<Plugin_factory>(dlsym(library, PLUGIN_ENTRY_NAME));
    if (entry == nullptr) {
        dlclose(library);
        return refuse("'" + file + "' is not a plug-in library: it has no plug-in entry.");
    }
    std::vector<Handle<IPlugin>> found;
    for (Uint32 index = 0;; ++index) {
        Handle<IPlugin> plugin(entry(index));
        if (!plugin)
            break;
        if (plugin->get_plugin_system_version() != PLUGIN_SYSTEM_VERSION) {
            logging_->log(MESSAGE_SEVERITY_ERROR, "PLUGIN",
                "Plug-in '" + std::string(plugin->get_name()) + "' of '" + file
                    + "' was made for another plug-in system: ignored.");
            continue;
        }
        found.push_back(plugin);
    }
    if (found.empty()) {
        dlclose(library);
        return refuse("'" + file + "' offers no plug-in.");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    libraries_.push_back(library);
    for (const Handle<IPlugin>& plugin : found) {
        logging_->log(MESSAGE_SEVERITY_INFO, "PLUGIN",
            "Loaded " + std::string(plugin->get_type()) + " plug-in '" + plugin->get_name() + "' from '" + file + "'.");
        plugins_.push_back(plugin);
    }
    return 0;
}

Sint32 Plugins::load_plugins_from_directory(const char* path)
{
    const std::string folder = path != nullptr ? path : "";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return refuse("Plug-in directory '" + folder + "' cannot be read.");
    std::vector<std::string> files;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    Sint32 result = 0;
    for (const std::string& file : files)
        if (load_plugin_library(file.c_str()) != 0)
            result = -1;
    return result;
}

Size Plugins::get_plugin_length() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return plugins_.size();
}

IPlugin* Plugins::get_plugin(Size index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= plugins_.size())
        return nullptr;
    Handle<IPlugin> copy = plugins_[index];
    return copy.extract();
}

Size Plugins::count(const char* type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::count_if(plugins_.begin(), plugins_.end(),
        [type](const Handle<IPlugin>& plugin) { return std::strcmp(plugin->get_type(), type) == 0; });
}

bool Plugins::has(const char* type, const char* name) const
{
    if (name == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(plugins_.begin(), plugins_.end(), [&](const Handle<IPlugin>& plugin) {
        return std::strcmp(plugin->get_type(), type) == 0 && std::strcmp(plugin->get_name(), name) == 0;
    });
}

} // namespace ptsdk::core
