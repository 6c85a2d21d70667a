/*
 * Turns batches of UV stamps into single draws, each with its own copy of source pixels, and opens
 * the draw target for the UV and 3D copy consumers. consumeStamps streams a batch as a cached run
 * with a parallel array of records, copyStampUV fills the records of the newest run, and
 * drawStampsWithCopiesUV walks both arrays at a flush or at the end of the evaluator. A batch
 * already cached is recognised instead of streamed, and skipCount then falls stamp by stamp. The
 * runs and runRecords arrays must keep the same length, since copyStampUV ignores stamps while
 * they differ.
 */
#include "paintengine/src/strokes/EngineStampsConsumerCopyBase.h"

#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoi3D.h"
#include "paintengine/src/tiles/EngineCopyPremulRenderer.h"

#include <algorithm>

namespace Qvx::PaintEngine {

namespace {

int32_t roundUp4(int32_t v)
{
    // Negative sizes count as 0; otherwise the next multiple of 4 is taken, so 5 gives 8 and 8
    // stays 8.
    return (std::max(v, 0) + 3) & ~3;
}

} // namespace

template <typename Roi, typename Page> void EngineStampsConsumerCopyBase<Roi, Page>::openCopyOutput()
{
    // Read before openTarget, which can enlarge the target; the comparison below needs the old
    // bounds to tell whether there is anything new to fill.
    const EngineRect before = stampsRenderer->targetBounds();
    this->output = boost::none;
    this->tileRenderer->openTarget(this->output, EngineStampsConsumerHost::DrawGrownArea);
    if (!this->output || !this->output->tile())
        return;
    if (!sourceReader.surface) {
        // Nothing to copy from: the copies start from transparent black.
        OglUtils::OglStates states;
        this->renderContext->bindRenderTarget(this->output->targetTexture(), states);
        this->output->setViewport(states);
        this->renderContext->glState()->setStates(states);
        this->renderContext->glState()->clear({ 0.f, 0.f, 0.f, 0.f }, 1.0f, GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (stampsRenderer->targetBounds() == before)
        return;
    // Only where the target grew: inside the old bounds it already holds what was laid down.
    EngineCopyPremulRenderer premul(this->renderContext, &*this->output, &sourceReader, before, previousOutput);
    premul.renderAll();
}

// The body of openCopyOutput is visible only in this source file, so both forms are instantiated
// here for other units to link against.
template class EngineStampsConsumerCopyBase<EngineStampsConsumerRoiUV, EngineStampPageUV>;
template class EngineStampsConsumerCopyBase<EngineStampsConsumerRoi3D, EngineStampPage3D>;

void EngineStampsConsumerCopyBaseUV::Cache::invalidate()
{
    EngineStampsConsumerRoiUV::Cache::invalidate();
    // Records belong to runs by index and go with them. The copy surfaces and the saved source
    // mask are not touched here, so a temporary texture can be reused after a flush.
    runRecords.clear();
}

EngineStampsConsumerCopyBaseUV::EngineStampsConsumerCopyBaseUV(const EngineCopyConsumerParams& params)
    : CopyBase(params)
{
}

EngineStampsConsumerCopyBaseUV::~EngineStampsConsumerCopyBaseUV() = default;

void EngineStampsConsumerCopyBaseUV::engageBinder()
{
    if (!streamBinder)
        streamBinder.emplace(renderContext->vertexBuffer());
}

void EngineStampsConsumerCopyBaseUV::beginEvaluator(
    EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request)
{
    EngineStampsConsumerRoiUV::beginEvaluator(holder, evaluator, request);
    // The base begin has to run first: this reads the cache it attached and takes the layout of an
    // empty mask from roiMask.
    beginSourceMask(copyCache().savedSourceMask, cache->stampCount() != 0);
}

void EngineStampsConsumerCopyBaseUV::consumeStamps(EngineStampPageUV* page, uint64_t first, uint64_t last)
{
    const uint64_t n = last - first;
    Cache& c = copyCache();
    // A replay needs the next cached run to match in both start and length, with enough stamps
    // left to skip. skipCount is not lowered here, because copyStampUV does that for each stamp.
    if (skipCount >= n && replayIndex < c.runs.size() && c.runs[replayIndex].first == first
        && c.runs[replayIndex].count() == n) {
        // Marking and drawing read the stamps through run.page, so a replayed run is pointed at
        // the page delivered now.
        c.runs[replayIndex].page = page;
        ++replayIndex;
        return;
    }
    // The batch departs from the cache, so the cached tail is stale: with 5 runs and 2 replayed,
    // runs 0 and 1 stay and the other three go, along with their records.
    if (skipCount != 0) {
        skipCount = 0;
        const std::size_t keep = std::size_t(std::min<uint64_t>(replayIndex, c.runs.size()));
        c.runs.erase(c.runs.begin() + std::ptrdiff_t(keep), c.runs.end());
        if (c.runRecords.size() > keep)
            c.runRecords.erase(c.runRecords.begin() + std::ptrdiff_t(keep), c.runRecords.end());
    }
    engageBinder();
    const uint64_t bytes = n * sizeof(EngineStampItemUV);
    // A batch may take at most half of the remaining space: 600 bytes with 1000 left cause a
    // flush, since 500 is less than 600. The flush draws the cached runs before their stream space
    // is reused.
    if (streamBinder->remaining() / 2 < bytes)
        flush();
    const OglUtils::OglStreamRange range = streamBinder->append(page->items() + first, bytes);
    c.runs.push_back({ page, first, range.begin, range.end });
    c.runRecords.emplace_back(std::size_t(n), EngineCopyStampRecordUV {});
}

void EngineStampsConsumerCopyBaseUV::createCache(EngineStampsFlattenCache& holder)
{
    // copyCache casts the cache to this class without a check, so the holder must be given this
    // type.
    holder.setCache(std::make_unique<Cache>());
}

void EngineStampsConsumerCopyBaseUV::copyStampUV(EngineStampPageUV*, uint64_t index, uint64_t instance, uint32_t flags)
{
    // Stamps read again were not part of a streamed run, so they must not use up the skip count;
    // otherwise it would reach zero before the cached stamps had passed.
    if (skipCount != 0) {
        // Covered by the cache already.
        if (!(flags & CopyStampLookBack))
            --skipCount;
        return;
    }
    if (!(flags & CopyStampHasSource))
        return;
    checkCopyIndex(instance, kInstances);
    Cache& c = copyCache();
    const LastStamp& source = lastStamps[std::size_t(instance)];
    // lastStamps is not part of the cache, so a source from before a flush is still found; the run
    // and its record array, however, must exist.
    if (!source.page || c.runs.empty() || c.runRecords.size() != c.runs.size())
        return;
    const EngineStampRunUV& run = c.runs.back();
    std::vector<EngineCopyStampRecordUV>& records = c.runRecords.back();
    if (index < run.first || index - run.first >= records.size())
        return;
    // Records are addressed relative to the run: stamp 43 of a run starting at 40 fills record 3.
    records[std::size_t(index - run.first)] = sourceRecordUV(source.page->items()[source.index], width, height);
}

EngineSurface* EngineStampsConsumerCopyBaseUV::copySourceFor(
    const EngineCopyStampRecordUV& record, std::array<int32_t, 4>& copyRect)
{
    EngineTiledSurface* source = sourceSurface();
    EngineSurface* first = source ? source->firstSurface() : nullptr;
    if (!first || !first->hasTexture())
        return nullptr;
    // When the source is not the surface being drawn to, it can be read in place, and the
    // rectangle is simply its full bounds.
    if (!output || output->output() != source) {
        const EngineRect b = first->bounds();
        copyRect = { b.x0, b.y0, b.x1, b.y1 };
        return first;
    }
    // The stamps are drawn onto the surface they copy from: the rectangle is copied first, so that the copy
    // holds the source as it was before this stamp.
    const int32_t needW = roundUp4(record.rect[2] - record.rect[0]);
    const int32_t needH = roundUp4(record.rect[3] - record.rect[1]);
    // The temporary texture takes the source's internal format, because glCopyImageSubData
    // converts nothing and requires compatible formats.
    const GLenum format = first->texture().desc().internalFormat;
    EngineSurfaceRef& temp = copyCache().copySurfaces[0];
    if (!temp)
        temp = stampsRenderer->output.pool()->createSurface();
    const bool stored = temp->hasTexture();
    const int32_t haveW = stored ? int32_t(temp->texture().desc().width) : 0;
    const int32_t haveH = stored ? int32_t(temp->texture().desc().height) : 0;
    // Existing dimensions are kept when the texture is replaced: 64 by 32 with a need of 40 by 48
    // becomes 64 by 48, so alternating stamp shapes do not force a new texture each time.
    if (!stored || temp->texture().desc().internalFormat != format || haveW < needW || haveH < needH) {
        OglUtils::OglTextureDesc desc;
        desc.internalFormat = format;
        desc.width = uint32_t(stored ? std::max(haveW, needW) : needW);
        desc.height = uint32_t(stored ? std::max(haveH, needH) : needH);
        temp->resetWithFormat(desc);
    }
    const int32_t tw = int32_t(temp->texture().desc().width);
    const int32_t th = int32_t(temp->texture().desc().height);
    // Up to 4 pixels beyond the rounded size are taken if the texture has room: a width of 17
    // needs 20, and a 64-wide texture gets 24, while a 20-wide one gets 20.
    copyRect = { record.rect[0], record.rect[1], record.rect[0] + std::min(tw, needW + 4),
        record.rect[1] + std::min(th, needH + 4) };
    // Outside the source's storage the source reads as zero.
    const GLenum pixelFormat = format == GL_RG8 || format == GL_RG16F || format == GL_RG32F ? GL_RG : GL_RGBA;
    const float zero[4] = { 0.f, 0.f, 0.f, 0.f };
    // The copy below covers only the part inside the source, so without this clear the rest would
    // still show pixels of an earlier stamp.
    glClearTexImage(temp->texture().name(), 0, pixelFormat, GL_FLOAT, zero);
    const EngineRect b = first->bounds();
    const EngineRect inside = EngineRect::make(copyRect[0], copyRect[1], copyRect[2], copyRect[3]).intersected(b);
    // Offsets are relative to each texture's own origin: with the source starting at x = 100 and
    // the rectangle at 90, reading starts at 0 and writing at 10.
    if (!inside.isEmpty())
        glCopyImageSubData(first->texture().name(), GL_TEXTURE_2D, 0, inside.x0 - b.x0, inside.y0 - b.y0, 0,
            temp->texture().name(), GL_TEXTURE_2D, 0, inside.x0 - copyRect[0], inside.y0 - copyRect[1], 0,
            inside.width(), inside.height(), 1);
    return temp.get();
}

void EngineStampsConsumerCopyBaseUV::drawStampsWithCopiesUV()
{
    if (!drawer) {
        if (streamBinder)
            streamBinder->release();
        prepareDrawerTarget();
        drawer = tileRenderer->stampDrawing().createDrawerUV(*stampsContext);
    }
    if (output)
        tileRenderer->commitTouchedPages();
    Cache& c = copyCache();
    if (c.runs.empty() || !drawer)
        return;
    const EngineTiledSurface* source = sourceSurface();
    const int32_t sourceW = source ? int32_t(source->desc().width) : width;
    const int32_t sourceH = source ? int32_t(source->desc().height) : height;
    engageBinder();
    OglUtils::OglStreamBuffer& stream = streamBinder->stream();
    for (std::size_t r = 0; r < c.runs.size() && r < c.runRecords.size(); ++r) {
        EngineStampRunUV& run = c.runs[r];
        const std::vector<EngineCopyStampRecordUV>& records = c.runRecords[r];
        // A cached run may no longer have its data in the stream; it is then appended again from
        // its page and its byte range updated before offsets are derived from it.
        if (!runIsLive(stream, run)) {
            const OglUtils::OglStreamRange range
                = streamBinder->append(run.page->items() + run.first, run.count() * sizeof(EngineStampItemUV));
            run.begin = range.begin;
            run.end = range.end;
        }
        for (std::size_t k = 0; k < records.size(); ++k) {
            const EngineCopyStampRecordUV& record = records[k];
            if (record.isEmpty())
                continue;
            streamBinder->release();
            std::array<int32_t, 4> copyRect {};
            EngineSurface* copied = copySourceFor(record, copyRect);
            if (!copied)
                continue;
            // The drawer takes this render through the consumer's render(), which hands it over
            // once, so a new one is set before each draw.
            pendingRender = std::make_unique<EngineSourceRenderCopyUV>(
                EngineTiledSurface(copied), copyUvTransform(record, copyRect, sourceW, sourceH));
            // Each draw covers a single stamp, because the next one needs a different copy: for k
            // = 3 the range starts three items after run.begin and is one item long.
            const uint64_t at = run.begin + uint64_t(k) * sizeof(EngineStampItemUV);
            drawer->drawRun(streamBinder, { run.page, run.first + k, at, at + sizeof(EngineStampItemUV) });
        }
    }
    stream.fence(stream.end());
    pendingRender.reset();
}

void EngineStampsConsumerCopyBaseUV::flush()
{
    replayIndex = 0;
    // The cached runs are dropped below and can no longer be marked one by one at the end, so both
    // regions are set to everything before drawing.
    markEverything();
    drawStampsWithCopiesUV();
    cache->invalidate();
    // Restarted only after the draws, which still read the runs from the stream.
    if (streamBinder)
        streamBinder->restart();
}

void EngineStampsConsumerCopyBaseUV::openOutput()
{
    openCopyOutput();
}

void EngineStampsConsumerCopyBaseUV::endEvaluator()
{
    // After a flush both masks are already full, so marking single stamps would add nothing.
    if (!flushedThisPass)
        for (const EngineStampRunUV& run : copyCache().runs)
            roiMask->markUVStamps(
                run.page->items(), run.first, run.first + run.count(), 1, float(width) / float(height));
    endWithoutMarking();
}

void EngineStampsConsumerCopyBaseUV::endWithoutMarking()
{
    if (!roiMask->isEmpty())
        drawStampsWithCopiesUV();
    streamBinder = boost::none;
    drawer.reset();
    finishEvaluator();
    // The saved mask is where beginSourceMask resumes when the cache holds stamps. An invalid
    // cache saves nothing, and an unchanged stamp count with a valid saved mask needs no new copy.
    if (cache && !cache->invalid && (cache->stampCount() != startCount || !cache->savedMask.isValid()))
        copyCache().savedSourceMask.assign(sourceMask);
}

} // namespace Qvx::PaintEngine
