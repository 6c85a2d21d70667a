#pragma once

#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"

namespace Qvx::PaintEngine {

// A render held on one source-cache entry (or none: a source without an image): colour (1, 1, 1, opacity), one
// use of the entry for as long as the render lives.
class EngineSourceRenderCached : public EngineSourceRender
{
public:
    EngineSourceRenderCached(EngineSourceRenderCache::Entry* entry, float opacity)
        : EngineSourceRender({ 1.0f, 1.0f, 1.0f, opacity })
        , entry_(entry)
    {
        if (entry_)
            entry_->addUse();
    }
    ~EngineSourceRenderCached() override
    {
        if (entry_)
            entry_->release();
    }

    const EngineTiledSurface* surface() const override { return entry_ ? &entry_->surface : nullptr; }
    EngineSourceRenderCache::Entry* entry() const { return entry_; }
    // The name other parts of the engine use for the entry.
    EngineSourceRenderCache::Entry* cachedImage() const { return entry_; }

private:
    EngineSourceRenderCache::Entry* entry_;
};

} // namespace Qvx::PaintEngine
