#pragma once

// The common part of the stamp consumers of both stamp spaces: the cache they keep in the action's flatten
// cache so that the stamps nodes of the action's other channels redraw the same stamps in the same frame
// without examining them again, the binding of that cache at the start of each evaluator, the page-recycling
// and reset answers to the page writer, and the opening of the renderer's draw target.
//
// A consumer lives for one render of a stamps node, on the engine thread, with the engine's context current;
// it is never shared. Its cache outlives it in the flatten cache (Engine thread only as well).

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/strokes/EngineEmitterEvalBase.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"
#include "paintengine/src/strokes/EngineStampRequest.h"
#include "paintengine/src/strokes/EngineStampsConsumerHost.h"
#include "paintengine/src/strokes/EngineStampsConsumerInterface.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include <boost/optional.hpp>
#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

template <typename Page> class EngineStampsConsumerBase : public EngineStampsConsumerInterface<Page>
{
public:
    using Request = EngineStampRequest<Page>;

    // What one consumer found and what drawing it again needs, for the consumers of the action's other
    // channels in the same frame.
    class Cache : public EngineStampsConsumerCacheBase
    {
    public:
        virtual void invalidate() { invalid = true; }
        virtual uint64_t stampCount() const = 0;
        virtual int64_t firstPageSerial() const = 0;

        bool invalid = false;
        // The running stamp position when the cache was bound; -1 before.
        int64_t key = -1;
        EngineTileGrid tiling { 0, 0, 0, 0 };
        // The region after the last completed evaluator; invalid until one completes.
        EngineRoiBlockMask savedMask;
    };

    EngineStampsConsumerBase(
        EngineStampsConsumerHost* host, EngineRoiBlockMask* roiMask, EngineStampsRenderContext* stampsContext)
        : renderContext(host->glRenderContext())
        , tileRenderer(host)
        , stampsContext(stampsContext)
        , roiMask(roiMask)
    {
        const EngineTileGrid grid = host->stampsTileGrid();
        width = grid.columns * grid.tileWidth;
        height = grid.rows * grid.tileHeight;
    }
    ~EngineStampsConsumerBase() override = default;
    EngineStampsConsumerBase(const EngineStampsConsumerBase&) = delete;
    EngineStampsConsumerBase& operator=(const EngineStampsConsumerBase&) = delete;

    // Only a page holding the first cached stamp matters: no cached stamp may refer to a recycled page.
    void pageRecycling(int64_t serial) override
    {
        if (cache && cache->firstPageSerial() == serial)
            flush();
    }
    void resetStamps() override
    {
        if (!cache)
            return;
        cache->invalidate();
        skipCount = startCount = 0;
        cache->invalid = false;
        cache->savedMask.log2Columns = -1;
    }
    // Replaces the holder's cache by an empty one of this consumer's kind.
    virtual void createCache(EngineStampsFlattenCache& holder) = 0;
    // Draws what is pending, marks the pass as flushed and invalidates the cache.
    virtual void flush() = 0;
    // Opens the draw target over the region (or all of it) and clears a target that held no storage.
    virtual void openOutput()
    {
        const bool whole = flushedThisPass || !lastEvaluator;
        output = boost::none;
        const bool heldNoStorage = tileRenderer->openTarget(output, whole ? EngineStampsConsumerHost::WholeTarget : 0);
        if (!heldNoStorage || !output || !output->tile())
            return;
        OglUtils::OglStates states;
        renderContext->bindRenderTarget(output->targetTexture(), states);
        output->setViewport(states);
        renderContext->glState()->setStates(states);
        renderContext->glState()->clear({ 0.f, 0.f, 0.f, 0.f }, 1.0f, GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Binds (or renews) the cache in the holder for one evaluator of the request.
    virtual void beginEvaluator(EngineStampsFlattenCache& holder, EngineEmitterEvalBase*, const Request& request)
    {
        const EngineTileGrid grid = tileRenderer->stampsTileGrid();
        const int64_t position = int64_t(stampsContext->position);
        cache = static_cast<Cache*>(holder.cache());
        if (cache) {
            if (!cache->invalid && cache->key == position && cache->tiling == grid) {
                // The region found by the consumer that filled the cache.
                if (cache->savedMask.isValid())
                    roiMask->assign(cache->savedMask);
            } else {
                holder.setCache(nullptr);
                cache = nullptr;
            }
        }
        if (!cache) {
            createCache(holder);
            cache = static_cast<Cache*>(holder.cache());
            cache->key = position;
            cache->tiling = grid;
        }
        skipCount = startCount = cache->stampCount();
        lastEvaluator = request.strokesBegin + request.strokeLast == request.strokesEnd;
    }
    // Draws what the evaluator left pending and saves the region for the other channels.
    virtual void endEvaluator() = 0;

protected:
    // The end of an evaluator once the space's own drawing is done: the target stays open for the next
    // evaluator only when it is fully allocated, and the region is saved for the other channels.
    void finishEvaluator()
    {
        if (output && !tileRenderer->targetFullyAllocated())
            output = boost::none;
        if (cache && !cache->invalid && (cache->stampCount() != startCount || !cache->savedMask.isValid()))
            cache->savedMask.assign(*roiMask);
        flushedThisPass = false;
    }
    // Opens the output when it is not, and points the stamps context at it, before a drawer is made.
    void prepareDrawerTarget()
    {
        if (!output)
            openOutput();
        stampsContext->outputTarget = output ? &*output : nullptr;
    }

public:
    Cache* cache = nullptr;
    uint64_t skipCount = 0;
    uint64_t startCount = 0;
    EngineRenderContext* renderContext;
    EngineStampsConsumerHost* tileRenderer;
    int32_t width = 0;
    int32_t height = 0;
    EngineStampsRenderContext* stampsContext;
    EngineRoiBlockMask* roiMask;
    boost::optional<EngineTileWriteCursor> output;
    bool flushedThisPass = false;
    bool lastEvaluator = false;
};

} // namespace Qvx::PaintEngine
