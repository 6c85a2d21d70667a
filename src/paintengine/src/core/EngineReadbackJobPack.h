#pragma once

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineBlockBounds.h"
#include "paintengine/src/core/EngineReadbackJobBase.h"

#include <memory>

namespace Qvx::PaintEngine {

class EngineTileMap;

// Builds a surface's tile map: a GPU pass classifies every tile, the job reads the state words back (at
// most 4096 bytes), the tile map plans its packing on the worker thread, and on the engine thread the
// surface is packed into an atlas, cropped to its content, cleared, or marked as not worth packing.
class EngineReadbackJobPack : public EngineReadbackJobBase
{
public:
    explicit EngineReadbackJobPack(EngineSurface* surface);
    ~EngineReadbackJobPack() override;

    void issueReadback(EngineReadbackWorker::BoundBuffer& bound) override;
    void complete() override;
    void finishNow() override;
    void releaseResources() override;
    bool runCpuStage(int32_t previous) override;
    void copyFromMapped(const void* source) override;

    // A grid the state words or the scratch texture cannot hold: the surface is refused before any read.
    static bool refuses(const EngineSurface& surface);
    bool refusesSurface() const;
    EngineTileMap* tileMap() const { return tileMap_.get(); }
    const EngineBlockBounds& classifyBounds() const { return classifyBounds_; }

private:
    void giveBackScratch();

    std::unique_ptr<EngineTileMap> tileMap_;
    GLenum surfaceFormat_ = 0;
    uint32_t pixelCount_ = 0;
    OglUtils::OglTexture scratch_;
    EngineBlockBounds classifyBounds_;
};

} // namespace Qvx::PaintEngine
