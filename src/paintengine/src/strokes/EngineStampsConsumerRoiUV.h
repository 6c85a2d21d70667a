#pragma once

// The stamp consumer of UV-space stamps: it copies each run of stamps into the engine's stream buffer, marks
// the blocks under each stamp's UV square and has the runs drawn. Its cache keeps the runs (page, first
// stamp, stream range), so a consumer of another channel in the same frame replays them run by run instead of
// streaming them again; a run whose bytes the stream ring has written over since is streamed again from its
// page before it is drawn.
//
// Engine thread only, with the engine's context current; one consumer per render of a stamps node.

#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampsConsumerBase.h"

#include <boost/container/small_vector.hpp>
#include <memory>

namespace Qvx::PaintEngine {

class EngineStampsConsumerRoiUV : public EngineStampsConsumerBase<EngineStampPageUV>
{
public:
    using Base = EngineStampsConsumerBase<EngineStampPageUV>;

    class Cache : public Base::Cache
    {
    public:
        void invalidate() override;
        uint64_t stampCount() const override;
        int64_t firstPageSerial() const override;

        boost::container::small_vector<EngineStampRunUV, 32> runs;
    };

    EngineStampsConsumerRoiUV(
        EngineStampsConsumerHost* host, EngineRoiBlockMask* roiMask, EngineStampsRenderContext* stampsContext);
    // Releases the stream binder, the drawer and the output.
    ~EngineStampsConsumerRoiUV() override;

    void consumeStamps(EngineStampPageUV* page, uint64_t first, uint64_t last) override;
    void createCache(EngineStampsFlattenCache& holder) override;
    void flush() override;
    void endEvaluator() override;

    // True while the stream still holds the bytes of the run: nothing written since has reached them.
    static bool runIsLive(const OglUtils::OglStreamBuffer& stream, const EngineStampRunUV& run);

    EngineStreamBinderSlot streamBinder;
    uint64_t replayIndex = 0;
    std::unique_ptr<EngineStampDrawerUV> drawer;

private:
    Cache& uvCache() const { return *static_cast<Cache*>(cache); }
    void engageBinder();
    void drawPending();
};

} // namespace Qvx::PaintEngine
