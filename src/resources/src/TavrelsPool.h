#pragma once

#include "tavrelair/src/EngineBinding.h"
#include "tavrelair/src/FormatOptions.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/RenderCallbacks.h"

#include <QObject>
#include <atomic>
#include <boost/core/noncopyable.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QLibrary;

namespace TavrelAir {
class PackageDesc;
class Renderer;
} // namespace TavrelAir

namespace Qvx {
class ResourceContext;
} // namespace Qvx

namespace Qvx::Tavrels {

class RenderRequest;

// Under this name the render-callbacks part of a pool answers a cast by name.
using RenderCallbacks = TavrelAir::RenderCallbacks;

// The application's front end to one procedural-material engine: one renderer, the compiled packages whose
// graphs are in use, one shared graph instance per graph resource, and the render requests waiting for
// their image outputs. Users acquire an instance, change its inputs and submit a request under the
// instance's mutex, then wait on the request without it (see RenderRequest).
//
// Threads: every operation may be called from any user thread; `outputComputed` runs on the render-loop
// thread. Two locks, always taken in this order: the renderer lock serialises every call into the renderer
// (which takes one host thread at a time) and the budget decisions; the pool lock (recursive) guards the
// package, instance and request maps. The render thread takes only the pool lock, so a user thread may
// wait on the renderer while it holds the renderer lock. Use counts and the request counter are atomic.
class TavrelsPool : public QObject, public RenderCallbacks, private boost::noncopyable
{
    Q_OBJECT

public:
    struct PackageEntry;

    struct InstanceEntry
    {
        PackageEntry* package = nullptr;
        std::string key; // the graph resource's URL text
        TavrelAir::GraphInstance::SPtr instance;
        std::atomic<std::int32_t> useCount { 0 };
        // Held by every user while it changes the instance's inputs and submits a request for it.
        std::mutex mutex;
    };

    struct PackageEntry
    {
        std::unique_ptr<TavrelAir::PackageDesc> desc;
        std::map<std::string, std::unique_ptr<InstanceEntry>> instances;
        ~PackageEntry();
    };

    TavrelsPool(const TavrelAir::RendererOptions& options, const TavrelAir::FormatOptions& formatOptions,
        QObject* parent = nullptr);
    ~TavrelsPool() override;

    // The shared instance of the graph resource at `graphUrl` (UTF-8), its use count raised; null when the
    // resource, its package or a graph description of its label is missing.
    InstanceEntry* acquireInstance(const std::string& graphUrl, ResourceContext* context);
    void addInstanceRef(InstanceEntry* entry);
    // The last release deletes the entry and its instance.
    void releaseInstance(InstanceEntry* entry);
    std::uint64_t nextRequestId();

    // Queues a render of the entry's instance for the request; the caller holds the entry's mutex.
    void submit(RenderRequest* request, InstanceEntry* entry);
    // Cancels the request's run when outputs are still pending, forgets it and gives back its budget.
    void finish(RenderRequest* request);
    // The budget again as the other live requests want it; the request stays registered.
    void restoreMemoryBudget(RenderRequest* request);
    // True while the request's run may still deliver.
    bool isRunPending(std::uint32_t runUid) const;
    // Returns once the engine's issued work is complete; nothing to wait for on the CPU.
    virtual void fence();

    void outputComputed(std::uint32_t runUid, std::uint64_t userData, TavrelAir::GraphInstance* graphInstance,
        TavrelAir::OutputInstance* outputInstance) override;

    // Removes every package entry without instances.
    void purgeUnusedPackages();

    std::uint64_t currentBudget() const;
    std::size_t packageCount() const;
    std::size_t registeredRequestCount() const;
    const TavrelAir::FormatOptions& formatOptions() const;
    QLibrary* engineLibrary() const;

protected:
    TavrelAir::Renderer& renderer();
    std::recursive_mutex& rendererLock() const;
    // Takes ownership; the previous library, when another, is unloaded after the renderer let go of it.
    void setLibrary(std::unique_ptr<QLibrary> library);
    std::unique_ptr<QLibrary> takeLibrary();
    // Drops every request and the renderer; later calls into the renderer do nothing.
    void destroyRenderer();

private:
    PackageEntry* packageEntry(const std::string& packageUrl, ResourceContext* context);
    // Under the renderer lock: the budget the live requests want, except `leaving`, applied to the renderer.
    void applyWantedBudget(RenderRequest* leaving, bool dropLeaving);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Tavrels
