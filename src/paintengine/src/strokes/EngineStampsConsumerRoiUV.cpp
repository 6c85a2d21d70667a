/*
 * Copies announced runs of UV stamps into the stream, records them in the cache, and marks and
 * draws them later in one pass over the recorded runs. When the stream runs short, a flush draws
 * the runs and empties the list; the end of the evaluator draws what is left without clearing it.
 * A consumer that starts with a filled cache walks it with replayIndex and skipCount, so runs that
 * match are not uploaded again.
 */
#include "paintengine/src/strokes/EngineStampsConsumerRoiUV.h"

#include <algorithm>

namespace Qvx::PaintEngine {

void EngineStampsConsumerRoiUV::Cache::invalidate()
{
    Base::Cache::invalidate();
    runs.clear();
}

uint64_t EngineStampsConsumerRoiUV::Cache::stampCount() const
{
    uint64_t n = 0;
    for (const EngineStampRunUV& run : runs)
        n += run.count();
    return n;
}

int64_t EngineStampsConsumerRoiUV::Cache::firstPageSerial() const
{
    return runs.empty() ? -1 : int64_t(runs.front().page->age);
}

EngineStampsConsumerRoiUV::EngineStampsConsumerRoiUV(
    EngineStampsConsumerHost* host, EngineRoiBlockMask* roiMask, EngineStampsRenderContext* stampsContext)
    : Base(host, roiMask, stampsContext)
{
}

EngineStampsConsumerRoiUV::~EngineStampsConsumerRoiUV()
{
    streamBinder = boost::none;
    drawer.reset();
    stampsContext->outputTarget = nullptr;
    output = boost::none;
}

// With a capacity of 1000, a run that begins at 200 fails the first test once the stream end
// passes 1200.
bool EngineStampsConsumerRoiUV::runIsLive(const OglUtils::OglStreamBuffer& stream, const EngineStampRunUV& run)
{
    // Monotonic positions: once the stream end is more than a ring away from the run's start, the ring has
    // come round over (part of) the run.
    return stream.end() - run.begin <= stream.capacity() && stream.isLive({ run.begin, run.end });
}

void EngineStampsConsumerRoiUV::engageBinder()
{
    if (!streamBinder)
        streamBinder.emplace(renderContext->vertexBuffer());
}

void EngineStampsConsumerRoiUV::consumeStamps(EngineStampPageUV* page, uint64_t first, uint64_t last)
{
    const uint64_t n = last - first;
    Cache& c = uvCache();
    // A replayed run must match in both first stamp and count. With cached runs of 10 and 20
    // stamps and skipCount 30, a call with the same 10 leaves skipCount 20; a following call with
    // 15 does not match, so the second run is erased and the 15 are streamed.
    if (skipCount >= n && replayIndex < c.runs.size() && c.runs[replayIndex].first == first
        && c.runs[replayIndex].count() == n) {
        // Already streamed by the consumer that filled the cache. The page now announced is the live one.
        c.runs[replayIndex].page = page;
        ++replayIndex;
        skipCount -= n;
        return;
    }
    if (skipCount != 0) {
        // The stamps diverge from the cache here: what follows is streamed again, whole.
        skipCount = 0;
        c.runs.erase(c.runs.begin() + std::ptrdiff_t(std::min<uint64_t>(replayIndex, c.runs.size())), c.runs.end());
    }
    engageBinder();
    const uint64_t bytes = n * sizeof(EngineStampItemUV);
    // Flushes unless twice the run's size is free. This comes before the append, because the flush
    // clears the recorded runs and restarts the binder.
    if (streamBinder->remaining() / 2 < bytes)
        flush();
    const OglUtils::OglStreamRange range = streamBinder->append(page->items() + first, bytes);
    uvCache().runs.push_back({ page, first, range.begin, range.end });
}

void EngineStampsConsumerRoiUV::createCache(EngineStampsFlattenCache& holder)
{
    holder.setCache(std::make_unique<Cache>());
}

void EngineStampsConsumerRoiUV::drawPending()
{
    Cache& c = uvCache();
    // Replayed runs are marked too, since this consumer's mask has to cover them even though their
    // bytes were streamed earlier.
    for (const EngineStampRunUV& run : c.runs)
        roiMask->markUVStamps(run.page->items(), run.first, run.first + run.count(), 1, float(width) / float(height));
    if (roiMask->isEmpty())
        return;
    if (!drawer && streamBinder)
        streamBinder->release();
    if (output)
        tileRenderer->commitTouchedPages();
    // The drawer survives a flush, so the target is prepared once for all batches up to
    // endEvaluator.
    if (!drawer) {
        prepareDrawerTarget();
        drawer = tileRenderer->stampDrawing().createDrawerUV(*stampsContext);
    }
    if (c.runs.empty())
        return;
    engageBinder();
    OglUtils::OglStreamBuffer& stream = streamBinder->stream();
    for (EngineStampRunUV& run : c.runs) {
        if (!runIsLive(stream, run)) {
            const OglUtils::OglStreamRange range
                = streamBinder->append(run.page->items() + run.first, run.count() * sizeof(EngineStampItemUV));
            run.begin = range.begin;
            run.end = range.end;
        }
        drawer->drawRun(streamBinder, run);
    }
    // The bytes drawn stay untouched until the draws that read them are done.
    stream.fence(stream.end());
}

void EngineStampsConsumerRoiUV::flush()
{
    // The run list is about to be emptied, so replay has to start from index 0 again. Drawing
    // comes before the invalidation because drawPending reads the runs.
    replayIndex = 0;
    flushedThisPass = true;
    drawPending();
    cache->invalidate();
    if (streamBinder)
        streamBinder->restart();
}

void EngineStampsConsumerRoiUV::endEvaluator()
{
    drawPending();
    streamBinder = boost::none;
    drawer.reset();
    finishEvaluator();
}

} // namespace Qvx::PaintEngine
