#pragma once

// The least of a paint engine a GL benchmark draws with: a texture pool, a render context bound to a frame
// state, a read-back worker and a surface pool without budget pressure. The GL context must be current.
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglTexturePool.h"
#include "paintengine/src/core/EngineReadbackWorker.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSurfacePool.h"

#include <cstdint>

namespace Qvx::PaintEngine::Bench {

struct TextureOwner : EngineResourceOwner
{
    OglUtils::OglTexturePool pool { uint64_t(1) << 31 };
    OglUtils::OglTexturePool& texturePool() override { return pool; }
};

struct GlEngine
{
    GlEngine()
    {
        context.bindFrameState(&data);
        worker.prepareStaging();
    }
    ~GlEngine() { EngineSurfacePool::PurgeScope purge(pool); }
    OglUtils::OglContextData data;
    TextureOwner owner;
    EngineRenderContext context { &owner, "BENCH", 1u << 20 };
    EngineReadbackWorker worker { "BENCH", nullptr, uint64_t(512) << 20 };
    EngineSurfacePool pool { &context, uint64_t(1) << 40, &worker };
};

} // namespace Qvx::PaintEngine::Bench
