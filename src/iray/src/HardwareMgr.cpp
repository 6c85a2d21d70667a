/*
 * Lists the CPU and GPUs, reads and switches their use per render mode, and logs a report at
 * start. The library's rendering configuration is fetched anew for each operation and is the
 * source of the GPU data and enabled states; only the started flag is kept here. Listing builds a
 * descriptor per resource and has describe() fill it, which in turn asks isResourceEnabled() for
 * every mode. Enabled states can be queried only after start().
 */
#include "iray/src/HardwareMgr.h"

#include "iray/src/Context.h"
#include "iray/src/LogMgr.h"
#include "iray/src/RenderModes.h"
#include "iray/src/RenderingConfiguration.h"
#include "iray/src/RenderingConfigurationMgr.h"

#include <algorithm>

namespace Qvx {
namespace IRay {

namespace {

// Host index passed to each configuration call here, so counts, descriptions and switches all
// concern host 0.
constexpr ptsdk::Uint32 host = 0;

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

HardwareMgr::ResourceDesc::ResourceDesc(qint32 type_, quint64 id_)
    : type(type_)
    , id(id_)
{
}

HardwareMgr::HardwareMgr(Context* context)
    : context_(context)
{
}

void HardwareMgr::start()
{
    // Must be set before the report is written: describe() skips the mode flags and
    // isResourceEnabled() refuses to answer while it is false.
    started_ = true;
    logHardware();
}

bool HardwareMgr::isStarted() const
{
    return started_;
}

void HardwareMgr::log(const std::string& text, int severity) const
{
    if (context_ != nullptr && context_->logMgr())
        context_->logMgr()->message(text.c_str(), nullptr, severity);
}

ptsdk::Handle<ptsdk::IRendering_configuration> HardwareMgr::renderingConfiguration() const
{
    // The qualification is needed because the member of the same name would otherwise hide the
    // free function.
    return IRay::renderingConfiguration(context_);
}

void HardwareMgr::resources(std::vector<std::shared_ptr<ResourceDesc>>& out, bool force) const
{
    auto cpu = std::make_shared<ResourceDesc>(0, cpuId);
    // The result is ignored here and for the GPUs below, so a resource that cannot be described is
    // still listed, with the fields that were not filled left at their defaults.
    describe(*cpu, force);
    out.push_back(std::move(cpu));
    const ptsdk::Handle<ptsdk::IRendering_configuration> configuration = renderingConfiguration();
    const ptsdk::Uint32 gpus = configuration ? configuration->get_gpu_count(host) : 0;
    if (gpus != 0)
        out.reserve(out.size() + gpus);
    // GPU ids start at 1, so the loop includes the count itself: with two GPUs the ids are 1 and 2
    // and three entries are appended in total.
    for (ptsdk::Uint32 i = 1; i <= gpus; ++i) {
        auto gpu = std::make_shared<ResourceDesc>(1, i);
        describe(*gpu, force);
        out.push_back(std::move(gpu));
    }
}

bool HardwareMgr::describe(ResourceDesc& desc, bool force) const
{
    const ptsdk::Handle<ptsdk::IRendering_configuration> configuration = renderingConfiguration();
    if (!configuration)
        return false;
    // Asked with the id the caller passed in, before the GPU branch replaces desc.id by the one
    // the library reports. Before start() the flags keep their previous values.
    if (started_)
        for (int mode = 0; mode < RenderModes::Count; ++mode)
            desc.enabled[std::size_t(mode)] = isResourceEnabled(mode, desc.id, force);
    if (desc.type == 0)
        desc.name = "CPU";
    if (desc.type == 1) {
        const ptsdk::Handle<const ptsdk::IGpu_description> gpu(
            configuration->get_gpu_description(ptsdk::Uint32(desc.id), host));
        if (!gpu) {
            log("Fail to get GPU Description for ID:" + std::to_string(desc.id), 1);
            return false;
        }
        desc.name = gpu->get_name() != nullptr ? gpu->get_name() : "";
        desc.id = gpu->get_id();
        desc.memorySize = gpu->get_memory_size();
        desc.tccFlag = gpu->get_tcc_flag();
        desc.cudaId = gpu->get_cuda_device_id();
        desc.cudaCapabilityMajor = gpu->get_cuda_capability_major();
        desc.cudaCapabilityMinor = gpu->get_cuda_capability_minor();
        desc.clockRate = gpu->get_clock_rate();
        desc.multiProcessorCount = gpu->get_multi_processor_count();
        desc.pciBusId = gpu->get_pci_bus_id();
        desc.pciDeviceId = gpu->get_pci_device_id();
        desc.attachedToDisplay = gpu->is_attached_to_display();
    }
    return true;
}

bool HardwareMgr::offeredMode(int mode) const
{
    const std::shared_ptr<RenderingConfigurationMgr> manager = context_->renderingConfigurationMgr().lock();
    // Without a manager every mode counts as offered, so queries still reach the library;
    // setResourceEnabled() checks for the manager itself because of this.
    if (!manager)
        return true;
    const std::list<int>& modes = manager->renderModes();
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool HardwareMgr::isResourceEnabled(int mode, quint64 id, bool force) const
{
    if (!started_) {
        log("Fail to determine if resource is enabled (Service not started)", 1);
        return false;
    }
    if (!offeredMode(mode))
        return false;
    // A false result for another mode therefore means "not asked", not necessarily "disabled";
    // pass force to get the library's answer.
    if (!force && mode != RenderModes::Irt && mode != RenderModes::Iray)
        return false;
    const ptsdk::Handle<ptsdk::IRendering_configuration> configuration = renderingConfiguration();
    if (!configuration)
        return false;
    // The call's result code is not examined, so this initial false is the answer when the library
    // writes nothing.
    bool enabled = false;
    configuration->is_enabled(ptsdk::Uint32(id), host, renderModeName(mode), &enabled);
    return enabled;
}

bool HardwareMgr::setResourceEnabled(int mode, quint64 id, bool enable)
{
    // Without the configuration manager the modes on offer are unknown: nothing is changed.
    if (!context_->renderingConfigurationMgr().lock() || !offeredMode(mode))
        return false;
    const ptsdk::Handle<ptsdk::IRendering_configuration> configuration = renderingConfiguration();
    // A result of 0 means success. Unlike the query, this needs neither start() nor force, and it
    // accepts any offered mode.
    return configuration && configuration->set_enabled(ptsdk::Uint32(id), host, renderModeName(mode), enable) == 0;
}

void HardwareMgr::logHardware() const
{
    std::vector<std::shared_ptr<ResourceDesc>> list;
    // Listed without force, so the report shows false for modes other than Irt and Iray whatever
    // their real state.
    resources(list, false);
    log("Hardware detected:", 0);
    for (const std::shared_ptr<ResourceDesc>& resource : list) {
        const ResourceDesc& r = *resource;
        log("   Name: " + r.name, 0);
        log("      ID: " + std::to_string(r.id), 0);
        log("      MemorySize: " + std::to_string(r.memorySize), 0);
        log(std::string("      TCCFlag: ") + boolText(r.tccFlag), 0);
        log("      CUDA ID: " + std::to_string(r.cudaId), 0);
        log("      CUDA Capability version: " + std::to_string(r.cudaCapabilityMajor) + "."
                + std::to_string(r.cudaCapabilityMinor),
            0);
        log("      Clock Rate: " + std::to_string(r.clockRate) + " Hz", 0);
        log("      Multi Processor Count: " + std::to_string(r.multiProcessorCount), 0);
        log("      PCI Bus ID: " + std::to_string(r.pciBusId), 0);
        log("      PCI Device ID: " + std::to_string(r.pciDeviceId), 0);
        log(std::string("      Is Attached To Display: ") + boolText(r.attachedToDisplay), 0);
        for (int mode = 0; mode < RenderModes::Count; ++mode)
            log(std::string("      Is Enabled for '") + renderModeName(mode)
                    + "': " + boolText(r.enabled[std::size_t(mode)]),
                0);
    }
}

} // namespace IRay
} // namespace Qvx
