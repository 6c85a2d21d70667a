#pragma once

// The pieces of a brush stroke that front-end and emitter tests build: a brush action over every channel, a
// stroke along a straight path in the 2-D view, a UV brush with its stroke emitter, a plain colour source, and the
// UV stamps the emitter makes of a stroke, evaluated on their own.

#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerInterface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {

// Makes `action` an enabled brush action over every channel at full opacity, with an identity projection.
inline void everyChannelBrushAction(PaintData::DataActionBrushBase& action, uint64_t uid)
{
    action.uid = uid;
    action.enabled = true;
    action.channelTypes = ~0u;
    action.opacity = 1.f;
    action.projMatrix = PaintData::Matrix3::Identity();
}

// A brush action of kind `A`, enabled over every channel at full opacity, with an identity projection.
template <typename A> std::unique_ptr<A> brushAction(uint64_t uid)
{
    auto action = std::make_unique<A>();
    everyChannelBrushAction(*action, uid);
    return action;
}

// A stroke painted in the 2-D view (identity view, projection and duplicate matrices) with random seed 5:
// `points` keys from `from`, each `step` further on and 0.05 s later.
inline std::unique_ptr<PaintData::DataStroke> strokeAlong(
    uint64_t uid, PaintData::Float2 from, PaintData::Float2 step, int points)
{
    using namespace PaintData;
    auto s = std::make_unique<DataStroke>();
    s->uid = uid;
    s->randomSeed = 5;
    s->viewType = DataViewType_2D;
    s->viewMatrix = Matrix4::Identity();
    s->projectionMatrix = Matrix4::Identity();
    s->duplicateMatrix = Matrix4::Identity();
    for (int i = 0; i < points; ++i) {
        DataStrokeKey key;
        key.position = Float2(from.x() + step.x() * float(i), from.y() + step.y() * float(i));
        key.time = float(i) * 0.05f;
        s->points.push_back(key);
    }
    return s;
}

// `n` more keys on from the stroke's last one, each `step` further on and 0.05 s later.
inline void extendStroke(PaintData::DataStroke& s, PaintData::Float2 step, int n)
{
    using namespace PaintData;
    const DataStrokeKey last = s.points[s.points.size() - 1];
    for (int i = 1; i <= n; ++i) {
        DataStrokeKey key;
        key.position = Float2(last.position.x() + step.x() * float(i), last.position.y() + step.y() * float(i));
        key.time = last.time + float(i) * 0.05f;
        s.points.push_back(key);
    }
}

// A brush of `size` in texture space, aligned to UV, whose stroke emitter spaces its stamps `spacing` of a size
// apart. Uids from `uid` on: the brush, then its emitter.
inline std::unique_ptr<PaintData::DataBrush> uvBrush(uint64_t& uid, float size, float flow = 1.f, float spacing = 0.25f)
{
    using namespace PaintData;
    auto b = std::make_unique<DataBrush>();
    b->uid = uid++;
    b->flow = flow;
    b->brushSize = size;
    b->brushSizeSpace = DataBrushSizeSpace_Texture;
    b->alignment = DataBrushAlignment_UV;
    auto emitter = std::make_unique<DataEmitterStroke>();
    emitter->uid = uid++;
    emitter->spacing = spacing;
    b->stampsEmitter.reset(std::move(emitter));
    return b;
}

// A colour source over `channels` at full opacity; `jittered` makes it a jittered one (its amounts zero).
inline std::unique_ptr<PaintData::DataSourceUniform> uniformSource(
    uint64_t uid, uint32_t channels, PaintData::Float3 colour, bool jittered = false)
{
    using namespace PaintData;
    std::unique_ptr<DataSourceUniform> s;
    if (jittered)
        s = std::make_unique<DataSourceUniformJitter>();
    else
        s = std::make_unique<DataSourceUniform>();
    s->uid = uid;
    s->channelTypes = channels;
    s->opacity = 1.f;
    s->color = colour;
    return s;
}

// Collects the UV stamps an evaluator writes, in order.
class StampList : public EngineStampsConsumerInterface<EngineStampPageUV>
{
public:
    void consumeStamps(EngineStampPageUV* page, uint64_t from, uint64_t to) override
    {
        stamps.insert(stamps.end(), page->items() + from, page->items() + to);
    }
    void pageRecycling(int64_t) override { }
    void resetStamps() override { stamps.clear(); }
    std::vector<EngineStampItemUV> stamps;
};

// The UV stamps a stroke emitter with `emitterData`'s settings makes of `stroke` under `brush`, evaluated here on
// their own; `mode` as the evaluator takes it (1: the copy brushes' sources, each followed by its destination).
inline std::vector<EngineStampItemUV> emittedStampsUV(const PaintData::DataBrush& brush,
    const PaintData::DataEmitterStroke& emitterData, const PaintData::DataStroke& stroke, int mode = 0)
{
    EngineBudgets budgets {};
    budgets.fill(uint64_t(64) << 20);
    EngineStampPagePools pools(nullptr, budgets);
    // The emitter reads its settings only.
    EngineEmitterStroke emitter(nullptr, const_cast<PaintData::DataEmitterStroke*>(&emitterData));
    emitter.appendEvaluator(emitter.createEvaluatorUV(pools, mode));
    auto& evaluator = *static_cast<EngineEmitterStroke::EvaluatorUV*>(emitter.evaluators().back().get());
    EngineBrushContext context(brush, EngineBrushContext::StrokesIn2D, nullptr);
    evaluator.prepare(context);
    StampList list;
    const PaintData::DataStroke* pointer = &stroke;
    EngineStampRequest<EngineStampPageUV> request;
    request.consumer = &list;
    request.strokesBegin = &pointer;
    request.strokesEnd = &pointer + 1;
    request.strokeFirst = 0;
    request.strokeLast = 1;
    request.brush = &context;
    evaluator.evaluate(request);
    return list.stamps;
}

} // namespace Qvx::PaintEngine::Test
