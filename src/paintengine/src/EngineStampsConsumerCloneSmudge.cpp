/*
 * Prepares UV stamps that copy pixels, for clone and for smudge. Clone stamps come in pairs on a
 * page: the even index marks where to read, the odd one where to paint, and the source is copied
 * to cloneSurface before the output is opened. Smudge stamps take their source from the previous
 * stamp of the same symmetry copy and stroke, so the evaluator is rewound to read some earlier
 * stamps again. Both keep that last stamp per symmetry copy in lastStamps.
 */
#include "paintengine/src/EngineStampsConsumerCloneSmudge.h"

#include "paintengine/src/EngineCopyPremulRenderer.h"
#include "paintengine/src/EngineEmitterEvalTypedBase.h"
#include "paintengine/src/EngineStampOrigin.h"
#include "paintengine/src/EngineTileMap.h"
#include "paintengine/src/EngineTileWriteCursor.h"

namespace Qvx::PaintEngine {

namespace {

OglUtils::OglTextureDesc cloneSurfaceDesc(EngineDagNodeStamps::TileRenderer& renderer)
{
    // The size is that of the whole tile grid, so 4 columns of 256 give a width of 1024 even if
    // the image ends inside the last tile.
    const EngineTileGrid grid = renderer.tileGrid();
    OglUtils::OglTextureDesc desc = renderer.output.surface().desc();
    desc.width = uint32_t(grid.columns * grid.tileWidth);
    desc.height = uint32_t(grid.rows * grid.tileHeight);
    desc.flags = 0;
    return desc;
}

// The symmetry copy of a stamp, guarded like the fixed tables it indexes.
uint64_t checkedInstance(const EngineStampItemUV& item)
{
    const uint64_t instance = stampOriginCopy(item.origin);
    checkCopyIndex(instance, EngineStampsConsumerCopyBaseUV::kInstances);
    return instance;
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
    EngineStampsConsumerCopyBaseUV::consumeStamps(page, first, last);
    for (uint64_t a = first; a < last; ++a) {
        checkCopyIndex(a, EngineStampPageUV::kCapacity);
        const EngineStampItemUV& item = page->items()[a];
        const uint64_t instance = checkedInstance(item);
        // Only the odd stamp of a pair is flagged as having a source; the even one just supplies
        // the position to read from.
        copyStampUV(page, a, instance, (a & 1) ? CopyStampHasSource : 0u);
        lastStamps[std::size_t(instance)] = { page, a, stampOriginStroke(item.origin) };
    }
}

// Relies on sourceMask, which endEvaluator marks, to limit the copy to the bounds of the source
// stamps. The copy comes before the base class opens the output; with no source surface it is left
// out.
void EngineStampsConsumerClone<EngineStampPageUV>::openOutput()
{
    if (sourceReader.surface) {
        const EngineTileRect whole = cloneSurface.tileRect(0, 0);
        EngineTileWriteCursor target(EngineTilePassDesc {
            &cloneSurface, whole, sourceMask.markedBoundsAll(), EngineTilePassDesc::DrawGrownArea });
        target.openStorage();
        EngineCopyPremulRenderer premul(renderContext, &target, &sourceReader, EngineRect::empty(), nullptr);
        premul.renderAll();
    }
    EngineStampsConsumerCopyBaseUV::openOutput();
}

void EngineStampsConsumerClone<EngineStampPageUV>::endEvaluator()
{
    const float aspect = float(width) / float(height);
    for (const EngineStampRunUV& run : copyCache().runs) {
        const uint64_t end = run.first + run.count();
        // Finds the first even and the first odd index of the run. A run of 4 from index 5 ends at
        // 9: the even stamps are 6 and 8, the odd ones 5 and 7. From index 4 they would start at 4
        // and 5.
        const uint64_t firstEven = run.first + (run.first & 1);
        const uint64_t firstOdd = run.first + 1 - (run.first & 1);
        sourceMask.markUVStamps(run.page->items(), firstEven, end, 2, aspect);
        roiMask->markUVStamps(run.page->items(), firstOdd, end, 2, aspect);
    }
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
    // The target is saved first because rewind lowers request.target in place.
    const uint64_t target = request.target;
    if (auto* typed = dynamic_cast<EngineEmitterEvalTypedBase<EngineStampPageUV>*>(evaluator))
        // The request is the evaluator loop's own; the evaluator reads the lowered target next.
        typed->rewind(const_cast<Request&>(request));
    // The number of stamps to be read again: a target lowered from 100 to 97 gives 3. It is 0 when
    // the evaluator is of another type, and min keeps the unsigned difference from wrapping if the
    // target was not lowered.
    lookBack = target - std::min(target, request.target);
}

// Uses up lookBack over as many calls as it takes. With lookBack 3, the range 10 to 20 streams
// only 13 to 20; with 12, the same range streams nothing, and 2 remain for the next call.
void EngineStampsConsumerSmudge<EngineStampPageUV>::consumeStamps(
    EngineStampPageUV* page, uint64_t first, uint64_t last)
{
    // The stamps read again are not streamed again.
    if (lookBack < last - first)
        EngineStampsConsumerCopyBaseUV::consumeStamps(page, first + lookBack, last);
    for (uint64_t b = first; b < last; ++b) {
        checkCopyIndex(b, EngineStampPageUV::kCapacity);
        const EngineStampItemUV& item = page->items()[b];
        const uint64_t instance = checkedInstance(item);
        const uint32_t stroke = stampOriginStroke(item.origin);
        LastStamp& previous = lastStamps[std::size_t(instance)];
        uint32_t flags = 0;
        // Stamps read again get only the look-back flag, yet they are still recorded below, so the
        // first new stamp finds its predecessor. A new stamp has no source when its symmetry copy
        // has no earlier stamp or the last one was of another stroke.
        if (lookBack != 0) {
            flags = CopyStampLookBack;
            --lookBack;
        } else if (previous.page && previous.stroke == stroke) {
            flags = CopyStampHasSource;
        }
        copyStampUV(page, b, instance, flags);
        // `previous` refers to the table's entry, so this makes the stamp the source of the next
        // one of its symmetry copy.
        previous = { page, b, stroke };
    }
}

void EngineStampsConsumerSmudge<EngineStampPageUV>::openOutput()
{
    // Merged before the base class opens the output, so that roiMask already includes the source
    // blocks by then.
    roiMask->merge(sourceMask);
    EngineStampsConsumerCopyBaseUV::openOutput();
}

} // namespace Qvx::PaintEngine
