/*
 * Answers queries about which devices may run a renderer and keeps two search path lists. Both
 * enable calls pass through check first, and only a result of 0 lets them reach the set of
 * disabled renderers. The MDL and resource path methods share add and remove, which receive the
 * list to work on and take the lock themselves.
 */
#include "RenderingConfiguration.h"

#include "ptsdk/IPlugin.h"

#include <algorithm>

namespace ptsdk::core {

RenderingConfiguration::RenderingConfiguration(Handle<Plugins> plugins)
    : plugins_(std::move(plugins))
{
}

Uint32 RenderingConfiguration::get_gpu_count(Uint32) const
{
    return 0;
}

const IGpu_description* RenderingConfiguration::get_gpu_description(Uint32, Uint32) const
{
    return nullptr;
}

// The order of the tests decides which code is returned when several arguments are bad: a null
// renderer on host 3 gives -4, not -2. Callers rely on a result of 0 meaning that renderer is
// non-null, since they turn it into a std::string.
Sint32 RenderingConfiguration::check(Uint32 resource_id, Uint32 host_id, const char* renderer) const
{
    if (renderer == nullptr)
        return -4;
    if (host_id != 0)
        return -2;
    if (resource_id != CPU_ID)
        return -1;
    if (!plugins_->has(PLUGIN_TYPE_RENDERER, renderer))
        return -3;
    return 0;
}

Sint32 RenderingConfiguration::is_enabled(Uint32 resource_id, Uint32 host_id, const char* renderer, bool* enabled) const
{
    if (enabled == nullptr)
        return -4;
    const Sint32 result = check(resource_id, host_id, renderer);
    if (result != 0)
        return result;
    // Reached only after a successful check, so on failure the caller's bool keeps its old value.
    std::lock_guard<std::mutex> lock(mutex_);
    *enabled = disabled_.count(renderer) == 0;
    return 0;
}

Sint32 RenderingConfiguration::set_enabled(Uint32 resource_id, Uint32 host_id, const char* renderer, bool enabled)
{
    const Sint32 result = check(resource_id, host_id, renderer);
    if (result != 0)
        return result;
    std::lock_guard<std::mutex> lock(mutex_);
    // Repeating a call changes nothing, because erasing an absent name or inserting a present one
    // leaves the set as it was.
    if (enabled)
        disabled_.erase(renderer);
    else
        disabled_.insert(renderer);
    return 0;
}

Sint32 RenderingConfiguration::add(std::vector<std::string>& list, const char* path)
{
    if (path == nullptr)
        return -1;
    // The mutex is not recursive, so callers must not already hold it.
    std::lock_guard<std::mutex> lock(mutex_);
    // A duplicate still counts as success: adding a, b, a returns 0 each time and leaves a, b.
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.emplace_back(path);
    return 0;
}

Sint32 RenderingConfiguration::remove(std::vector<std::string>& list, const char* path)
{
    if (path == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find(list.begin(), list.end(), path);
    if (found == list.end())
        return -2;
    // Later paths move down one index: removing b from a, b, c puts c at index 1.
    list.erase(found);
    return 0;
}

Sint32 RenderingConfiguration::add_mdl_path(const char* path)
{
    return add(mdlPaths_, path);
}

Sint32 RenderingConfiguration::remove_mdl_path(const char* path)
{
    return remove(mdlPaths_, path);
}

Size RenderingConfiguration::get_mdl_paths_length() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mdlPaths_.size();
}

const char* RenderingConfiguration::get_mdl_path(Size index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index < mdlPaths_.size() ? mdlPaths_[index].c_str() : nullptr;
}

Sint32 RenderingConfiguration::add_resource_path(const char* path)
{
    return add(resourcePaths_, path);
}

Sint32 RenderingConfiguration::remove_resource_path(const char* path)
{
    return remove(resourcePaths_, path);
}

Size RenderingConfiguration::get_resource_paths_length() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return resourcePaths_.size();
}

const char* RenderingConfiguration::get_resource_path(Size index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index < resourcePaths_.size() ? resourcePaths_[index].c_str() : nullptr;
}

} // namespace ptsdk::core
