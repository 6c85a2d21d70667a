/*
 * Decides for clone and smudge stamps which earlier stamp each one copies from, and prepares the
 * pixels those copies read. A batch passes through pairClones or followSmudge, which flags a
 * stamp, hands it to the copy method and only then records it in lastStamps, so that a stamp never
 * becomes its own source. The UV forms first let the base stream the batch, because copyStampUV
 * writes into the run just appended; the 3D forms pass their stamps straight to copyStamp3D.
 * lastStamps outlives a batch, so a pair or a stroke may be split across consumeStamps calls.
 */
#include "paintengine/src/strokes/EngineStampsConsumerCloneSmudge.h"

#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/strokes/EngineEmitterEvalTypedBase.h"
#include "paintengine/src/strokes/EngineStampOrigin.h"
#include "paintengine/src/tiles/EngineCopyPremulRenderer.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

namespace Qvx::PaintEngine {

namespace {

// The size spans the whole tile grid, so 3 columns of 256-pixel tiles give a width of 768; the
// format is that of the renderer's output.
OglUtils::OglTextureDesc cloneSurfaceDesc(EngineDagNodeStamps::TileRenderer& renderer)
{
    const EngineTileGrid grid = renderer.tileGrid();
    OglUtils::OglTextureDesc desc = renderer.output.surface().desc();
    desc.width = uint32_t(grid.columns * grid.tileWidth);
    desc.height = uint32_t(grid.rows * grid.tileHeight);
    desc.flags = 0;
    return desc;
}

// The symmetry copy of a stamp, guarded like the fixed tables it indexes.
uint64_t checkedInstance(uint32_t origin)
{
    // A copy number of 16 or more throws std::out_of_range here, before it can index lastStamps.
    const uint64_t instance = stampOriginCopy(origin);
    checkCopyIndex(instance, EngineStampsConsumerCopyBaseUV::kInstances);
    return instance;
}

// The clone surface takes the premultiplied content below over the source region.
void fillCloneSurface(EngineRenderContext* context, EngineTiledSurface& cloneSurface, EngineSurfaceReader& source,
    const EngineRoiBlockMask& sourceMask)
{
    if (!source.surface)
        return;
    const EngineTileRect whole = cloneSurface.tileRect(0, 0);
    // The tile spans the whole surface, but the region is only the bounds of the marked source
    // blocks, so the source mask has to be complete before this runs.
    EngineTileWriteCursor target(
        EngineTilePassDesc { &cloneSurface, whole, sourceMask.markedBoundsAll(), EngineTilePassDesc::DrawGrownArea });
    target.openStorage();
    EngineCopyPremulRenderer premul(context, &target, &source, EngineRect::empty(), nullptr);
    premul.renderAll();
}

// Which stamps the smudge rereads: the evaluator is rewound so that every copy finds its predecessor; the
// number of stamps before the old target comes back.
template <typename Page>
uint64_t rewindForLookBack(EngineEmitterEvalBase* evaluator, const EngineStampRequest<Page>& request)
{
    // Kept aside because rewind lowers request.target in place: a target of 40 lowered to 37 gives
    // 3 stamps to read again. An evaluator of another page type is not rewound and gives 0.
    const uint64_t target = request.target;
    if (auto* typed = dynamic_cast<EngineEmitterEvalTypedBase<Page>*>(evaluator))
        // The request is the evaluator loop's own; the evaluator reads the lowered target next.
        typed->rewind(const_cast<EngineStampRequest<Page>&>(request));
    return target - std::min(target, request.target);
}

// Source and destination pairs: a stamp at an odd position copies from the one before it.
template <typename Consumer, typename Page, typename CopyStamp>
void pairClones(Consumer& consumer, Page* page, uint64_t first, uint64_t last, const CopyStamp& copyStamp)
{
    // Parity is that of the position in the page, not in the batch: with first = 5, stamp 5 is a
    // destination whose source was recorded by an earlier call.
    for (uint64_t a = first; a < last; ++a) {
        checkCopyIndex(a, Page::kCapacity);
        const uint32_t origin = page->items()[a].origin;
        const uint64_t instance = checkedInstance(origin);
        // The copy comes before the table update: for stamps 4 and 5 of one instance, 5 reads the
        // entry left by 4.
        copyStamp(a, instance, (a & 1) ? CopyStampHasSource : 0u);
        consumer.lastStamps[std::size_t(instance)] = { page, a, stampOriginStroke(origin) };
    }
}

// Each stamp copies from the previous one of its stroke and instance; the stamps read again only set the
// instance's last stamp.
template <typename Consumer, typename Page, typename CopyStamp>
void followSmudge(Consumer& consumer, Page* page, uint64_t first, uint64_t last, const CopyStamp& copyStamp)
{
    for (uint64_t b = first; b < last; ++b) {
        checkCopyIndex(b, Page::kCapacity);
        const uint32_t origin = page->items()[b].origin;
        const uint64_t instance = checkedInstance(origin);
        const uint32_t stroke = stampOriginStroke(origin);
        auto& previous = consumer.lastStamps[std::size_t(instance)];
        uint32_t flags = 0;
        // With lookBack at 3, a batch of 5 flags its first three stamps as look-back, and the
        // fourth is the first that can get a source. A batch shorter than the count leaves the
        // rest for the next one.
        if (consumer.lookBack != 0) {
            --consumer.lookBack;
            flags = CopyStampLookBack;
        } else if (previous.page && previous.stroke == stroke) {
            flags = CopyStampHasSource;
        }
        copyStamp(b, instance, flags);
        // This overwrites the lastStamps entry that copyStamp reads its source from, so it has to
        // stay after that call.
        previous = { page, b, stroke };
    }
}

} // namespace

EngineStampsConsumerClone<EngineStampPageUV>::EngineStampsConsumerClone(const EngineCopyConsumerParams& params)
    : EngineStampsConsumerCopyBaseUV(params)
    , cloneSurface(params.renderer->output.pool(), 1, cloneSurfaceDesc(*params.renderer))
{
}

EngineStampsConsumerClone<EngineStampPageUV>::~EngineStampsConsumerClone()
{
    cloneSurface.releaseAll();
}

void EngineStampsConsumerClone<EngineStampPageUV>::consumeStamps(EngineStampPageUV* page, uint64_t first, uint64_t last)
{
    // The base call appends a run with empty records or recognises a cached one. Only then can
    // copyStampUV fill the records of the newest run or count the skipped stamps down.
    EngineStampsConsumerCopyBaseUV::consumeStamps(page, first, last);
    pairClones(*this, page, first, last,
        [&](uint64_t a, uint64_t instance, uint32_t flags) { copyStampUV(page, a, instance, flags); });
}

void EngineStampsConsumerClone<EngineStampPageUV>::openOutput()
{
    fillCloneSurface(renderContext, cloneSurface, sourceReader, sourceMask);
    EngineStampsConsumerCopyBaseUV::openOutput();
}

void EngineStampsConsumerClone<EngineStampPageUV>::endEvaluator()
{
    const float aspect = float(width) / float(height);
    for (const EngineStampRunUV& run : copyCache().runs) {
        const uint64_t end = run.first + run.count();
        // The first even and odd positions from run.first on: 5 gives 6 and 5, 4 gives 4 and 5.
        // Steps of 2 then keep the split made by pairClones.
        const uint64_t firstEven = run.first + (run.first & 1);
        const uint64_t firstOdd = run.first + 1 - (run.first & 1);
        sourceMask.markUVStamps(run.page->items(), firstEven, end, 2, aspect);
        roiMask->markUVStamps(run.page->items(), firstOdd, end, 2, aspect);
    }
    // The base endEvaluator would mark the sources in the output region as well. The marking must
    // be done by now, since the stamps are drawn only if that region is not empty.
    endWithoutMarking();
}

EngineStampsConsumerSmudge<EngineStampPageUV>::EngineStampsConsumerSmudge(const EngineCopyConsumerParams& params)
    : EngineStampsConsumerCopyBaseUV(params)
{
}

void EngineStampsConsumerSmudge<EngineStampPageUV>::beginEvaluator(
    EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request)
{
    EngineStampsConsumerCopyBaseUV::beginEvaluator(holder, evaluator, request);
    // The base begin gets the request with its original target, before the rewind lowers it. The
    // new count replaces kNoLookBack or what an earlier evaluator left.
    lookBack = rewindForLookBack(evaluator, request);
}

void EngineStampsConsumerSmudge<EngineStampPageUV>::consumeStamps(
    EngineStampPageUV* page, uint64_t first, uint64_t last)
{
    // The stamps read again are not streamed again.
    if (lookBack < last - first)
        EngineStampsConsumerCopyBaseUV::consumeStamps(page, first + lookBack, last);
    // With first = 10, last = 20 and lookBack = 3, the streamed run covers 13 to 19, yet the walk
    // starts at 10 so that 10 to 12 enter lastStamps. It also lowers lookBack, so it must follow
    // the test above.
    followSmudge(*this, page, first, last,
        [&](uint64_t b, uint64_t instance, uint32_t flags) { copyStampUV(page, b, instance, flags); });
}

void EngineStampsConsumerSmudge<EngineStampPageUV>::openOutput()
{
    // Smudge copies from the draw target itself, so the source blocks must join the region before
    // the target is opened over it.
    roiMask->merge(sourceMask);
    EngineStampsConsumerCopyBaseUV::openOutput();
}

EngineStampsConsumerClone<EngineStampPage3D>::EngineStampsConsumerClone(const EngineCopyConsumerParams& params)
    : EngineStampsConsumerCopyBase3D(params)
    , cloneSurface(params.renderer->output.pool(), 1, cloneSurfaceDesc(*params.renderer))
{
}

EngineStampsConsumerClone<EngineStampPage3D>::~EngineStampsConsumerClone()
{
    cloneSurface.releaseAll();
}

void EngineStampsConsumerClone<EngineStampPage3D>::consumeStamps(EngineStampPage3D* page, uint64_t first, uint64_t last)
{
    pairClones(*this, page, first, last,
        [&](uint64_t a, uint64_t instance, uint32_t flags) { copyStamp3D(page, a, instance, flags); });
}

void EngineStampsConsumerClone<EngineStampPage3D>::openOutput()
{
    fillCloneSurface(renderContext, cloneSurface, sourceReader, sourceMask);
    EngineStampsConsumerCopyBase3D::openOutput();
}

EngineStampsConsumerSmudge<EngineStampPage3D>::EngineStampsConsumerSmudge(const EngineCopyConsumerParams& params)
    : EngineStampsConsumerCopyBase3D(params)
{
}

void EngineStampsConsumerSmudge<EngineStampPage3D>::beginEvaluator(
    EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request)
{
    EngineStampsConsumerCopyBase3D::beginEvaluator(holder, evaluator, request);
    lookBack = rewindForLookBack(evaluator, request);
}

void EngineStampsConsumerSmudge<EngineStampPage3D>::consumeStamps(
    EngineStampPage3D* page, uint64_t first, uint64_t last)
{
    // The whole range goes through, stamps read again included; copyStamp3D can tell those by the
    // CopyStampLookBack flag.
    followSmudge(*this, page, first, last,
        [&](uint64_t b, uint64_t instance, uint32_t flags) { copyStamp3D(page, b, instance, flags); });
}

void EngineStampsConsumerSmudge<EngineStampPage3D>::openOutput()
{
    roiMask->merge(sourceMask);
    EngineStampsConsumerCopyBase3D::openOutput();
}

} // namespace Qvx::PaintEngine
