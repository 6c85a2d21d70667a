/*
 * Collects mesh-space stamps in a cached list and draws them in batches, tracking the marked
 * blocks and a 3-D box of what was touched. consumeStamps steps over stamps the cached list
 * already holds, queues those the triangle query accepts, and draws oversized ones directly after
 * a flush. endEvaluator draws what is left and keeps the list for reuse, while the destructor
 * reports the box once.
 */
#include "paintengine/src/strokes/EngineStampsConsumerRoi3D.h"

#include <algorithm>
#include <limits>

namespace Qvx::PaintEngine {

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();

} // namespace

EngineStampsConsumerRoi3D::Cache::Cache(std::unique_ptr<EngineMeshStampList> list)
    : stamps(std::move(list))
{
}

void EngineStampsConsumerRoi3D::Cache::invalidate()
{
    Base::Cache::invalidate();
    if (stamps)
        stamps->clear();
}

uint64_t EngineStampsConsumerRoi3D::Cache::stampCount() const
{
    return stamps ? stamps->nodeCount() : 0;
}

int64_t EngineStampsConsumerRoi3D::Cache::firstPageSerial() const
{
    return stamps ? stamps->firstPageSerial() : -1;
}

// The box starts inverted, so the first stamp replaces every limit: x from 0.2 to 0.4 gives
// minimum 0.2 and maximum 0.4.
EngineStampsConsumerRoi3D::EngineStampsConsumerRoi3D(
    EngineStampsConsumerHost* host, EngineRoiBlockMask* roiMask, EngineStampsRenderContext* stampsContext)
    : Base(host, roiMask, stampsContext)
    , bounds { kFloatMax, kFloatMax, kFloatMax, -kFloatMax, -kFloatMax, -kFloatMax }
{
}

EngineStampsConsumerRoi3D::~EngineStampsConsumerRoi3D()
{
    // Set when an oversized stamp was met, whose extent never entered `bounds`, so no box can be
    // reported.
    if (allBlocks)
        tileRenderer->dropFrameDirtyBounds3D();
    else
        tileRenderer->setDirtyBounds3D(bounds);
    streamBinder = boost::none;
    drawer.reset();
    stampsContext->outputTarget = nullptr;
    output = boost::none;
}

void EngineStampsConsumerRoi3D::beginEvaluator(
    EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request)
{
    // A list that no longer belongs to the mesh is dropped before the base call can take it up for
    // reuse.
    if (auto* held = static_cast<Cache*>(holder.cache()); held && (!held->stamps || !held->stamps->belongsToMesh()))
        holder.setCache(nullptr);
    Base::beginEvaluator(holder, evaluator, request);
}

void EngineStampsConsumerRoi3D::consumeStamps(EngineStampPage3D* page, uint64_t first, uint64_t last)
{
    // With skipCount 5, first 0 and last 8, k is 5: items 5, 6 and 7 are handled and skipCount
    // ends at 0.
    if (skipCount != 0) {
        // Already in the cache's list.
        const uint64_t k = std::min(skipCount, last - first);
        skipCount -= k;
        first += k;
    }
    for (uint64_t i = first; i < last; ++i) {
        EngineMeshStampList& list = *meshCache().stamps;
        const EngineStampBox3D box = list.stampBox(page, i);
        if (list.acceptsQuery(box)) {
            EngineRoiStampAddContext add { &streamBinder, roiMask, &markedSetId, [this] { flush(); } };
            list.add(add, box);
            for (int axis = 0; axis < 3; ++axis) {
                bounds[size_t(axis)] = std::min(bounds[size_t(axis)], box.minimum[axis]);
                bounds[size_t(axis) + 3] = std::max(bounds[size_t(axis) + 3], box.maximum[axis]);
            }
            continue;
        }
        // Too large for the mesh query: the stamp may touch any block.
        if (!allBlocks) {
            allBlocks = true;
            roiMask->setAll();
        }
        // Earlier stamps must land before this one, so the list is drawn and emptied first.
        flush();
        if (!drawer)
            makeDrawer();
        drawer->drawStamp(streamBinder, page->items()[i]);
    }
}

void EngineStampsConsumerRoi3D::createCache(EngineStampsFlattenCache& holder)
{
    holder.setCache(std::make_unique<Cache>(tileRenderer->stampDrawing().createStampList3D(*stampsContext)));
}

void EngineStampsConsumerRoi3D::makeDrawer()
{
    prepareDrawerTarget();
    drawer = tileRenderer->stampDrawing().createDrawer3D(*stampsContext);
}

void EngineStampsConsumerRoi3D::drawPending()
{
    if (!allBlocks && roiMask->isEmpty())
        return;
    if (streamBinder)
        streamBinder->release();
    if (output)
        tileRenderer->commitTouchedPages();
    if (!drawer)
        makeDrawer();
    if (cache && cache->stampCount() != 0)
        drawer->drawList(streamBinder, *meshCache().stamps);
}

void EngineStampsConsumerRoi3D::flush()
{
    flushedThisPass = true;
    drawPending();
    // Cleared only after drawing, as drawPending reads the nodes from this list.
    cache->invalidate();
}

void EngineStampsConsumerRoi3D::endEvaluator()
{
    if (cache && cache->stampCount() != 0)
        drawPending();
    streamBinder = boost::none;
    drawer.reset();
    finishEvaluator();
}

} // namespace Qvx::PaintEngine
