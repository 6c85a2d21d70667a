#pragma once

// One stroke emitter in UV space over a page pool of its own, with a plain square brush (no jitter, no turn)
// and strokes painted in the 2-D view: what the emitter and consumer tests evaluate without an engine.

#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampRequest.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {

struct UvStrokeEmitter
{
    // Strokes get the uids `strokeUidBase` + 1, + 2, ... in the order they are added.
    explicit UvStrokeEmitter(uint64_t strokeUidBase)
        : pools(nullptr, budgets())
        , strokeUidBase(strokeUidBase)
    {
        brush.flow = 1.0f;
        brush.brushSize = 0.04f;
        brush.brushSizeSpace = PaintData::DataBrushSizeSpace_Texture;
        data.spacing = 0.25f;
        emitter = std::make_unique<EngineEmitterStroke>(nullptr, &data);
    }
    static EngineBudgets budgets()
    {
        EngineBudgets b {};
        b.fill(uint64_t(256) << 20);
        return b;
    }
    PaintData::DataStroke& addStroke(uint32_t seed)
    {
        strokes.push_back(std::make_unique<PaintData::DataStroke>());
        strokes.back()->uid = strokeUidBase + strokes.size();
        strokes.back()->randomSeed = seed;
        pointers.push_back(strokes.back().get());
        return *strokes.back();
    }
    static void addPoint(PaintData::DataStroke& stroke, float x, float y, float t)
    {
        PaintData::DataStrokeKey key;
        key.position = { x, y };
        key.time = t;
        stroke.points.push_back(key);
    }
    // The emitter's evaluator, made in `mode` on first use.
    EngineEmitterStroke::EvaluatorUV& evaluator(int mode = 0)
    {
        if (emitter->evaluators().empty())
            emitter->appendEvaluator(emitter->createEvaluatorUV(pools, mode));
        return *static_cast<EngineEmitterStroke::EvaluatorUV*>(emitter->evaluators().back().get());
    }
    // An evaluation of every stroke for `consumer`, from its position `target`, under `context`.
    EngineStampRequest<EngineStampPageUV> request(
        EngineStampsConsumerInterface<EngineStampPageUV>* consumer, uint64_t target, EngineBrushContext& context) const
    {
        EngineStampRequest<EngineStampPageUV> r;
        r.consumer = consumer;
        r.target = target;
        r.strokesBegin = pointers.data();
        r.strokesEnd = pointers.data() + pointers.size();
        r.strokeFirst = 0;
        r.strokeLast = pointers.size();
        r.brush = &context;
        return r;
    }

    PaintData::DataBrush brush;
    PaintData::DataEmitterStroke data;
    EngineStampPagePools pools;
    std::unique_ptr<EngineEmitterStroke> emitter;
    std::vector<std::unique_ptr<PaintData::DataStroke>> strokes;
    std::vector<const PaintData::DataStroke*> pointers;
    uint64_t strokeUidBase;
};

} // namespace Qvx::PaintEngine::Test
