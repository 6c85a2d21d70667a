/*
 * Turns graph URLs into shared engine instances and carries finished images back to the requests
 * that wait for them. Acquiring an instance copies the package description on first use and makes
 * the graph known to the renderer. Submitting registers the request and starts a run with the
 * request's id as user data; the render thread hands each output to outputComputed, which finds
 * the request by that id. The renderer's memory budget rises on submission and is worked out again
 * from the remaining requests when one gives its share back.
 */
#include "resources/src/TavrelsPool.h"

#include "resources/src/RenderRequest.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/Renderer.h"

#include <QLibrary>
#include <algorithm>
#include <optional>

namespace Qvx::Tavrels {

namespace {
constexpr std::int32_t kImageType = 5;

std::string urlText(const AbstractResource* resource)
{
    return AbstractResource::resourceUrl(resource).absolute().toString().toStdString();
}
} // namespace

TavrelsPool::PackageEntry::~PackageEntry()
{
    // Instances first: they point into the description.
    instances.clear();
}

struct TavrelsPool::Impl_
{
    std::unique_ptr<QLibrary> library;
    std::map<std::string, std::unique_ptr<PackageEntry>> packages;
    std::optional<TavrelAir::Renderer> renderer;
    mutable std::recursive_mutex rendererLock;
    mutable std::recursive_mutex lock;
    // The options from construction; their memory budget is the floor that currentBudget falls
    // back to.
    TavrelAir::RendererOptions baseOptions;
    std::uint64_t currentBudget = 0;
    TavrelAir::FormatOptions formatOptions;
    // Not owned: until finish takes a request out, the render thread may call it through this
    // pointer.
    std::map<std::uint64_t, RenderRequest*> requests;
    std::atomic<std::uint64_t> requestCounter { 0 };
};

TavrelsPool::TavrelsPool(
    const TavrelAir::RendererOptions& options, const TavrelAir::FormatOptions& formatOptions, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->baseOptions = options;
    impl_->currentBudget = options.memoryBudget;
    impl_->formatOptions = formatOptions;
    impl_->renderer.emplace(options);
    impl_->renderer->setRenderCallbacks(this);
}

// The renderer goes first, then the instances and descriptions it worked on, and the library last.
// A derived destructor may have destroyed the renderer already; the second call then finds nothing
// left to drop.
TavrelsPool::~TavrelsPool()
{
    destroyRenderer();
    {
        std::lock_guard<std::recursive_mutex> guard(impl_->lock);
        impl_->packages.clear();
    }
    if (impl_->library)
        impl_->library->unload();
}

void TavrelsPool::destroyRenderer()
{
    // The requests are forgotten first, so an output that arrives during the teardown finds no
    // receiver and is discarded. The pool lock is released before the reset because outputComputed
    // needs it on the render thread.
    std::lock_guard<std::recursive_mutex> rendererGuard(impl_->rendererLock);
    {
        std::lock_guard<std::recursive_mutex> guard(impl_->lock);
        impl_->requests.clear();
    }
    impl_->renderer.reset();
}

// Needs a live renderer: the optional is not tested here, so this must not be called after
// destroyRenderer.
TavrelAir::Renderer& TavrelsPool::renderer()
{
    return *impl_->renderer;
}

std::recursive_mutex& TavrelsPool::rendererLock() const
{
    return impl_->rendererLock;
}

QLibrary* TavrelsPool::engineLibrary() const
{
    return impl_->library.get();
}

void TavrelsPool::setLibrary(std::unique_ptr<QLibrary> library)
{
    std::unique_ptr<QLibrary> previous = std::move(impl_->library);
    impl_->library = std::move(library);
    // When both names are the same, the previous handle is dropped without an unload; destroying a
    // QLibrary leaves its file loaded.
    if (previous && (!impl_->library || previous->fileName() != impl_->library->fileName()))
        previous->unload();
}

std::unique_ptr<QLibrary> TavrelsPool::takeLibrary()
{
    return std::move(impl_->library);
}

const TavrelAir::FormatOptions& TavrelsPool::formatOptions() const
{
    return impl_->formatOptions;
}

std::uint64_t TavrelsPool::currentBudget() const
{
    std::lock_guard<std::recursive_mutex> guard(impl_->lock);
    return impl_->currentBudget;
}

std::size_t TavrelsPool::packageCount() const
{
    std::lock_guard<std::recursive_mutex> guard(impl_->lock);
    return impl_->packages.size();
}

std::size_t TavrelsPool::registeredRequestCount() const
{
    std::lock_guard<std::recursive_mutex> guard(impl_->lock);
    return impl_->requests.size();
}

// The caller holds the pool lock. A new entry has no instances yet, so a purge before the first
// one is added would delete it again. Null when the resource, its read lock or its description
// cannot be had, or when the package has no graphs.
TavrelsPool::PackageEntry* TavrelsPool::packageEntry(const std::string& packageUrl, ResourceContext* context)
{
    const auto found = impl_->packages.find(packageUrl);
    if (found != impl_->packages.end())
        return found->second.get();
    const ResourceUrl url(QString::fromStdString(packageUrl), context);
    auto* package = findResourceByUrl<ResourceTavrelPackage>(url, 1);
    if (!package)
        return nullptr;
    ResourceLockGuard guard(ResourceLockGuard::Read, package);
    const TavrelAir::PackageDesc* description = guard.isLocked() ? package->packageDesc() : nullptr;
    if (!description)
        return nullptr;
    auto entry = std::make_unique<PackageEntry>();
    // The pool builds its own description, so instances do not point into the resource once its
    // read lock is gone.
    entry->desc = std::make_unique<TavrelAir::PackageDesc>(*description, impl_->formatOptions);
    if (entry->desc->graphs.empty())
        return nullptr;
    PackageEntry* raw = entry.get();
    impl_->packages.emplace(packageUrl, std::move(entry));
    return raw;
}

TavrelsPool::InstanceEntry* TavrelsPool::acquireInstance(const std::string& graphUrl, ResourceContext* context)
{
    std::lock_guard<std::recursive_mutex> rendererGuard(impl_->rendererLock);
    std::lock_guard<std::recursive_mutex> guard(impl_->lock);
    const ResourceUrl url(QString::fromStdString(graphUrl), context);
    auto* graph = qobject_cast<ResourceTavrel*>(findResourceByUrl(url, 1));
    if (!graph)
        return nullptr;
    ResourceLockGuard graphGuard(ResourceLockGuard::Read, graph);
    ResourceTavrelPackage* package = graph->package();
    if (!graphGuard.isLocked() || !package)
        return nullptr;
    PackageEntry* packageEntry = this->packageEntry(urlText(package), package->context());
    if (!packageEntry)
        return nullptr;

    InstanceEntry* entry = nullptr;
    const auto found = packageEntry->instances.find(graphUrl);
    if (found != packageEntry->instances.end()) {
        entry = found->second.get();
    } else {
        const TavrelAir::string& label = graph->graphDesc().label;
        const auto& graphs = packageEntry->desc->graphs;
        // Matched by label because the instance must be made from the pool's own description, not
        // from the one the graph resource holds.
        const auto desc = std::find_if(
            graphs.begin(), graphs.end(), [&](const TavrelAir::GraphDesc& g) { return g.label == label; });
        if (desc == graphs.end())
            return nullptr;
        auto created = std::make_unique<InstanceEntry>();
        created->package = packageEntry;
        created->key = graphUrl;
        created->instance = TavrelAir::GraphInstance::create(&*desc);
        // The renderer learns the graph without computing anything; then only image outputs are wanted.
        for (TavrelAir::OutputInstance* output : created->instance->outputs)
            output->enabled = false;
        if (impl_->renderer)
            impl_->renderer->push(*created->instance);
        for (TavrelAir::OutputInstance* output : created->instance->outputs)
            output->enabled = output->desc->type == kImageType;
        entry = created.get();
        packageEntry->instances.emplace(graphUrl, std::move(created));
        // Only after the insertion: before it, the package just used would still count as unused
        // and be deleted under the new instance.
        purgeUnusedPackages();
    }
    entry->useCount.fetch_add(1);
    return entry;
}

// Takes no lock, so the caller must already hold a reference that keeps the entry alive.
void TavrelsPool::addInstanceRef(InstanceEntry* entry)
{
    entry->useCount.fetch_add(1);
}

void TavrelsPool::releaseInstance(InstanceEntry* entry)
{
    if (entry->useCount.fetch_sub(1) != 1)
        return;
    std::lock_guard<std::recursive_mutex> rendererGuard(impl_->rendererLock);
    std::lock_guard<std::recursive_mutex> guard(impl_->lock);
    // acquireInstance may have raised the count while this thread waited for the locks, say from 0
    // back to 1; the entry then stays.
    if (entry->useCount.load() != 0)
        return;
    // The package entry remains even when this was its last instance. The next purge removes it,
    // and until then a new acquire can reuse the description.
    entry->package->instances.erase(entry->key);
}

void TavrelsPool::purgeUnusedPackages()
{
    std::lock_guard<std::recursive_mutex> guard(impl_->lock);
    for (auto it = impl_->packages.begin(); it != impl_->packages.end();) {
        if (it->second->instances.empty())
            it = impl_->packages.erase(it);
        else
            ++it;
    }
}

std::uint64_t TavrelsPool::nextRequestId()
{
    // The first id is 1, which leaves 0 free as the user data of runs that belong to no request.
    return impl_->requestCounter.fetch_add(1) + 1;
}

void TavrelsPool::submit(RenderRequest* request, InstanceEntry* entry)
{
    std::lock_guard<std::recursive_mutex> rendererGuard(impl_->rendererLock);
    {
        std::lock_guard<std::recursive_mutex> guard(impl_->lock);
        // The budget only grows here. With 268435456 in force, a request for 536870912 raises it,
        // and a later one for 400000000 changes nothing.
        if (request->budget() != 0 && impl_->currentBudget < request->budget()) {
            impl_->currentBudget = request->budget();
            TavrelAir::RendererOptions options = impl_->baseOptions;
            options.memoryBudget = request->budget();
            if (impl_->renderer)
                impl_->renderer->setOptions(options);
        }
        // Registered before the run starts: a run on this thread delivers before `run` returns.
        if (!request->done())
            impl_->requests[request->id()] = request;
    }
    if (!impl_->renderer)
        return;
    impl_->renderer->push(*entry->instance);
    // The id comes back as user data in outputComputed; the run's own uid is kept so that finish
    // can cancel it.
    request->setRunUid(impl_->renderer->run(TavrelAir::RunAsynchronous, request->id()));
}

void TavrelsPool::applyWantedBudget(RenderRequest* leaving, bool dropLeaving)
{
    std::uint64_t wanted = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(impl_->lock);
        if (dropLeaving)
            impl_->requests.erase(leaving->id());
        // A request without a budget never raised the renderer's, so there is nothing to give
        // back.
        if (leaving->budget() == 0)
            return;
        wanted = impl_->baseOptions.memoryBudget;
        for (const auto& [id, request] : impl_->requests) {
            // The largest wish wins, never less than the base. With a base of 268435456 and
            // another request at 536870912, a leaving request of 1073741824 brings the budget down
            // to 536870912. The id test matters when the leaving request stays registered.
            if (id != leaving->id())
                wanted = std::max(wanted, request->budget());
        }
        // Zero marks the budget as given back, so a finish that follows restoreMemoryBudget
        // returns early above.
        leaving->setBudget(0);
        if (wanted == impl_->currentBudget)
            return;
        impl_->currentBudget = wanted;
    }
    // Outside the pool lock: the render thread needs it to deliver while the renderer drains.
    if (!impl_->renderer)
        return;
    TavrelAir::RendererOptions options = impl_->baseOptions;
    options.memoryBudget = wanted;
    impl_->renderer->waitIdle();
    impl_->renderer->setOptions(options);
    // This run serves no request, since user data 0 matches no id. Waiting on both sides keeps the
    // change of options apart from other runs, and the renderer lock held by the caller keeps new
    // ones out.
    impl_->renderer->run(TavrelAir::RunAsynchronous, 0);
    impl_->renderer->waitIdle();
}

// Once this returns, the render thread can no longer reach the request: lookup and delivery happen
// under the pool lock, and the entry was erased under that same lock.
void TavrelsPool::finish(RenderRequest* request)
{
    std::lock_guard<std::recursive_mutex> rendererGuard(impl_->rendererLock);
    if (impl_->renderer && request->pending() > 0 && request->runUid() != 0)
        impl_->renderer->cancel(request->runUid());
    applyWantedBudget(request, true);
}

void TavrelsPool::restoreMemoryBudget(RenderRequest* request)
{
    std::lock_guard<std::recursive_mutex> rendererGuard(impl_->rendererLock);
    applyWantedBudget(request, false);
}

bool TavrelsPool::isRunPending(std::uint32_t runUid) const
{
    std::lock_guard<std::recursive_mutex> rendererGuard(impl_->rendererLock);
    // A uid of 0 means that no run was started for the request.
    return runUid != 0 && impl_->renderer && impl_->renderer->isPending(runUid);
}

void TavrelsPool::fence() { }

void TavrelsPool::outputComputed(
    std::uint32_t, std::uint64_t userData, TavrelAir::GraphInstance*, TavrelAir::OutputInstance* outputInstance)
{
    // Held through the delivery, so that finish cannot remove the request between lookup and call.
    // Code reached from deliver must therefore not take the renderer lock, which comes before this
    // one.
    std::lock_guard<std::recursive_mutex> guard(impl_->lock);
    const auto found = impl_->requests.find(userData);
    // Grabbed even when no request is found, so that an unwanted result leaves the output and is
    // freed here.
    TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> result(outputInstance->grabResult());
    if (found != impl_->requests.end() && result && result->type == kImageType)
        found->second->deliver(outputInstance->desc->uid, std::move(result));
    // Anything else is destroyed here, through the framework's deleter.
}

} // namespace Qvx::Tavrels
