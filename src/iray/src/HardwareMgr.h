#pragma once

// The compute resources the path tracer can use (the CPU and every GPU it reports), whether each is enabled
// per render mode, and the hardware report written once when the library starts. Made by the context in
// `init`, started when the library runs; used on the thread that owns the context, no lock.

#include "ptsdk/Handle.h"
#include "ptsdk/IRenderingConfiguration.h"

#include <QtGlobal>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

class Context;

class HardwareMgr
{
public:
    struct ResourceDesc
    {
        ResourceDesc(qint32 type, quint64 id);

        qint32 type = 0; // 0 CPU, 1 GPU
        std::string name;
        quint64 id = 0;
        qint64 memorySize = 0;
        bool tccFlag = false;
        qint32 cudaId = 0;
        qint32 cudaCapabilityMajor = 0;
        qint32 cudaCapabilityMinor = 0;
        qint32 clockRate = 0;
        qint32 multiProcessorCount = 0;
        qint32 pciBusId = 0;
        qint32 pciDeviceId = 0;
        bool attachedToDisplay = false;
        // One per render mode.
        std::array<bool, 7> enabled {};
    };

    static constexpr quint64 cpuId = 4294967295u;

    explicit HardwareMgr(Context* context);

    // Writes the hardware report.
    void start();
    bool isStarted() const;
    // Appends the CPU, then every GPU in id order.
    void resources(std::vector<std::shared_ptr<ResourceDesc>>& out, bool force = false) const;
    bool describe(ResourceDesc& desc, bool force = false) const;
    // Without `force` only "irt" and "iray" are asked; the others are false.
    bool isResourceEnabled(int mode, quint64 id, bool force = false) const;
    bool setResourceEnabled(int mode, quint64 id, bool enable);
    void logHardware() const;
    // Empty, with a warning, when the library offers none.
    ptsdk::Handle<ptsdk::IRendering_configuration> renderingConfiguration() const;

private:
    void log(const std::string& text, int severity) const;
    bool offeredMode(int mode) const;

    Context* context_;
    bool started_ = false;
};

} // namespace IRay
} // namespace Qvx
