#pragma once

// The stamp consumer of mesh-space stamps: it finds the mesh triangles under each stamp, batches consecutive
// stamps over the same triangles, marks the blocks those triangles cover in UV space and keeps the mesh-space
// box of the stamps. A stamp too large for the triangle query marks every block and is drawn at once; the
// frame then reports no 3-D dirty box. Its cache keeps the stamp list, so a consumer of another channel in
// the same frame and on the same mesh redraws the list without querying the mesh again.
//
// Engine thread only, with the engine's context current; one consumer per render of a stamps node.

#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampsConsumerBase.h"

#include <array>
#include <memory>

namespace Qvx::PaintEngine {

class EngineStampsConsumerRoi3D : public EngineStampsConsumerBase<EngineStampPage3D>
{
public:
    using Base = EngineStampsConsumerBase<EngineStampPage3D>;

    class Cache : public Base::Cache
    {
    public:
        explicit Cache(std::unique_ptr<EngineMeshStampList> stamps);
        void invalidate() override;
        uint64_t stampCount() const override;
        int64_t firstPageSerial() const override;

        std::unique_ptr<EngineMeshStampList> stamps;
    };

    EngineStampsConsumerRoi3D(
        EngineStampsConsumerHost* host, EngineRoiBlockMask* roiMask, EngineStampsRenderContext* stampsContext);
    // Reports the box (or drops the frame's box after a stamp covered everything), then releases the drawing
    // state and the output.
    ~EngineStampsConsumerRoi3D() override;

    // Drops a cache made for another mesh before binding.
    void beginEvaluator(
        EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request) override;
    void consumeStamps(EngineStampPage3D* page, uint64_t first, uint64_t last) override;
    void createCache(EngineStampsFlattenCache& holder) override;
    void flush() override;
    void endEvaluator() override;

    EngineStreamBinderSlot streamBinder;
    bool allBlocks = false;
    std::array<float, 6> bounds;
    int64_t markedSetId = -1;
    std::unique_ptr<EngineStampDrawer3D> drawer;

private:
    Cache& meshCache() const { return *static_cast<Cache*>(cache); }
    void makeDrawer();
    void drawPending();
};

} // namespace Qvx::PaintEngine
