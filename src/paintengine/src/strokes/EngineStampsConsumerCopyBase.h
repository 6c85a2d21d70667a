#pragma once

// The stamp consumers of the copying brushes (clone and smudge) on the region consumers: a second region,
// the source mask, for the blocks the source stamps touch; per stamp instance (up to 16 symmetry copies) the
// last stamp seen; the copy of the pixels under a source stamp, taken just before its destination stamp is
// drawn and handed to the stamp drawer through this consumer's source-renderer side; and the draw target
// filled with the premultiplied source wherever it grows. The clone and smudge consumers decide which stamp
// is the source of which and where the copies come from.
//
// Engine thread only, with the engine's context current; one consumer per render of a copy stamps node.

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"
#include "paintengine/src/strokes/EngineCopyStampRecord.h"
#include "paintengine/src/strokes/EngineSourceRenderCopy.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoiUV.h"
#include "paintengine/src/tiles/EngineDagNodeStampsTileRenderer.h"

#include <array>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Qvx::PaintEngine {

class EngineCopyPremulRenderer;

// What a copy consumer is built from.
struct EngineCopyConsumerParams
{
    // The stamps renderer: host, draw target and output.
    EngineDagNodeStamps::TileRenderer* renderer = nullptr;
    // The node's previous output, reused where it covers the target; given only for a scratch target.
    EngineTiledSurface* previousOutput = nullptr;
    EngineStampsRenderContext* stampsContext = nullptr;
    // The content below the action; may be null.
    EngineTiledSurface* source = nullptr;
    EngineRoiBlockMask* blockMask = nullptr;
};

// Flags of the per-stamp copy operations.
enum EngineCopyStampFlag : uint32_t
{
    CopyStampHasSource = 1,
    CopyStampLookBack = 2,
};

// The stamp instance index guard of the fixed 16-entry tables.
inline void checkCopyIndex(uint64_t index, uint64_t size)
{
    if (index >= size)
        throw std::out_of_range("array<>: index out of range");
}

template <typename Roi, typename Page> class EngineStampsConsumerCopyBase : public Roi, public EngineSourceRendererBase
{
public:
    static constexpr uint64_t kInstances = 16;
    using TileRendererPremul = EngineCopyPremulRenderer;

    struct LastStamp
    {
        Page* page = nullptr;
        uint64_t index = 0;
        uint32_t stroke = 0;
    };

    explicit EngineStampsConsumerCopyBase(const EngineCopyConsumerParams& p)
        : Roi(p.renderer, p.blockMask, p.stampsContext)
        , stampsRenderer(p.renderer)
        , previousOutput(p.previousOutput)
        , sourceReader(p.source)
    {
    }
    ~EngineStampsConsumerCopyBase() override { pendingRender.reset(); }

    // The surface copies are taken from.
    virtual EngineTiledSurface* sourceSurface() = 0;

    // The source-renderer side: never cached by key; the render is the pending copy, handed over.
    EngineSourceKeyPtr key(const EngineSourceVariation&) const override { return {}; }
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext*, const EngineSourceVariation&, const Notify&) override
    {
        if (std::unique_ptr<EngineSourceRender> taken = takeRender())
            return taken;
        // Nothing pending: a transparent colour, so that a stray draw lays nothing.
        return std::make_unique<EngineSourceRender>();
    }
    bool matches(const EngineSourceRequest&) const override { return false; }
    std::unique_ptr<EngineSourceRender> takeRender() { return std::move(pendingRender); }
    bool matchesKey(const EngineSourceRequest& request) const { return matches(request); }
    EngineSourceKeyPtr sourceKey(const EngineSourceVariation& variation) const { return key(variation); }
    uint32_t sourceKind() const { return kind(); }

    // Marks the whole output and source once per pass: the incremental region is gone.
    void markEverything()
    {
        if (this->flushedThisPass)
            return;
        this->flushedThisPass = true;
        this->roiMask->setAll();
        sourceMask.setAll();
    }

    EngineDagNodeStamps::TileRenderer* stampsRenderer;
    EngineTiledSurface* previousOutput;
    EngineSurfaceReader sourceReader;
    std::array<LastStamp, kInstances> lastStamps {};
    std::unique_ptr<EngineSourceRender> pendingRender;
    EngineRoiBlockMask sourceMask;

protected:
    // The source region at the start of an evaluator: the one saved with a cache that holds stamps, else an
    // empty one of the output region's layout.
    void beginSourceMask(const EngineRoiBlockMask& saved, bool cacheHoldsStamps)
    {
        if (cacheHoldsStamps && saved.isValid()) {
            sourceMask.assign(saved);
            return;
        }
        sourceMask.columns = this->roiMask->columns;
        sourceMask.rows = this->roiMask->rows;
        sourceMask.shift = this->roiMask->shift;
        sourceMask.init();
    }
    // Opens the draw target over the marked region, drawing the area it grows by, and fills what is new
    // with the premultiplied source (or clears it without a source).
    void openCopyOutput();
};

extern template class EngineStampsConsumerCopyBase<EngineStampsConsumerRoiUV, EngineStampPageUV>;

// The copy consumer of UV-space stamps.
class EngineStampsConsumerCopyBaseUV : public EngineStampsConsumerCopyBase<EngineStampsConsumerRoiUV, EngineStampPageUV>
{
public:
    using CopyBase = EngineStampsConsumerCopyBase<EngineStampsConsumerRoiUV, EngineStampPageUV>;

    class Cache : public EngineStampsConsumerRoiUV::Cache
    {
    public:
        void invalidate() override;

        EngineRoiBlockMask savedSourceMask;
        // The first serves as the temporary copy surface of UV copies.
        std::array<EngineSurfaceRef, kInstances> copySurfaces;
        // One record array per cached run, one record per stamp of the run.
        boost::container::small_vector<std::vector<EngineCopyStampRecordUV>, 32> runRecords;
    };

    explicit EngineStampsConsumerCopyBaseUV(const EngineCopyConsumerParams& params);
    ~EngineStampsConsumerCopyBaseUV() override;

    uint32_t kind() const override { return HasSurface | VariesPerStamp | 8u; }

    void beginEvaluator(
        EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request) override;
    // The copy form of the region consumer's: streams and caches the run, with a record array of empty
    // records; a replayed run only advances the replay index (the copies lower the skip count stamp by stamp).
    void consumeStamps(EngineStampPageUV* page, uint64_t first, uint64_t last) override;
    void createCache(EngineStampsFlattenCache& holder) override;
    void flush() override;
    void openOutput() override;
    // Marks every cached stamp in the output region, then ends as endWithoutMarking.
    void endEvaluator() override;

    // One stamp: with a source, its record becomes the source record of its instance's last stamp.
    void copyStampUV(EngineStampPageUV* page, uint64_t index, uint64_t instance, uint32_t flags);
    // Draws every cached stamp with a source record, each with its own copy.
    void drawStampsWithCopiesUV();

protected:
    Cache& copyCache() const { return *static_cast<Cache*>(cache); }
    // The end of an evaluator after the region is marked: the stamps drawn with their copies, the base end,
    // the source region saved.
    void endWithoutMarking();

private:
    void engageBinder();
    // The source surface and copy rectangle the record's stamp reads: a copy of the rectangle into the
    // temporary surface when the stamps are drawn onto the source itself, else the source's first surface.
    EngineSurface* copySourceFor(const EngineCopyStampRecordUV& record, std::array<int32_t, 4>& copyRect);
};

} // namespace Qvx::PaintEngine
