/*
 * Keeps the registry of sparse virtual textures and turns the reports of four background workers
 * into work and signals on the owner thread. Workers only append a code to a queue under one
 * mutex, and flushWorkerDone drains it, reached through a queued Qt call or through
 * waitUntilReady. That mutex does not cover the textures or the callers' views of them. After a
 * texture is inserted or erased, renumber and then refreshViews must run, because views copy
 * texture positions. Lookups of unknown keys throw std::out_of_range, while creating under an
 * existing key or destroying a missing texture changes nothing.
 */
#include "svt/src/SVTSparsePool.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "svt/src/SVTAsyncLevelFetcher.h"
#include "svt/src/SVTDiskCache.h"
#include "svt/src/SVTJobVisibility.h"
#include "svt/src/SVTPostQueue.h"
#include "svt/src/SVTReadbackRing.h"
#include "svt/src/SVTSharedState.h"
#include "svt/src/SVTUploadRing.h"
#include "svt/src/SVTWorkerHDD.h"
#include "svt/src/SVTWorkerVRAMReadback.h"
#include "svt/src/SVTWorkerVRAMUpload.h"
#include "svt/src/SVTWorkerVisibility.h"
#include "svt/src/TileCopy.h"
#include "utils/src/HashCombine.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <boost/container/small_vector.hpp>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace Qvx::SVT {

uint32_t uploadRingLog2(uint64_t videoMemoryBytes)
{
    // A base-2 logarithm: above 3 GiB of video memory the ring has 128 MiB (27); at exactly 3 GiB
    // or less it has 64 MiB (26).
    return videoMemoryBytes > 3221225472ull ? 27 : 26;
}

uint32_t readbackRingLog2(uint64_t videoMemoryBytes)
{
    // In 32 bits, as the ring sizes were always computed.
    const uint32_t mib = uint32_t(videoMemoryBytes >> 20) + 1024u;
    // For 8 GiB, mib is 8192 + 1024 = 9216, floorLog2 gives 13 and the result is 28, or 256 MiB.
    // For 2 GiB, 3072 gives 11 + 15 = 26, which is raised to 27.
    return std::max(27u, floorLog2(mib) + 15u);
}

namespace {

enum WorkerDone : int32_t
{
    VisibilityDone = 0,
    DiskDone = 1,
    UploadDone = 2,
    ReadbackDone = 3,
    // Not a worker's report but a request of the upload ring, put in by serviceRequest.
    RingService = 4,
};

enum PendingResult : uint32_t
{
    UpdateChanged = 1,
    ResidencyChanged = 2,
};

[[noreturn]] void keyNotFound()
{
    throw std::out_of_range("flat_map::at key not found");
}

// Logs once per process that a part of the pool's work is not done by this build.
void logNotYetOnce(std::atomic<bool>& logged, const QString& what)
{
    if (!logged.exchange(true))
        logError(LogChannels::svtPoolFactory(), QStringLiteral("The sparse pool does not %1 yet").arg(what));
}

} // namespace

struct alignas(64) SVTSparsePool::Impl
{
    Impl(SVTSparsePool& owner, const Budgets& budgets, std::unique_ptr<QTemporaryDir> folder, uint64_t vram)
        : facade(owner)
        , cacheFolder(std::move(folder))
        , diskCache(QDir(cacheFolder->path()))
        , uploadRing(uploadRingLog2(vram), [this] { serviceRequest(); })
        , readbackRing(readbackRingLog2(vram))
        , hddWorker(&diskCache)
        , uploadWorker()
        , readbackWorker()
        , visibilityWorker(&SVTJobVisibility::handle)
        , sharedState(&uploadRing, &readbackRing, &postQueues, &diskCache)
    {
        postQueues.queues[SVTPostQueues::Upload].worker = &uploadWorker;
        postQueues.queues[SVTPostQueues::Readback].worker = &readbackWorker;
        postQueues.queues[SVTPostQueues::Disk].worker = &hddWorker;
        sharedState.vramBudget = budgets.first;
        sharedState.ramBudget = budgets.second;
        budgetPair = budgets;
        // Set in the body, when every member exists: mutex, wakeUp and workerDoneQueue are
        // declared after the workers, so they are not built yet when the workers are.
        hddWorker.setDoneNotifier(&mutex, notifier(DiskDone));
        uploadWorker.setDoneNotifier(&mutex, notifier(UploadDone));
        readbackWorker.setDoneNotifier(&mutex, notifier(ReadbackDone));
        visibilityWorker.setDoneNotifier(&mutex, notifier(VisibilityDone));
    }

    ~Impl()
    {
        // Nothing may still run against the textures and the shared state that go first.
        waitForIdleWorkers();
        for (SVTPostQueue& queue : postQueues.queues)
            queue.clear();
        clearTextures();
        // The members go in reverse order: shared state, post queues, workers (visibility first), rings, disk
        // cache, then the cache folder.
    }

    SVTWorker<SVTJob>::DoneCallback notifier(int32_t index)
    {
        // The worker calls this with mutex already held, so workerDone must not lock it again. The
        // callback keeps a pointer to this object, hence the destructor's wait for idle workers.
        return [this, index](std::unique_lock<std::mutex>&, bool processed) { workerDone(processed, index); };
    }

    // A worker, with `mutex` held.
    void workerDone(bool processed, int32_t index)
    {
        if (processed)
            workerDoneQueue.push_back(index);
        // A sleeping owner thread is woken even when nothing was processed, since it may be
        // waiting for the workers to go idle.
        if (waiting)
            wakeUp.notify_all();
        else if (processed)
            queueFlush();
    }

    // The upload worker, holding the ring's mutex but not the pool's.
    void serviceRequest()
    {
        // Fixes the lock order: the ring's mutex first, then the pool's. Code holding the pool's
        // mutex must not take the ring's, or the two threads can deadlock.
        std::lock_guard<std::mutex> lock(mutex);
        workerDoneQueue.push_back(RingService);
        if (waiting)
            wakeUp.notify_all();
        else
            queueFlush();
    }

    void queueFlush()
    {
        // Queued rather than called, because the caller holds mutex, which flushWorkerDone locks
        // itself. If several calls are pending, the first empties the queue and the rest find
        // nothing unless new reports came in.
        QMetaObject::invokeMethod(
            &facade, [pool = &facade] { pool->flushWorkerDone(); }, Qt::QueuedConnection);
    }

    bool allWorkersIdle() const
    {
        // Needs mutex held, so that no report slips in between this test and the wait after it.
        return hddWorker.isIdle() && uploadWorker.isIdle() && readbackWorker.isIdle() && visibilityWorker.isIdle();
    }

    void waitForIdleWorkers()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A wake-up may come from one worker of several, or from nothing at all, so all four are
        // tested again.
        while (!allWorkersIdle()) {
            waiting = true;
            wakeUp.wait(lock);
            waiting = false;
        }
    }

    void flushWorkerDone()
    {
        boost::container::small_vector<int32_t, 32> indices;
        {
            // Copied and emptied under the mutex, then handled without it, because slots connected
            // to the signals below may call isBusy, which locks the same non-recursive mutex.
            // Reports that arrive meanwhile wait for the next flush.
            std::lock_guard<std::mutex> lock(mutex);
            indices.assign(workerDoneQueue.begin(), workerDoneQueue.end());
            workerDoneQueue.clear();
        }
        for (int32_t index : indices) {
            switch (index) {
            case VisibilityDone:
                if (visibilityWorker.applyFinished(textures))
                    emit facade.visibilityChanged();
                break;
            case DiskDone:
            case RingService:
                // The disk drain and the ring's service come with the transfers that post to them.
                break;
            case UploadDone:
                emit facade.texturesUpdated();
                break;
            case ReadbackDone:
                emit facade.texturesUpdated();
                break;
            default:
                break;
            }
        }
    }

    void waitUntilReady()
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Sleeps at most once, and not at all when a report is queued or all workers are idle.
            // Work may remain when this method returns, so a caller that needs all of it done must
            // repeat the call.
            if (workerDoneQueue.empty() && !allWorkersIdle()) {
                waiting = true;
                wakeUp.wait(lock);
                waiting = false;
            }
        }
        flushWorkerDone();
    }

    // A finished transfer counts as busy until its report is flushed: with idle workers and
    // UploadDone queued the answer is true, with only VisibilityDone queued it is false.
    bool isBusy() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The visibility worker's reports do not count either: visibility has its own test, and a caller waiting
        // for transfers must not wait for a view's pass.
        const bool transferQueued = std::any_of(
            workerDoneQueue.begin(), workerDoneQueue.end(), [](int32_t index) { return index != VisibilityDone; });
        return transferQueued || !hddWorker.isIdle() || !uploadWorker.isIdle() || !readbackWorker.isIdle();
    }

    bool fullBudgetPass()
    {
        visibilityWorker.pruneApplied();
        // The eviction passes over video memory and RAM come with the transfers; until then nothing is
        // resident, so nothing is over budget and residency does not change.
        for (auto& [key, texture] : textures)
            if (texture->takeReviewPending())
                texture->updateVisibility();
        return (pendingResults & ResidencyChanged) != 0;
    }

    // Handles held by callers keep their last contents, but references from entry and pointers
    // from virtualTexture become invalid.
    void clearTextures()
    {
        textures.clear();
        views.clear();
    }

    // Inserting or erasing shifts the textures that follow, so all positions are written again: of
    // textures at 0, 1 and 2, erasing the one at 1 moves the last to 1. The views copy this index
    // afterwards.
    void renumber()
    {
        int32_t position = 0;
        for (auto& [key, texture] : textures)
            texture->index = position++;
    }

    // Throws for an unknown key. The texture object does not move when the registry shifts, so the
    // pointer is good until that texture is erased.
    SVTVirtualTexture* find(uint64_t key) const
    {
        const auto it = textures.find(key);
        if (it == textures.end())
            keyNotFound();
        return it->second.get();
    }

    // The callers' view of a texture: kept in the same object so that handles stay current. Values the
    // materials wrote into the records go back to the slots first.
    struct View
    {
        SVTTextureHandle handle;
        SVTEntry entry;
    };

    // Rebuilds one view: values in the old tile records go back to the slots, the texture's
    // description is copied, and the tile records are made anew from the slots. A key without a
    // texture loses its view.
    void refreshView(uint64_t key)
    {
        const auto it = textures.find(key);
        if (it == textures.end()) {
            views.erase(key);
            return;
        }
        SVTVirtualTexture& t = *it->second;
        View& view = views[key];
        if (!view.handle)
            view.handle = std::make_shared<SVTTexture>();
        // Must come before the records are cleared below, or what the materials wrote would be
        // lost. With 5 in the slot and 9 in the record's lastUse, the slot becomes 9 here and the
        // new record gets 9 again. A record whose slot has been removed is dropped.
        for (auto& [channelKey, record] : view.handle->tiles) {
            if (SVTChannelSlot* slot = t.findSlot(channelKey)) {
                slot->userValue = record.lastUse;
                slot->userData = record.data;
            }
        }
        SVTTexture& v = *view.handle;
        v.description = { key, t.descriptor.keyA, t.descriptor.keyB, uint32_t(t.descriptor.width),
            uint32_t(t.descriptor.height), t.descriptor.addressing, t.descriptor.spare };
        v.tiles.clear();
        for (auto& [channelKey, slot] : t.channelSlots) {
            SVTTileRecord& r = v.tiles[channelKey];
            r.descriptor = { channelKey, GLenum(slot->descriptor.internalFormat), slot->descriptor.exclusive != 0 };
            r.lastUse = slot->userValue;
            r.data = slot->userData;
            if (SVTPageTexture* page = slot->pageTexture) {
                r.glTexture = page->glTexture;
                if (page->mode == SVTPageTexture::HardwareSparse) {
                    // A negative shift clears the flag and is stored as 0, so that the unsigned
                    // cast cannot turn it into a huge number: -1 gives false and 0.
                    const int32_t shift = residencyMaskShift(page->log2TileWidth, page->log2TileHeight);
                    r.page = { shift >= 0, uint32_t(std::max(shift, 0)),
                        residencyLevelMask(page->log2TileWidth, page->log2TileHeight), page->residentLevels };
                }
            }
        }
        view.entry.slot = t.index;
        // Points into the texture's own descriptor, so the entry must not be used once the texture
        // is gone.
        view.entry.layout.data = &t.descriptor;
        view.entry.layout.fields
            = { uint32_t(t.descriptor.keyA), uint32_t(t.descriptor.keyB), uint32_t(t.descriptor.width),
                  uint32_t(t.descriptor.height), uint32_t(t.descriptor.addressing), uint32_t(t.descriptor.spare) };
        view.entry.visibilitySizeLog2 = { t.log2TilesX, t.log2TilesY };
        view.entry.lodMaskTexture = t.residencyMask.id;
    }

    void refreshViews()
    {
        // Erasing returns the next position, so the iterator advances only in the other branch.
        // New textures get their first view in the second loop.
        for (auto it = views.begin(); it != views.end();) {
            if (textures.count(it->first) == 0)
                it = views.erase(it);
            else
                ++it;
        }
        for (auto& [key, texture] : textures)
            refreshView(key);
    }

    // Declaration order matters: the disk cache needs cacheFolder when it is built, the shared
    // state takes the addresses of the rings, queues and cache, and the textures follow the shared
    // state they are created with, so they are destroyed before it.
    SVTSparsePool& facade;
    std::unique_ptr<QTemporaryDir> cacheFolder;
    SVTDiskCache diskCache;
    SVTUploadRing uploadRing;
    SVTReadbackRing readbackRing;
    SVTWorkerHDD hddWorker;
    SVTWorkerVRAMUpload uploadWorker;
    SVTWorkerVRAMReadback readbackWorker;
    SVTWorkerVisibility visibilityWorker;
    SVTPostQueues postQueues;
    SVTSharedState sharedState;
    SVTTextureRegistry textures;
    bool vramPassShortfall = false;
    uint32_t pendingResults = 0;
    uint64_t visibilityGeneration = 0;
    bool viewersVisibilityDirty = true;
    std::vector<int32_t> workerDoneQueue;
    // True only while the owner thread sleeps on wakeUp; guarded by mutex. It decides whether a
    // report wakes that thread or posts a flush.
    bool waiting = false;
    mutable std::mutex mutex;
    std::condition_variable wakeUp;
    Budgets budgetPair;
    // A std::map keeps its nodes in place, so a reference from entry survives the creation and
    // removal of other textures.
    std::map<uint64_t, View> views;
    std::atomic<bool> updatesLogged { false };
    std::atomic<bool> fetchesLogged { false };
};

SVTSparsePool::SVTSparsePool(
    const Budgets& budgets, std::unique_ptr<QTemporaryDir> cacheFolder, uint64_t videoMemoryBytes)
    : impl_(std::make_unique<Impl>(*this, budgets, std::move(cacheFolder), videoMemoryBytes))
{
}

SVTSparsePool::~SVTSparsePool()
{
    // Destroys Impl while the facade is still whole, since workers can post calls to it until Impl
    // starts waiting for them.
    impl_.reset();
}

uint64_t SVTSparsePool::createTexture(
    const SVTTextureDescriptor& descriptor, const std::vector<SVTChannelDescriptor>& channels)
{
    const uint64_t key = SVTVirtualTexture::computeKey(descriptor);
    // The key comes from the descriptor, so a second call with the same one returns the same key
    // and ignores its channels.
    if (impl_->textures.count(key) == 0) {
        auto texture
            = std::make_unique<SVTVirtualTexture>(impl_->sharedState, descriptor, int32_t(impl_->textures.size()));
        texture->key = key;
        texture->addChannels(channels);
        impl_->textures.emplace(key, std::move(texture));
        impl_->renumber();
        impl_->refreshViews();
    }
    return key;
}

void SVTSparsePool::destroyTexture(uint64_t key)
{
    const auto it = impl_->textures.find(key);
    if (it == impl_->textures.end())
        return;
    impl_->textures.erase(it);
    impl_->renumber();
    impl_->refreshViews();
}

SVTVirtualTexture* SVTSparsePool::virtualTexture(uint64_t key) const
{
    return impl_->find(key);
}

std::size_t SVTSparsePool::textureCount() const
{
    return impl_->textures.size();
}

SVTVirtualTexture* SVTSparsePool::textureAt(std::size_t position) const
{
    // Positions are those renumber assigned; the argument must be below textureCount().
    return (impl_->textures.begin() + std::ptrdiff_t(position))->second.get();
}

void SVTSparsePool::addChannel(uint64_t key, const SVTChannelDescriptor& channel)
{
    // Looked up before the format is tested, so an unknown key throws even if the channel would be
    // left out.
    SVTVirtualTexture* texture = impl_->find(key);
    if (SVTVirtualTexture::storedFormat(GLenum(channel.internalFormat)) == 0) {
        logError(LogChannels::svtPoolFactory(),
            QStringLiteral("Channel %1 of sparse texture %2 has a format the pool cannot store (0x%3): it is left out")
                .arg(channel.channelKey)
                .arg(key)
                .arg(channel.internalFormat, 0, 16));
        return;
    }
    texture->addChannel(channel);
    impl_->refreshView(key);
}

bool SVTSparsePool::removeChannel(uint64_t key, uint64_t channelKey)
{
    const bool removed = impl_->find(key)->removeChannel(channelKey);
    // One view is enough here, because channels do not shift texture positions.
    impl_->refreshView(key);
    return removed;
}

void SVTSparsePool::resetVisibility(int viewer)
{
    impl_->visibilityWorker.cancelViewer(viewer);
    for (auto& [key, texture] : impl_->textures)
        texture->clearViewer(uint32_t(viewer));
}

void SVTSparsePool::setChannelUse(int viewer, uint64_t key, std::vector<uint64_t> channelKeys)
{
    impl_->find(key)->setChannelUsage(uint32_t(viewer), std::move(channelKeys));
}

bool SVTSparsePool::hasPendingVisibility() const
{
    return impl_->visibilityWorker.hasJobs();
}

void SVTSparsePool::markVisibleUVRects(int viewer, const SVTUVRect* begin, const SVTUVRect* end)
{
    // The rectangles replace the viewer's earlier marks, so an empty range simply clears them.
    resetVisibility(viewer);
    for (const SVTUVRect* r = begin; r != end; ++r) {
        // Written as negations so that a NaN bound is skipped too, along with reversed rectangles
        // and empty ones such as 0.5 to 0.5.
        if (!(r->uMin < r->uMax) || !(r->vMin < r->vMax))
            continue;
        impl_->find(r->textureKey)
            ->viewerBitmap(uint32_t(viewer))
            .markFootprint(r->uMin, r->vMin, r->uMax, r->vMax, r->footprintU, r->footprintV);
    }
}

void SVTSparsePool::computeVisibility(OglUtils::OglContextData& context, int viewer, const SVTVisibilityTarget& target)
{
    impl_->visibilityWorker.cancelViewer(viewer);
    // The result reaches the textures only when flushWorkerDone applies it.
    impl_->visibilityWorker.enqueue(new SVTJobVisibility(impl_->sharedState, context, impl_->textures, viewer, target));
}

void SVTSparsePool::flushWorkerDone()
{
    impl_->flushWorkerDone();
}

void SVTSparsePool::waitUntilReady()
{
    impl_->waitUntilReady();
}

bool SVTSparsePool::isBusy() const
{
    return impl_->isBusy();
}

bool SVTSparsePool::enforceBudgets(OglUtils::OglContextData&)
{
    // Counts calls, whether or not the pass changes anything.
    ++impl_->sharedState.commitSerial;
    return impl_->fullBudgetPass();
}

uint32_t SVTSparsePool::commitTransfers(OglUtils::OglContextData&)
{
    // The drains of the transfer workers come with the transfers; the residency masks follow what is resident.
    for (auto& [key, texture] : impl_->textures)
        texture->updateResidencyMask();
    // Runs after the masks are updated, because a view copies the resident levels and the mask's
    // texture name.
    impl_->refreshViews();
    // Hands over the collected bits once: if they are 3, 3 is returned and collecting starts again
    // from 0.
    return std::exchange(impl_->pendingResults, 0u);
}

bool SVTSparsePool::isSparseEnabled() const
{
    return impl_->sharedState.hardwareSparse;
}

void SVTSparsePool::disableSparse()
{
    // Existing pages keep their own mode, which is what refreshView reads.
    impl_->sharedState.hardwareSparse = false;
}

const SVTSparsePool::Budgets& SVTSparsePool::budgets() const
{
    // The pair given at construction; changing the budgets in the shared state does not alter it.
    return impl_->budgetPair;
}

uint64_t SVTSparsePool::visibilityGeneration() const
{
    return impl_->visibilityGeneration;
}

void SVTSparsePool::setVisibilityGeneration(uint64_t value)
{
    impl_->visibilityGeneration = value;
}

bool SVTSparsePool::viewersVisibilityDirty() const
{
    return impl_->viewersVisibilityDirty;
}

void SVTSparsePool::setViewersVisibilityDirty(bool dirty)
{
    impl_->viewersVisibilityDirty = dirty;
}

uint64_t SVTSparsePool::pendingHDDWriteFootprint() const
{
    return impl_->sharedState.pendingDiskWriteBytes;
}

uint64_t SVTSparsePool::commitSerial() const
{
    return impl_->sharedState.commitSerial;
}

QString SVTSparsePool::cacheFolderPath() const
{
    return impl_->cacheFolder->path();
}

SVTSharedState& SVTSparsePool::sharedState()
{
    return impl_->sharedState;
}

bool SVTSparsePool::isStreaming() const
{
    // Unlike in isBusy, pending readbacks do not count.
    return impl_->sharedState.liveDiskReads > 0 || impl_->uploadWorker.hasJobs() || impl_->vramPassShortfall;
}

uint64_t SVTSparsePool::pendingUpdateFootprint() const
{
    return impl_->sharedState.pendingUpdateFootprint;
}

SVTPoolConfiguration SVTSparsePool::configuration() const
{
    return { impl_->budgetPair.first, impl_->budgetPair.second };
}

bool SVTSparsePool::contains(uint64_t key) const
{
    return impl_->textures.count(key) != 0;
}

const SVTEntry& SVTSparsePool::entry(uint64_t key) const
{
    const auto it = impl_->views.find(key);
    if (it == impl_->views.end())
        keyNotFound();
    // The entry is refreshed in place and stays valid until its texture is removed.
    return it->second.entry;
}

SVTTextureHandle SVTSparsePool::texture(uint64_t textureId) const
{
    const auto it = impl_->views.find(textureId);
    if (it == impl_->views.end())
        keyNotFound();
    return it->second.handle;
}

void SVTSparsePool::createTexture(
    OglUtils::OglContextData&, const SVTTextureDescription& description, const std::array<uint8_t, 16>&)
{
    // Filed under the id the caller made (createTextureSet hashed it already).
    const uint64_t key = description.id;
    if (impl_->textures.count(key) != 0)
        return;
    const SVTTextureDescriptor descriptor { description.id, description.reserved0, description.reserved1,
        int32_t(description.tileWidth), int32_t(description.tileHeight), 1, description.reserved3 };
    auto texture = std::make_unique<SVTVirtualTexture>(impl_->sharedState, descriptor, int32_t(impl_->textures.size()));
    texture->key = key;
    texture->refreshRequests();
    impl_->textures.emplace(key, std::move(texture));
    impl_->renumber();
    impl_->refreshViews();
}

uint64_t SVTSparsePool::createTextureSet(
    OglUtils::OglContextData&, const SVTTextureSetDescription& description, std::pair<int32_t, int32_t>)
{
    const SVTTextureDescriptor descriptor { description.uid, description.tileU, description.tileV,
        int32_t(description.width), int32_t(description.height), 1, 0 };
    // The key returned is what computeKey makes of the descriptor, so later calls must use it and
    // not description.uid.
    return createTexture(descriptor, {});
}

void SVTSparsePool::removeTexture(OglUtils::OglContextData&, uint64_t textureId)
{
    destroyTexture(textureId);
}

void SVTSparsePool::addTile(OglUtils::OglContextData&, uint64_t textureId, const SVTTileDescriptor& tile)
{
    addChannel(textureId, { tile.tileKey, int32_t(tile.internalFormat), uint8_t(tile.streamed ? 1 : 0) });
}

void SVTSparsePool::removeTile(OglUtils::OglContextData&, uint64_t textureId, uint64_t tileKey)
{
    removeChannel(textureId, tileKey);
}

void SVTSparsePool::updateTiles(OglUtils::OglContextData&, const TileCopy* begin, const TileCopy* end)
{
    for (const TileCopy* c = begin; c != end; ++c) {
        impl_->find(c->textureId);
        // deleteSource hands the GL texture over to the pool, so the caller must not use the name
        // afterwards.
        if (c->deleteSource && c->source.id != 0)
            glDeleteTextures(1, &c->source.id);
    }
    if (begin != end)
        logNotYetOnce(impl_->updatesLogged, QStringLiteral("apply tile updates"));
}

void SVTSparsePool::uploadTextures(OglUtils::OglContextData&, const SVTUploadRecord* begin, const SVTUploadRecord* end)
{
    for (const SVTUploadRecord* r = begin; r != end; ++r)
        impl_->find(r->textureSetKey);
    if (begin != end)
        logNotYetOnce(impl_->updatesLogged, QStringLiteral("apply tile updates"));
}

void SVTSparsePool::fetchLevel(OglUtils::OglContextData&, SVTAsyncLevelFetcher& fetcher)
{
    // Nobody may wait forever for a fetch this build does not run.
    for (std::size_t i = 0; i < fetcher.requests().size(); ++i)
        fetcher.markDone();
    if (!fetcher.requests().empty())
        logNotYetOnce(impl_->fetchesLogged, QStringLiteral("fetch levels"));
}

void SVTSparsePool::clearTextures()
{
    impl_->clearTextures();
}

std::vector<SVTTextureVisibility> SVTSparsePool::tileVisibility() const
{
    std::vector<SVTTextureVisibility> result;
    for (const auto& [key, texture] : impl_->textures) {
        SVTTextureVisibility t { key, {} };
        const auto view = impl_->views.find(key);
        for (const auto& [channelKey, slot] : texture->channelSlots) {
            uint64_t lastUse = slot->userValue;
            // The view's record is preferred because materials write there and the slot gets the
            // value only at the next refreshView: with 5 in the slot and 9 in the record, 9 is
            // reported.
            if (view != impl_->views.end()) {
                const auto record = view->second.handle->tiles.find(channelKey);
                if (record != view->second.handle->tiles.end())
                    lastUse = record->second.lastUse;
            }
            t.tiles.push_back({ channelKey, lastUse, uint32_t(slot->consumerUse.to_ulong()) });
        }
        result.push_back(std::move(t));
    }
    return result;
}

} // namespace Qvx::SVT
