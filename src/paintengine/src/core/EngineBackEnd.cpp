/*
 * Keeps an engine-side mirror of a document and renders the outputs requested from it. setDocument
 * mirrors a whole document; update applies change records to the mirrors, and propagatePending
 * then commits them and evaluates the waiting graph nodes under a new generation number.
 * registerOutput ties a request to a mirrored object. renderFrame gathers the outputs' nodes into
 * jobs for each texture set, orders and schedules them, queues their tile renderers and reports
 * each output through outputFinished. A change therefore has to pass through update before the
 * frame that is to show it.
 */
#include "paintengine/src/core/EngineBackEnd.h"

#include "data/src/UidIndex.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/BackEndModifiedRoiPassthru.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineDagScheduler.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineScheduleBudget.h"
#include "paintengine/src/core/EngineSubtree.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineRenderMaterialArgs.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"

#include <QEventLoop>
#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <unordered_map>

namespace Qvx::PaintEngine {

namespace detail {

// One object of an update's change tree: its run of change records and the document object they describe;
// children in the order they were added.
struct ChangeNode
{
    EngineObjectBase* object = nullptr;
    const EngineChangeRecord* first = nullptr;
    const EngineChangeRecord* last = nullptr;
    const PaintData::DataObjectBase* data = nullptr;
    std::vector<ChangeNode*> children;
};

// Where a frame's scopes end, in reverse order, also when an exception leaves the frame.
struct FrameScopes
{
    FrameScopes(EngineReadbackWorker& worker, BackEndResourceSet& set, OglUtils::OglContextData& glData)
        : callback(worker)
        , frameState(set.renderContext().bindFrameState(&glData))
        , outer(set.surfacePool())
        , inner(set.surfacePool())
    {
    }
    // The order of these members sets the teardown: both purge scopes end while the frame state is
    // still bound, and the callback suspension ends last.
    EngineReadbackWorker::CallbackSuspension callback;
    EngineRenderContext::FrameScope frameState;
    EngineSurfacePool::PurgeScope outer;
    EngineSurfacePool::PurgeScope inner;
};

} // namespace detail

EngineBackEnd::EngineBackEnd(QObject* owner, const EngineBudgets& budgets, const std::string& name)
    : budgets_(budgets)
    , name_(name)
    , readbackWorker_(std::make_unique<EngineReadbackWorker>(name_.c_str(), std::function<void()>(), kReadbackBudget))
    , eventLoop_(std::make_unique<QEventLoop>(owner))
{
    // setDocument hands this factory on in its object context, so the types have to be in it
    // before the first document arrives.
    registerEngineTypes(factory_);
    EngineMeshCache::installFactory(buildMeshCache_, estimateMeshCacheBytes_);
}

EngineBackEnd::~EngineBackEnd()
{
    // The callbacks are cleared first, so nothing below can report to the holder. This is also why
    // the outputs are cleared directly and not through dropAllOutputs, which calls outputDropped.
    outputFinished = nullptr;
    outputDropped = nullptr;
    eventLoop_.reset();
    documentMirror_.reset();
    outputs_.clear();
    // The resource set was built with a reference to the readback worker and goes before it. In
    // the same way the document mirror goes before the registry and before the copy it was built
    // on.
    resetResourceSet();
    readbackWorker_.reset();
    registry_.clear();
    documentCopy_.reset();
}

// The context only borrows what it points to, so it is made afresh for each pass. setDocument has
// neither an index nor changes to give, while fullRefresh gives an empty change set.
EngineObjectContext EngineBackEnd::objectContext(const PaintData::UidIndex* uids, const EngineChangeSet* changes)
{
    EngineObjectContext context;
    context.registry = &registry_;
    context.factory = &factory_;
    context.proceduralPool = proceduralPool_;
    context.projectNode = projectNode_;
    context.resources = resources_;
    context.uidIndex = uids;
    context.changeSet = changes;
    return context;
}

void EngineBackEnd::dropAllOutputs()
{
    // The callback runs while outputs_ is being walked, so it must not add or remove outputs.
    for (const std::unique_ptr<EngineOutput>& output : outputs_)
        outputDropped(output->id());
    outputs_.clear();
}

void EngineBackEnd::unregisterOutput(uint64_t id)
{
    // Only the id is noted here, under the lock. The output itself is removed at the start of the
    // next update or frame, so this call never touches outputs_.
    std::lock_guard<std::mutex> lock(unregisteredMutex_);
    unregistered_.push_back(id);
}

void EngineBackEnd::removeUnregisteredOutputs()
{
    std::vector<uint64_t> ids;
    {
        std::lock_guard<std::mutex> lock(unregisteredMutex_);
        if (unregistered_.empty())
            return;
        // Swapping the list out keeps the lock short: no output is destroyed while it is held. An
        // id that matches no output is simply forgotten.
        ids.swap(unregistered_);
    }
    outputs_.erase(std::remove_if(outputs_.begin(), outputs_.end(),
                       [&](const std::unique_ptr<EngineOutput>& output) {
                           return std::find(ids.begin(), ids.end(), output->id()) != ids.end();
                       }),
        outputs_.end());
}

void EngineBackEnd::discardPendingNodes()
{
    if (documentMirror_)
        documentMirror_->discardPendingNodes();
}

void EngineBackEnd::setDocument(const PaintData::DataDocument& root)
{
    // The next propagatePending raises this to 0, the first generation of the new document.
    generation_ = -1;
    // The old mirror was built on the old copy, so it goes before documentCopy_ is replaced below.
    documentMirror_.reset();
    dropAllOutputs();
    {
        std::lock_guard<std::mutex> lock(unregisteredMutex_);
        // Removal requests still waiting have become void, as no output is left for them to name.
        unregistered_.clear();
    }
    registry_.clear();
    documentCopy_.reset(static_cast<PaintData::DataDocument*>(root.clone()));
    documentMirror_ = std::make_unique<EngineDocument>(documentCopy_.get());
    EngineObjectContext context = objectContext(nullptr, nullptr);
    registry_.insert(documentMirror_.get(), context);
}

void EngineBackEnd::update(
    const PaintData::DataDocument& root, const EngineChangeBatch& batch, const PaintData::UidIndex& uids)
{
    // Without a mirror the whole root is mirrored at once, so the batch is not applied on top of
    // it.
    if (!documentMirror_) {
        setDocument(root);
        return;
    }
    removeUnregisteredOutputs();

    // The run loop below needs the records of one object side by side. Sorting works on a copy
    // that has to outlive the change set, which points into it.
    EngineChangeBatch records = batch;
    sortChangeBatch(records);
    const EngineChangeSet changeSet { records.data(), records.data() + records.size(), &uids };

    // The change tree: one node per changed object and per ancestor up to the document mirror.
    std::unordered_map<EngineObjectBase*, std::unique_ptr<detail::ChangeNode>> tree;
    // Climbs from the object towards the root and links each new node under its parent. It stops
    // at the first node that already existed, since that one is linked already: if A and B share a
    // parent P, adding A creates P and its ancestors, and adding B then creates only B and stops
    // at P.
    const auto nodeOf = [&](EngineObjectBase* object) {
        detail::ChangeNode* child = nullptr;
        detail::ChangeNode* found = nullptr;
        for (EngineObjectBase* o = object; o; o = o->parent()) {
            auto it = tree.find(o);
            const bool existed = it != tree.end();
            if (!existed) {
                it = tree.emplace(o, std::make_unique<detail::ChangeNode>()).first;
                it->second->object = o;
            }
            if (child)
                it->second->children.push_back(child);
            if (!found)
                found = it->second.get();
            if (existed)
                break;
            child = it->second.get();
        }
        return found;
    };
    for (const EngineChangeRecord* run = changeSet.begin; run != changeSet.end;) {
        const EngineChangeRecord* end = run;
        while (end != changeSet.end && end->objectUid == run->objectUid)
            ++end;
        // A uid that the index or the registry does not know is passed over together with its
        // whole run of records.
        const PaintData::DataObjectBase* data = uids.find(run->objectUid);
        EngineObjectBase* object = data ? registry_.find(run->objectUid) : nullptr;
        if (object) {
            detail::ChangeNode* node = nodeOf(object);
            node->first = run;
            node->last = end;
            node->data = data;
        }
        run = end;
    }

    EngineObjectContext context = objectContext(&uids, &changeSet);
    // Without a node for the document mirror nothing is applied, yet the pending work below still
    // runs and the generation still rises.
    const auto rootNode = tree.find(documentMirror_.get());
    if (rootNode != tree.end()) {
        // Children first, in the order they were added, on an explicit stack: the tree can be deep.
        std::vector<std::pair<detail::ChangeNode*, std::size_t>> stack { { rootNode->second.get(), 0 } };
        std::vector<MemberEntry> entries;
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            if (next < node->children.size()) {
                // `next` refers into the stack, so it is advanced before emplace_back, which may
                // move the stack's elements.
                detail::ChangeNode* child = node->children[next++];
                stack.emplace_back(child, 0);
                continue;
            }
            // Both pointers are null on an ancestor that was added only to link a changed object
            // to the root, and it is then skipped.
            if (node->first != node->last) {
                entries.clear();
                for (const EngineChangeRecord* r = node->first; r != node->last; ++r)
                    entries.push_back(MemberEntry { r->descriptor, uint32_t(r->field) });
                // The tree holds raw mirror pointers. With parents after children, a parent that
                // lets go of a child here does so once the child's pointer is no longer needed.
                node->object->applyChanges(context, &changeSet, entries.data(), entries.size(), *node->data);
            }
            stack.pop_back();
        }
    }

    propagatePending(context);

    // Outputs whose pin changed in this update: their holders register new ones.
    for (auto it = outputs_.begin(); it != outputs_.end();) {
        if ((*it)->dirty) {
            outputDropped((*it)->id());
            it = outputs_.erase(it);
        } else {
            ++it;
        }
    }
    discardPendingNodes();
}

void EngineBackEnd::setProjectNode(const void* projectNode)
{
    fullRefresh();
    projectNode_ = projectNode;
}

void EngineBackEnd::setResourceContext(ResourceContext* resources)
{
    // Setting the same context again has to stay without effect, because mirroring the document
    // again drops every output.
    if (resources == resources_)
        return;
    resources_ = resources;
    // Every mirror resolved its URLs in the old context: the document is mirrored again.
    if (documentMirror_ && documentCopy_) {
        // setDocument takes its argument by reference and replaces documentCopy_ on the way, so it
        // is given a separate clone.
        const std::unique_ptr<PaintData::DataDocument> again(
            static_cast<PaintData::DataDocument*>(documentCopy_->clone()));
        setDocument(*again);
    }
}

void EngineBackEnd::setProceduralPool(Tavrels::TavrelsPoolGL* pool)
{
    if (pool == proceduralPool_)
        return;
    proceduralPool_ = pool;
    // The mirrors received the old pool through their object context, so they are built again,
    // which also drops the outputs.
    if (documentMirror_ && documentCopy_) {
        const std::unique_ptr<PaintData::DataDocument> again(
            static_cast<PaintData::DataDocument*>(documentCopy_->clone()));
        setDocument(*again);
    }
}

void EngineBackEnd::refreshForScene()
{
    fullRefresh();
    if (documentMirror_)
        updateScene(*documentMirror_);
}

// Marks the whole mirrored subtree as changed in every channel and propagates that as an update
// would. It has no change records to work from, hence the empty change set and the null uid index.
// All outputs are dropped and have to be registered again.
void EngineBackEnd::fullRefresh()
{
    if (!documentMirror_)
        return;
    dropAllOutputs();
    const EngineChangeSet nothing;
    EngineObjectContext context = objectContext(nullptr, &nothing);
    EngineCompositingBase::pushSubtree(MemberChange(0, -1, documentMirror_.get()), *documentMirror_);
    propagatePending(context);
}

void EngineBackEnd::propagatePending(EngineObjectContext& context)
{
    // Raised before the casts to uint64_t below, so the -1 left by setDocument becomes 0 and not a
    // huge number.
    ++generation_;
    if (!documentMirror_)
        return;
    EngineUpdateContext update { &context, uint64_t(generation_) };
    EngineObjectBase& root = *documentMirror_;
    if (auto* compositing = dynamic_cast<EngineCompositingBase*>(&root))
        compositing->commitChanges(update);
    // The children are visited only if the root is marked dirty, so a change deeper down is
    // committed here only when its mark has reached the root.
    if (root.takeDirty()) {
        for (const auto& child : root.children())
            commitDirtySubtree(*child.second, update);
    }
    nodeOrder_.clear();
    orderNodesDownstream(documentMirror_->pendingNodes(), nodeOrder_);
    // The order is walked from its end. Each mark goes back to -1, so no position from this pass
    // is left for the next ordering.
    for (auto it = nodeOrder_.rbegin(); it != nodeOrder_.rend(); ++it) {
        (*it)->evaluate(uint64_t(generation_));
        (*it)->setOrderMark(-1);
    }
    nodeOrder_.clear();
    EngineDagPendingList& pending = documentMirror_->pendingNodes();
    // Each round takes the front anew, so the loop relies on leavePendingList unlinking the node.
    while (!pending.empty())
        pending.front().leavePendingList();
}

// A request that cannot connect returns null and its output is destroyed on return. Otherwise
// outputs_ owns the output, and the returned pointer is valid until the output is dropped or
// unregistered.
EngineOutput* EngineBackEnd::registerOutput(
    const EngineChannelOutputRequest& request, const PostProcessSettings& settings, uint64_t id)
{
    auto output = std::make_unique<EngineOutput>(request, settings, id);
    const bool connected = output->connect(registry_);
    EngineOutput* registered = nullptr;
    if (connected) {
        registered = output.get();
        outputs_.push_back(std::move(output));
    }
    discardPendingNodes();
    return registered;
}

// Checks only that the uid names a mirrored material. Such an output lives for one frame:
// renderFrame updates it, reports it finished and erases it, so the returned pointer must not be
// kept beyond that.
EngineOutput* EngineBackEnd::registerOutput(
    const EngineMaterialOutputRequest& request, const PostProcessSettings& settings, uint64_t id)
{
    if (!dynamic_cast<EngineMaterial*>(registry_.find(request.materialUid)))
        return nullptr;
    outputs_.push_back(std::make_unique<EngineOutput>(request, settings, id));
    return outputs_.back().get();
}

std::pair<int64_t, int64_t> EngineBackEnd::progress() const
{
    // The two values are loaded separately, so a pair read while a frame starts can mix the new
    // count with the old total.
    return { int64_t(progressDone_.load(std::memory_order_relaxed)),
        int64_t(progressTotal_.load(std::memory_order_relaxed)) };
}

bool EngineBackEnd::hasDeferredGlWork() const
{
    return resourceSet_ && resourceSet_->hasDeferredGlWork();
}

void EngineBackEnd::flushDeferredGl()
{
    if (resourceSet_)
        resourceSet_->flushDeferredGl();
}

void EngineBackEnd::ensureResourceSet()
{
    if (!resourceSet_)
        resourceSet_.emplace(this, budgets_, name_, *readbackWorker_);
}

void EngineBackEnd::resetResourceSet()
{
    resourceSet_.reset();
}

void EngineBackEnd::resume()
{
    // The flag is cleared before the loop is told to quit, so renderFrame finds the pause over
    // when exec returns. With AutoConnection, a call from another thread posts the quit to the
    // event loop's thread.
    deliveryPaused_.exchange(0);
    QMetaObject::invokeMethod(eventLoop_.get(), "quit", Qt::AutoConnection);
}

// Finds the job set of the texture set that owns the node, or opens one. Slots from jobSetCount_
// onwards are left from earlier frames and are used again with their storage. Use the returned
// reference before the next call, which may grow jobSets_.
EngineBackEnd::TextureSetJobs& EngineBackEnd::jobsOf(EngineDagNodeBase& node)
{
    EngineMaterial* textureSet = nearestOwner<EngineMaterial>(node.owner());
    for (std::size_t i = 0; i < jobSetCount_; ++i) {
        if (jobSets_[i].textureSet == textureSet)
            return jobSets_[i];
    }
    if (jobSetCount_ == jobSets_.size())
        jobSets_.emplace_back();
    TextureSetJobs& set = jobSets_[jobSetCount_++];
    set.textureSet = textureSet;
    set.channels.clear();
    set.requested.clear();
    EngineDagTextureSetInfo info;
    // Nodes without an owning material share one set, whose texture set is null and whose info
    // keeps its defaults.
    if (textureSet) {
        const PaintData::DataMaterial& settings = textureSet->settings();
        info.widthLog2 = settings.resolutionLog2.x();
        info.heightLog2 = settings.resolutionLog2.y();
        for (const PaintData::DataMaterialStack* stack : settings.stacks) {
            for (const PaintData::DataChannel* channel : stack->channels)
                set.channels.push_back(EngineChannelFormat { uint32_t(channel->type), int32_t(channel->format) });
        }
        std::sort(set.channels.begin(), set.channels.end(),
            [](const EngineChannelFormat& a, const EngineChannelFormat& b) { return a.channel < b.channel; });
        // info points into set.channels, so the vector has to be filled and sorted before this and
        // left alone while the jobs use it.
        info.channels = set.channels.data();
        info.channelCount = set.channels.size();
    }
    if (!set.jobs)
        set.jobs = std::make_unique<EngineDagFrameJobs>(frameCounter_, info);
    else
        set.jobs->restart(frameCounter_, info);
    return set;
}

void EngineBackEnd::setBudgets(const EngineBudgets& budgets)
{
    budgets_ = budgets;
    // Before the first frame there is nothing to adjust, and the resource set will be built from
    // budgets_ later.
    if (resourceSet_) {
        resourceSet_->budgetsInForce() = budgets_;
        resourceSet_->applyBudgetsInForce();
    }
}

void EngineBackEnd::abandonFrame(bool budgetsOverridden)
{
    for (TextureSetJobs& jobs : jobSets_) {
        // A slot can lack its jobs if the exception came while jobsOf was still filling it.
        if (jobs.jobs)
            jobs.jobs->clear();
        jobs.requested.clear();
    }
    jobSetCount_ = 0;
    jobOrder_.clear();
    outputView_.clear();
    if (resourceSet_) {
        resourceSet_->sourceRenderCache().endFrame();
        if (budgetsOverridden)
            resourceSet_->budgetsInForce() = budgets_;
    }
    // The next frame's jobs carry a stamp no job of the failed frame had.
    ++frameCounter_;
    // Making done equal to total shows a progress reader that nothing is left running.
    progressDone_.store(progressTotal_.load());
}

void EngineBackEnd::renderFrame(const EngineFrameInputs& inputs, OglUtils::OglContextData& glData)
{
    progressDone_.store(0, std::memory_order_relaxed);
    if (!resourceSet_) {
        readbackWorker_->prepareStaging();
        ensureResourceSet();
    }
    BackEndResourceSet& set = *resourceSet_;
    EngineSurfacePool& pool = set.surfacePool();
    // Outputs whose results went away since the last update.
    removeUnregisteredOutputs();

    detail::FrameScopes scopes(*readbackWorker_, set, glData);
    // A frame that throws leaves none of its jobs, their reserved reads or its budgets behind, so that the next
    // frame starts clean. Made before the frame and its queue: it runs once the queue has dropped its renderers,
    // with the frame's state still bound.
    struct FailedFrameReset
    {
        EngineBackEnd& backEnd;
        const bool overridden;
        // The count is taken at construction, so the destructor reacts only to an exception thrown
        // since then and not to one already in flight when the frame began.
        const int uncaught = std::uncaught_exceptions();
        ~FailedFrameReset()
        {
            if (std::uncaught_exceptions() > uncaught)
                backEnd.abandonFrame(overridden);
        }
    } failedFrameReset { *this, inputs.budgets != nullptr };
    if (inputs.budgets)
        set.budgetsInForce() = *inputs.budgets;

    EngineFrameContext::RequestHead head;
    head.scene = inputs.scene;
    head.polygonStarts = inputs.polygonStarts;
    head.collisionMeshes = inputs.collisionMesh;
    head.particleScene = inputs.particleMesh;
    head.budgetOverride = inputs.budgets;
    EngineFrameContext::BackEndReferences references;
    references.surfacePool = &pool;
    references.sourceRenderCache = &set.sourceRenderCache();
    references.stampPagePools = &set.stampStore();
    references.budgets = &set.budgetsInForce();
    references.deferredDeletions = &set.pendingReleases();
    references.resources = resources_;
    references.buildMeshCache = buildMeshCache_;
    references.estimateMeshCacheBytes = estimateMeshCacheBytes_;
    EngineFrameContext frame(head, references, documentMirror_.get(), frameCounter_);
    // Renderers that need the texture set they paint (brush actions) find it through the frame.
    struct CurrentFrame
    {
        // Declared after the frame, so the set's pointer is cleared before the frame it points to
        // is destroyed.
        BackEndResourceSet& set;
        ~CurrentFrame() { set.setCurrentFrame(nullptr); }
    } currentFrame { set };
    set.setCurrentFrame(&frame);
    if (inputs.budgets)
        makeRoomForMeshCache(frame, 0);

    pool.collectReadbacks();
    set.sourceRenderCache().beginFrame();
    pool.ageLists();

    EngineTileRendererQueue queue(name_.c_str());
    jobSetCount_ = 0;
    const auto argsOf = [&](EngineObjectBase* object) -> EngineTextureSetContext* {
        EngineMaterial* textureSet = nearestOwner<EngineMaterial>(object);
        return textureSet ? &frame.textureSetContext(*textureSet) : nullptr;
    };

    // The requested nodes, by texture set; outputs without a source are filled at once.
    for (const std::unique_ptr<EngineOutput>& output : outputs_) {
        if (output->isMaterialOutput()) {
            // A material that has gone since registration leaves the output without an update, but
            // it is still reported finished and erased.
            if (auto* textureSet = dynamic_cast<EngineMaterial*>(registry_.find(output->fixedTexture()->materialUid)))
                output->update(EngineOutputFrameContext { this, &frame.textureSetContext(*textureSet), &queue, &pool });
            outputFinished(*output);
            continue;
        }
        if (!output->needsUpdate)
            continue;
        if (EngineDagNodeBase* node = output->sourceNode()) {
            TextureSetJobs& jobs = jobsOf(*node);
            jobs.requested.push_back(node);
            jobs.jobs->jobFor(*node);
        } else {
            output->fillEmpty(pool);
            outputFinished(*output);
        }
    }
    outputs_.erase(std::remove_if(outputs_.begin(), outputs_.end(),
                       [](const std::unique_ptr<EngineOutput>& output) { return output->isMaterialOutput(); }),
        outputs_.end());

    jobOrder_.clear();
    // The sets' jobs follow each other in one list, and each set is given its start position:
    // after 5 jobs of the first set, the second starts at 5.
    for (std::size_t i = 0; i < jobSetCount_; ++i)
        orderJobsUpstream(jobSets_[i].requested, *jobSets_[i].jobs, jobOrder_, int64_t(jobOrder_.size()));
    // The two extra steps are the queue flush and the final clean-up, so 7 jobs give a total of 9.
    progressTotal_.store(int32_t(jobOrder_.size()) + 2, std::memory_order_relaxed);

    // The secondary budget saturates at 0 when the result budget is the smaller one.
    EngineScheduleBudget budget = scheduleBudget(set.budgetsInForce()[BackEndResourceSet::kResultSurfaces],
        set.budgetsInForce()[BackEndResourceSet::kVramSurfaces]);
    if (documentMirror_)
        scheduleDag(*documentMirror_, uint64_t(generation_), jobOrder_, budget, scheduleScratch_);
    // The override has been in the set's budgets since the frame began, but the cache, the surface
    // pool and the stamp store take it over only here.
    if (inputs.budgets)
        set.applyBudgetsInForce();

    outputView_.clear();
    for (const std::unique_ptr<EngineOutput>& output : outputs_)
        outputView_.push_back(output.get());
    const bool rendersWhole = settleJobs(jobOrder_, outputView_);
    outputView_.clear();
    pool.setFillFactor(rendersWhole ? 3 : 4);

    for (EngineDagNodeContext* job : jobOrder_) {
        EngineDagNodeBase& node = job->node();
        EngineTextureSetContext* args = argsOf(node.owner());
        // A job is left out only if it is cached without a partial change; a cached job with one
        // still queues its renderers.
        if ((job->flags & (EngineDagNodeContext::Cached | EngineDagNodeContext::PartialChange))
            != EngineDagNodeContext::Cached) {
            if (job->flags & EngineDagNodeContext::Bypassed) {
                queue.addOwned(std::make_unique<BackEndModifiedRoiPassthru>(*job));
            } else {
                node.enqueueRenderers(set.renderContext(), queue, &pool, args);
            }
        }
        if (job->outputs) {
            // A paused delivery holds the frame here; a quit left over from an earlier resume ends no pause.
            while (deliveryPaused_.load())
                eventLoop_->exec();
            for (EngineOutput* output = job->outputs; output;) {
                // Read before the update and the callback, so the walk does not depend on the
                // output afterwards.
                EngineOutput* next = output->nextInJob();
                output->update(EngineOutputFrameContext { this, args, &queue, &pool });
                outputFinished(*output);
                output = next;
            }
        }
        progressDone_.fetch_add(1);
    }

    // Queued renderers can hold pointers to their jobs, as the pass-through one does, so the queue
    // is flushed before the jobs are cleared.
    queue.flush();
    progressDone_.fetch_add(1);
    pool.collectReadbacks();
    set.sourceRenderCache().endFrame();
    for (std::size_t i = 0; i < jobSetCount_; ++i) {
        jobSets_[i].jobs->clear();
        jobSets_[i].requested.clear();
    }
    jobOrder_.clear();
    ++frameCounter_;
    if (inputs.budgets)
        set.budgetsInForce() = budgets_;
    // Counted after the clean-up, so done reaches total only when the frame's own state has been
    // reset.
    progressDone_.fetch_add(1);
}

} // namespace Qvx::PaintEngine
