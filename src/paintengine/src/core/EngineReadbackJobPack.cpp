/*
 * Finds out which blocks of a surface's texture are in use and lets the surface shrink to them.
 * issueReadback classifies the blocks into a scratch texture and reads that back, copyFromMapped
 * fills the tile map's states, and runCpuStage computes a packing from them. complete applies the
 * result to the surface and queues an evict job if one is due. The read leaves the surface's own
 * texture in place, so finishNow can simply cancel.
 */
#include "paintengine/src/core/EngineReadbackJobPack.h"

#include "paintengine/src/core/EngineBlockClassification.h"
#include "paintengine/src/core/EngineReadbackJobEvict.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTileMap.h"

#include <cstring>

namespace Qvx::PaintEngine {

using namespace OglUtils;

EngineReadbackJobPack::EngineReadbackJobPack(EngineSurface* surface)
    : EngineReadbackJobBase(surface)
{
    OglTexturePool* pool = surface->pool()->renderContext() ? &surface->renderContext().texturePool() : nullptr;
    tileMap_ = std::make_unique<EngineTileMap>(pool, surface->extent(), surface->bounds());
    const OglTextureDesc& desc = surface->texture().desc();
    surfaceFormat_ = desc.internalFormat;
    pixelCount_ = desc.width * desc.height;
    const auto [words, rows] = tileMap_->gridWords();
    // A word has 4 bytes, so the largest accepted grid, 8 x 128 words, reads 4096 bytes.
    setReadBytes(refusesSurface() ? 0 : words * rows * 4);
}

EngineReadbackJobPack::~EngineReadbackJobPack()
{
    giveBackScratch();
}

namespace {

bool gridTooLarge(const EngineTileMap& map)
{
    // The scratch texture holds 8 x 128 words, the state array 1025.
    return !map.fits() || map.wordsPerRow() > 8 || map.rows() > 128;
}

} // namespace

// Applies the constructor's size test to a temporary map without a texture pool, so no job has to
// be built.
bool EngineReadbackJobPack::refuses(const EngineSurface& surface)
{
    const EngineTileMap probe(nullptr, surface.extent(), surface.bounds());
    return gridTooLarge(probe);
}

bool EngineReadbackJobPack::refusesSurface() const
{
    return gridTooLarge(*tileMap_);
}

void EngineReadbackJobPack::giveBackScratch()
{
    if (scratch_.id != 0) {
        worker_->releaseScratchTexture(scratch_);
        scratch_ = OglTexture {};
    }
}

void EngineReadbackJobPack::issueReadback(EngineReadbackWorker::BoundBuffer& bound)
{
    scratch_ = worker_->acquireScratchTexture();
    const EngineVec2i grid = tileMap_->pixelOrigin();
    const EngineVec2i origin = surface_->origin();
    // The offset is the surface's position inside its grid: origin.x 70 with grid.x 64 gives 6.
    classifyBlocks(surface_->renderContext(), scratch_, surface_->texture().texture(),
        { origin.x - grid.x, origin.y - grid.y }, *tileMap_);
    const auto [words, rows] = tileMap_->gridWords();
    readTextureInto(bound, scratch_.id, GL_R32UI, words, rows);
}

void EngineReadbackJobPack::copyFromMapped(const void* source)
{
    std::memcpy(tileMap_->states(), source, readBytes_);
}

bool EngineReadbackJobPack::runCpuStage(int32_t previous)
{
    if (previous != Copied)
        return true;
    classifyBounds_ = tileMap_->computePacking(pixelCount_, surfaceFormat_);
    state_.exchange(Done);
    return true;
}

void EngineReadbackJobPack::finishNow()
{
    cancel();
}

void EngineReadbackJobPack::releaseResources()
{
    EngineReadbackJobBase::releaseResources();
    giveBackScratch();
}

void EngineReadbackJobPack::complete()
{
    giveBackScratch();
    if (!surface_)
        return;
    EngineSurface* surface = surface_;
    // This clears surface_, hence the local pointer, and frees the pending slot before an evict
    // job is created below.
    detach();
    if (tileMap_->hasLayout()) {
        surface->setTileMap(std::move(tileMap_));
        EngineTileMap* map = surface->tileMap();
        const EngineBlockBounds b = classifyBounds_;
        if (surface->isPinned()) {
            map->uploadIndexTexture();
        } else if (surface->hasFixedBounds() || !b.isEmpty()) {
            map->uploadIndexTexture();
            surface->compactToAtlas();
            if (!surface->hasFixedBounds() && (b.x1 - b.x0 != map->columns() || b.y1 - b.y0 != map->rows())) {
                // The unsigned sums also work for negative origins: with shift 5, originX -2 and
                // b.x0 1, the left edge is (1 - 2) * 32 = -32. Outer blocks can reach past the
                // surface, so the result is clipped to its bounds.
                const uint32_t s = map->shift();
                const EngineRect content = EngineRect::make(int32_t((b.x0 + uint32_t(map->originX())) << s),
                    int32_t((b.y0 + uint32_t(map->originY())) << s), int32_t((b.x1 + uint32_t(map->originX())) << s),
                    int32_t((b.y1 + uint32_t(map->originY())) << s));
                surface->cropTo(content.intersected(surface->bounds()));
            }
        } else {
            if (surface->isEvicted()) {
                worker_->releaseInFlight(heldBytes_);
                heldBytes_ = 0;
            }
            surface->clear();
        }
    } else {
        surface->setPackRefused(true);
    }
    if (surface->isEvicted()) {
        if (!surface->isPinned()) {
            // Created after the packing, so that it reads the atlas if there is one.
            EngineReadbackJobEvict* evict = surface->createEvictJob();
            worker_->submitLater(evict);
            const uint64_t paid = evict->readBytes();
            // The evict job's read stays charged until that job releases it: 1000 held and 600 to
            // read leave 400 to release now, while 500 held leaves 0 instead of wrapping.
            heldBytes_ = heldBytes_ > paid ? heldBytes_ - paid : 0;
        }
        worker_->releaseInFlight(heldBytes_);
        heldBytes_ = 0;
    }
}

} // namespace Qvx::PaintEngine
