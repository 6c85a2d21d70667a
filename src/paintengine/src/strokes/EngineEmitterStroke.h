#pragma once

// The engine mirror of a stroke emitter: the stamps of ordinary paint, eraser, clone and smudge brushes follow
// the painted strokes. Each evaluator covers a run of strokes in mesh or UV space and is incremental: its
// per-stroke stamper keeps every symmetry copy's arc position, stamp count, last stamp and random streams, so a
// growing stroke costs only its new stamps, and a replay from the first stamp gives the same stamps bit for bit.
//
// Engine thread only.

#include "paintengine/src/strokes/EngineEmitterBase.h"
#include "paintengine/src/strokes/EngineRandomDraws.h"
#include "paintengine/src/strokes/EngineStampItem3D.h"
#include "paintengine/src/strokes/EngineStampItemUV.h"
#include "paintengine/src/strokes/EngineStampPage.h"
#include "paintengine/src/strokes/EngineStampPageWriter.h"
#include "paintengine/src/strokes/EngineStrokeDuplicate.h"
#include "paintengine/src/strokes/EngineStrokeSampler.h"
#include "paintengine/src/strokes/StampRandomStreams.h"

#include <Eigen/Core>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx::PaintData {
class DataEmitterStroke;
class DataStroke;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineEmitterStroke : public EngineEmitterBase
{
public:
    enum Mode
    {
        Plain = 0,
        Clone = 1
    };

    // The state of one copy of a stroke: its frame, then what the producers keep between stamps.
    struct alignas(16) StampInstance : EngineStrokeDuplicate
    {
        StampRandomStreams streams;
        float arcPosition = 0.0f;
        int32_t stampCount = 0;
        // Object space to stamp space of the copy's last mesh stamp, before its position jitter.
        Eigen::Matrix4f lastTransform = Eigen::Matrix4f::Identity();
        float lastSize = 0.0f;
        uint32_t copySeed = 0;
        int32_t stampSeedBase = 0;
        // The copy took a position since it (re)started: the next step must move on.
        bool positionTaken = false;
    };

    // The per-stroke object: the stroke's sampler and one instance per copy, seeded in copy order.
    class StrokeStamper : public EngineStrokeSampler
    {
    public:
        StrokeStamper(const PaintData::DataStroke& stroke, int32_t strokeIndex);
        std::vector<StampInstance> copies;
        int32_t strokeIndex = 0;
        uint64_t strokeUid = 0;
        // Streams re-seeded from the copy's seed, back to the start of the stroke; the count stays.
        void resetCopy(std::size_t copy);
    };

    template <typename Page> class Evaluator;
    using Evaluator3D = Evaluator<EngineStampPage<EngineStampItem3D>>;
    using EvaluatorUV = Evaluator<EngineStampPage<EngineStampItemUV>>;

    EngineEmitterStroke(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);

    // Every setting is read at evaluation time: any change invalidates the whole object.
    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    std::unique_ptr<EngineEmitterEval3D> createEvaluator3D(EngineStampPagePools& pools, int mode) override;
    std::unique_ptr<EngineEmitterEvalUV> createEvaluatorUV(EngineStampPagePools& pools, int mode) override;

    const PaintData::DataEmitterStroke& data() const;
};

template <typename Page> class EngineEmitterStroke::Evaluator : public EngineEmitterEvalTypedBase<Page>
{
public:
    using Item = typename Page::Item;
    using Base = EngineEmitterEvalTypedBase<Page>;
    using Request = typename Base::Request;

    Evaluator(
        EngineEmitterEvalBase* prev, EngineStampPagePool* pool, const PaintData::DataEmitterStroke* data, int mode);

    void prepare(EngineBrushContext& brush) override;
    uint64_t end() const override { return base_ + this->pages().range().second; }
    bool isBefore(uint64_t index) const override { return end() < index; }
    uint64_t evaluate(Request& request) override;
    void rewind(Request& request) override;

    uint64_t base() const { return base_; }
    int mode() const { return mode_; }
    const PaintData::DataEmitterStroke& emitterData() const { return *emitterData_; }
    EngineNormalDistribution& jitterDraw() { return jitterDraw_; }
    bool stamperReady() const { return stamper_.has_value(); }
    const StrokeStamper* stamper() const { return stamper_ ? &*stamper_ : nullptr; }

private:
    const PaintData::DataEmitterStroke* emitterData_;
    int mode_;
    uint64_t base_;
    EngineNormalDistribution jitterDraw_;
    std::optional<StrokeStamper> stamper_;
};

extern template class EngineEmitterStroke::Evaluator<EngineStampPage<EngineStampItem3D>>;
extern template class EngineEmitterStroke::Evaluator<EngineStampPage<EngineStampItemUV>>;

// The four-lane sine and cosine of the jitter direction, lane by lane: (cos a, sin a) from the folded odd
// polynomial the stamp drawers use too.
std::pair<float, float> stampCosSin(float a);

// The seed of stamp n of a copy whose seed base is b.
constexpr uint32_t stampSeed(uint32_t b, uint32_t n)
{
    return ((b ^ n) & 0xFFFFu) ^ (b << 16) ^ b;
}

} // namespace Qvx::PaintEngine
