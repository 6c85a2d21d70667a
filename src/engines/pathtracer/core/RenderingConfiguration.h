#pragma once

#include "Plugins.h"
#include "ptsdk/IRenderingConfiguration.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ptsdk::core {

// The rendering configuration of a machine without GPUs: host 0 has its CPU, enabled for every loaded renderer
// until disabled. Paths are kept in the order added, each once. One lock guards everything.
class RenderingConfiguration : public InterfaceImpl<IRendering_configuration>
{
public:
    explicit RenderingConfiguration(Handle<Plugins> plugins);

    Uint32 get_gpu_count(Uint32 host_id) const override;
    const IGpu_description* get_gpu_description(Uint32 gpu_id, Uint32 host_id) const override;
    Sint32 is_enabled(Uint32 resource_id, Uint32 host_id, const char* renderer, bool* enabled) const override;
    Sint32 set_enabled(Uint32 resource_id, Uint32 host_id, const char* renderer, bool enabled) override;
    Sint32 add_mdl_path(const char* path) override;
    Sint32 remove_mdl_path(const char* path) override;
    Size get_mdl_paths_length() const override;
    const char* get_mdl_path(Size index) const override;
    Sint32 add_resource_path(const char* path) override;
    Sint32 remove_resource_path(const char* path) override;
    Size get_resource_paths_length() const override;
    const char* get_resource_path(Size index) const override;

private:
    Sint32 check(Uint32 resource_id, Uint32 host_id, const char* renderer) const;
    Sint32 add(std::vector<std::string>& list, const char* path);
    Sint32 remove(std::vector<std::string>& list, const char* path);

    Handle<Plugins> plugins_;
    mutable std::mutex mutex_;
    // Renderers the CPU has been disabled for.
    std::set<std::string> disabled_;
    std::vector<std::string> mdlPaths_;
    std::vector<std::string> resourcePaths_;
};

} // namespace ptsdk::core
