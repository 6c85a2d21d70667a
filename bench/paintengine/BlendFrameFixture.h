/*
 * Builds the inputs of one blend draw by hand, so a benchmark can time the blend without rendering
 * what it reads. The constructor links producers to the blend node, settles the pending list, has
 * the upstream ordering make the jobs, and only then fills the producers' caches with seeded
 * noise. The renderer context filled last points at the blend node, its job and the engine's
 * context and pool, so the engine must outlive the fixture.
 */
#pragma once

// A blend node's frame for GL benchmarks: producers whose caches hold noise tiles, the blend node reading them
// with its jobs planned, and the renderer context to draw its tiles with. The GL context must be current.
#include "BenchGraphOwners.h"
#include "GlBenchEngine.h"
#include "oglutils/src/OglInclude.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace Qvx::PaintEngine::Bench {

constexpr uint32_t kTile = 1024;

inline OglUtils::OglTextureDesc descOf(uint32_t side, GLenum format)
{
    OglUtils::OglTextureDesc d;
    d.width = side;
    d.height = side;
    d.internalFormat = format;
    return d;
}

inline OglUtils::OglTexture noiseTexture(GlEngine& e, uint32_t side, GLenum format, uint32_t components, uint32_t seed)
{
    // Rows are packed without padding, which is why the unpack alignment is set to 1 before the
    // upload; it stays 1 afterwards.
    std::vector<uint8_t> v(size_t(side) * side * components);
    std::mt19937 rng(seed);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    const OglUtils::OglTexture t = e.context.acquireTexture(descOf(side, format));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    t.setData(v.data());
    return t;
}

class NoiseProducer : public EngineDagNodeBase
{
public:
    using EngineDagNodeBase::EngineDagNodeBase;
    uint32_t jobTraits() const override { return 0x18; }
    // Draws nothing: BlendFrame puts the tiles straight into the node's cache.
    void createTileRenderer(EngineNodeRenderContext&) override { }
};

// Background, source and (optionally) mask producers with full outputs of `side` x `side` in tiles of
// 1024 x 1024, a blend node reading them, and the frame's jobs planned so that no read ever frees an input tile.
struct BlendFrame
{
    // `side` should be a power of two and a multiple of kTile: the logarithm is truncated to an
    // integer (2048 gives 11), and the tile count is an integer division.
    BlendFrame(GlEngine& e, bool sourceContent, uint32_t side = 2048, bool withMask = true)
        : sideLog2(int32_t(std::log2(side)))
        , jobs(1, { sideLog2, sideLog2, nullptr, 0 })
    {
        blend.input(0).connect(&background);
        blend.input(1).connect(&source);
        if (withMask)
            blend.input(2).connect(&mask);
        EngineDagPendingList& pending = root.dirtyNodes();
        for (EngineDagNodeBase& n : pending)
            n.evaluate(0);
        // A second pass, so that no node is unlinked while the loop above still stands on it.
        while (!pending.empty())
            pending.front().leavePendingList();
        std::vector<EngineDagNodeContext*> order;
        // Makes the jobs that node->job() returns below. An unconnected mask is not reached from
        // the blend node, hence the skip in the loop.
        orderJobsUpstream({ &blend }, jobs, order);
        const std::pair<NoiseProducer*, GLenum> inputs[]
            = { { &background, GL_RGBA8 }, { &source, GL_RGBA8 }, { &mask, GL_R8 } };
        const int32_t tiles = int32_t(side / kTile);
        uint32_t seed = 1;
        for (const auto& [node, format] : inputs) {
            if (node == &mask && !withMask)
                continue;
            // About a billion readers, far more than a benchmark's draws use up.
            node->job()->readerCount = 1u << 30;
            node->job()->resetTileReads();
            EngineTiledSurface out(&e.pool, kTileGridMode, descOf(side, format));
            // Without content the source still gets a cache, but none of its tiles is set.
            const bool content = node != &source || sourceContent;
            for (int32_t y = 0; y < tiles && content; ++y)
                for (int32_t x = 0; x < tiles; ++x) {
                    EngineSurfaceRef ref = e.pool.createSurface();
                    // Each tile has its own seed: at side 2048 the background takes 1 to 4 and a
                    // filled source 5 to 8, the same in every run.
                    ref->reset(noiseTexture(e, kTile, format, format == GL_R8 ? 1 : 4, seed++), { 0, 0 },
                        { int32_t(kTile), int32_t(kTile) }, false);
                    out.tileAt(x, y) = ref;
                }
            node->setCache(out);
        }
        rendererContext.renderContext = &e.context;
        rendererContext.pool = &e.pool;
        rendererContext.node = &blend;
        rendererContext.job = blend.job();
        rendererContext.widthLog2 = sideLog2;
        rendererContext.heightLog2 = sideLog2;
        rendererContext.format = OglUtils::internalFormatInfo(GL_RGBA8);
    }

    // Declared before `jobs`, whose initializer reads it.
    int32_t sideLog2;
    std::unique_ptr<PaintData::DataObjectBase> rootSnap { new PaintData::DataObjectBase };
    std::unique_ptr<PaintData::DataObjectBase> ownerSnap { new PaintData::DataObjectBase };
    Bench::Root root { rootSnap.get() };
    Bench::Owner owner { &root, ownerSnap.get() };
    NoiseProducer background { &owner, 0 };
    NoiseProducer source { &owner, 0 };
    NoiseProducer mask { &owner, 0 };
    EngineDagNodeBlend blend { &owner, 0, { BlendNormal, 0.8f } };
    // Declared after the nodes, so it is destroyed before them.
    EngineDagFrameJobs jobs;
    EngineTileRendererContext rendererContext;
};

} // namespace Qvx::PaintEngine::Bench
