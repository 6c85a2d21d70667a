#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// One GPU as the library sees it.
class IGpu_description : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x90, 0x52434600u); }

    virtual const char* get_name() const = 0;
    virtual Uint32 get_id() const = 0;
    virtual Sint64 get_memory_size() const = 0;
    virtual bool get_tcc_flag() const = 0;
    virtual Sint32 get_cuda_device_id() const = 0;
    virtual Sint32 get_cuda_capability_major() const = 0;
    virtual Sint32 get_cuda_capability_minor() const = 0;
    virtual Sint32 get_clock_rate() const = 0;
    virtual Sint32 get_multi_processor_count() const = 0;
    virtual Sint32 get_pci_bus_id() const = 0;
    virtual Sint32 get_pci_device_id() const = 0;
    virtual bool is_attached_to_display() const = 0;
};

// The compute resources of each host and the renderers they serve, and the MDL and resource search paths.
// The CPU of a host is resource 4294967295; GPUs are 1 to n. Callable from any thread.
class IRendering_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x91, 0x52434600u); }

    static constexpr Uint32 CPU_ID = 4294967295u;

    virtual Uint32 get_gpu_count(Uint32 host_id = 0) const = 0;
    // With a new reference; null for an id that names no GPU.
    virtual const IGpu_description* get_gpu_description(Uint32 gpu_id, Uint32 host_id = 0) const = 0;
    // Whether the resource is enabled for a renderer of that name, in `*enabled`. 0 success; -1 no such
    // resource; -2 no such host; -3 no renderer of that name is loaded; -4 a null argument.
    virtual Sint32 is_enabled(Uint32 resource_id, Uint32 host_id, const char* renderer, bool* enabled) const = 0;
    // The same answers as is_enabled.
    virtual Sint32 set_enabled(Uint32 resource_id, Uint32 host_id, const char* renderer, bool enabled) = 0;

    // 0 success; -1 a null path; remove also -2 for a path that is not in the list.
    virtual Sint32 add_mdl_path(const char* path) = 0;
    virtual Sint32 remove_mdl_path(const char* path) = 0;
    virtual Size get_mdl_paths_length() const = 0;
    // Null past the end; valid until the list next changes.
    virtual const char* get_mdl_path(Size index) const = 0;
    virtual Sint32 add_resource_path(const char* path) = 0;
    virtual Sint32 remove_resource_path(const char* path) = 0;
    virtual Size get_resource_paths_length() const = 0;
    virtual const char* get_resource_path(Size index) const = 0;
};

} // namespace ptsdk
