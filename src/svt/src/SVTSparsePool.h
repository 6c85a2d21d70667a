#pragma once

// The real sparse pool: the single owner of one scene's sparse-texturing machinery (cache folder and disk tile
// cache, the two staging rings, the four worker threads with their post queues, the shared state and the
// registry of virtual textures, sorted by key). Callers hold it as an SVTPool.
//
// Threads: every operation belongs to the thread that created the pool, with its GL context current where GL
// is touched. The workers report finished jobs under `Impl::mutex` (which guards the worker-done queue, the
// waiting flag and the workers' idle flags); a queued call then flushes them on the pool's thread, which alone
// emits the four signals. Lock order: a worker's queue mutex, then the pool's mutex.
#include "svt/src/SVTChannelSlot.h"
#include "svt/src/SVTPool.h"
#include "svt/src/SVTVirtualTexture.h"

#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Qvx::SVT {

struct SVTSharedState;

class SVTSparsePool : public SVTPool
{
    Q_OBJECT

public:
    using Budgets = std::pair<uint64_t, uint64_t>; // (VRAM, RAM) bytes, as SVTBudgets

    // `videoMemoryBytes` sizes the staging rings. The pool takes the folder over and removes it at the end.
    SVTSparsePool(const Budgets& budgets, std::unique_ptr<QTemporaryDir> cacheFolder, uint64_t videoMemoryBytes);
    // Waits until no worker holds a job, deletes jobs never posted, then takes the parts apart.
    ~SVTSparsePool() override;

    // The registry.
    uint64_t createTexture(const SVTTextureDescriptor& descriptor, const std::vector<SVTChannelDescriptor>& channels);
    // An unregistered key is ignored.
    void destroyTexture(uint64_t key);
    // Throws std::out_of_range "flat_map::at key not found" for an unregistered key.
    SVTVirtualTexture* virtualTexture(uint64_t key) const;
    std::size_t textureCount() const;
    SVTVirtualTexture* textureAt(std::size_t position) const;
    void addChannel(uint64_t key, const SVTChannelDescriptor& channel);
    bool removeChannel(uint64_t key, uint64_t channelKey);

    // Visibility.
    void resetVisibility(int viewer);
    void setChannelUse(int viewer, uint64_t key, std::vector<uint64_t> channelKeys);
    bool hasPendingVisibility() const;

    // Worker results, budgets and status.
    void flushWorkerDone();
    bool isBusy() const;
    bool enforceBudgets(OglUtils::OglContextData& context);
    uint32_t commitTransfers(OglUtils::OglContextData& context);
    bool isSparseEnabled() const;
    void disableSparse();
    const Budgets& budgets() const;
    uint64_t visibilityGeneration() const;
    void setVisibilityGeneration(uint64_t value);
    bool viewersVisibilityDirty() const;
    void setViewersVisibilityDirty(bool dirty);
    uint64_t pendingHDDWriteFootprint() const;
    uint64_t commitSerial() const;
    QString cacheFolderPath() const;
    // Tests replace the sparse backend through it.
    SVTSharedState& sharedState();

    // The interface.
    bool contains(uint64_t key) const override;
    const SVTEntry& entry(uint64_t key) const override;
    SVTTextureHandle texture(uint64_t textureId) const override;
    void createTexture(OglUtils::OglContextData& context, const SVTTextureDescription& description,
        const std::array<uint8_t, 16>& extra) override;
    void removeTexture(OglUtils::OglContextData& context, uint64_t textureId) override;
    void addTile(OglUtils::OglContextData& context, uint64_t textureId, const SVTTileDescriptor& tile) override;
    void removeTile(OglUtils::OglContextData& context, uint64_t textureId, uint64_t tileKey) override;
    void updateTiles(OglUtils::OglContextData& context, const TileCopy* begin, const TileCopy* end) override;
    void fetchLevel(OglUtils::OglContextData& context, SVTAsyncLevelFetcher& fetcher) override;
    uint64_t createTextureSet(OglUtils::OglContextData& context, const SVTTextureSetDescription& description,
        std::pair<int32_t, int32_t> options) override;
    void uploadTextures(
        OglUtils::OglContextData& context, const SVTUploadRecord* begin, const SVTUploadRecord* end) override;
    void clearTextures() override;
    uint64_t frameCounter() const override { return visibilityGeneration(); }
    bool isSparse() const override { return isSparseEnabled(); }
    bool hasPendingWork() const override { return isBusy(); }
    void waitUntilReady() override;
    std::size_t visibilityTextureCount() const override { return textureCount(); }
    void setFrameCounter(uint64_t value) override { setVisibilityGeneration(value); }
    bool hasPendingVisibilityJob() const override { return hasPendingVisibility(); }
    bool isResetting() const override { return viewersVisibilityDirty(); }
    void setResetting(bool resetting) override { setViewersVisibilityDirty(resetting); }
    void clearVisibility(int kindIndex) override { resetVisibility(kindIndex); }
    std::vector<SVTTextureVisibility> tileVisibility() const override;
    void setVisibility(uint64_t textureId, std::vector<uint64_t> tileKeys, int kindIndex) override
    {
        setChannelUse(kindIndex, textureId, std::move(tileKeys));
    }
    bool commitVisibility(OglUtils::OglContextData& context) override { return enforceBudgets(context); }
    uint32_t uploadStreamedTextures(OglUtils::OglContextData& context) override { return commitTransfers(context); }
    uint64_t pendingDiskWriteFootprint() const override { return pendingHDDWriteFootprint(); }
    SVTPoolConfiguration configuration() const override;
    void markVisibleUVRects(int viewer, const SVTUVRect* begin, const SVTUVRect* end) override;
    void computeVisibility(OglUtils::OglContextData& context, int viewer, const SVTVisibilityTarget& target) override;
    bool isStreaming() const override;
    uint64_t pendingUpdateFootprint() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// log2 of the staging rings' sizes for a video memory size: upload 26, or 27 above 3 GiB; read-back
// max(27, floor(log2(MiB + 1024)) + 15).
uint32_t uploadRingLog2(uint64_t videoMemoryBytes);
uint32_t readbackRingLog2(uint64_t videoMemoryBytes);

} // namespace Qvx::SVT
