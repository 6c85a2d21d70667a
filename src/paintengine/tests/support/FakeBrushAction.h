/*
 * Answers the virtual calls of EngineActionBrushBase from public members, so a test steers a
 * stamps node by writing fields between calls. Strokes are made with addStroke and then filled
 * through addPoint. The nodes under test go into `nodes` before a flatten cache is shared, and
 * `drawing` is set before stamps are drawn.
 */
#pragma once

// A brush action kind for the stamps node's tests, over a real stroke emitter but without registration: its
// documents are held here instead of mirrored, the stamps nodes the test lists share a flatten cache, and the
// stamp drawing is the test's.
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/tiles/EngineDagNodeStamps.h"
#include "paintengine/tests/support/StampsConsumerFakes.h"

#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {

// Made before the action base, which reads the document's uid.
struct FakeBrushActionDocument
{
    PaintData::DataActionPaint document;
};

// Bases are constructed in the order listed, so the document has to stay first: its address goes
// to the action base's constructor.
class FakeBrushAction : private FakeBrushActionDocument, public EngineActionBrushBase
{
public:
    using FakeBrushActionDocument::document;

    FakeBrushAction()
        : EngineActionBrushBase(nullptr, &document)
        , pools(nullptr, budgets())
    {
        brush.flow = 1.0f;
        brush.brushSize = 0.04f;
        brush.brushSizeSpace = PaintData::DataBrushSizeSpace_Texture;
        brush.alignment = PaintData::DataBrushAlignment_UV;
        emitterData.spacing = 0.25f;
        document.projMatrix = PaintData::Matrix3::Identity();
        // The mirror gets the address of emitterData, which is declared before it and so is
        // destroyed after it.
        emitterMirror = std::make_unique<EngineEmitterStroke>(nullptr, &emitterData);
    }
    static EngineBudgets budgets()
    {
        EngineBudgets b {};
        // Each budget entry is 256 << 20 = 268435456; the cast makes the shift 64 bits wide.
        b.fill(uint64_t(256) << 20);
        return b;
    }
    PaintData::DataStroke& addStroke(uint32_t seed)
    {
        owned.push_back(std::make_unique<PaintData::DataStroke>());
        // The size is read after the push, so the first stroke gets uid 3001 and the second 3002.
        owned.back()->uid = 3000 + owned.size();
        owned.back()->randomSeed = seed;
        owned.back()->viewMatrix = PaintData::Matrix4::Identity();
        owned.back()->projectionMatrix = PaintData::Matrix4::Identity();
        owned.back()->duplicateMatrix = PaintData::Matrix4::Identity();
        strokes.push_back(owned.back().get());
        // The reference survives later calls: when `owned` grows it moves the unique_ptrs, not the
        // strokes they hold.
        return *owned.back();
    }
    static void addPoint(PaintData::DataStroke& stroke, float x, float y, float t)
    {
        PaintData::DataStrokeKey key;
        key.position = { x, y };
        key.time = t;
        // Keys stay in call order; nothing here sorts them by time.
        stroke.points.push_back(key);
    }

    const PaintData::DataBrush* brushData() const override { return &brush; }
    const std::vector<const PaintData::DataStroke*>& strokeList() const override { return strokes; }
    // Clearing withEmitter makes the action report no emitter while the mirror itself stays alive.
    EngineEmitterBase* emitter() const override { return withEmitter ? emitterMirror.get() : nullptr; }
    EngineStampPagePools& stampPagePools() override { return pools; }
    bool usesProjection() const override { return projection; }
    bool copiesPixels() const override { return floatStamps; }
    DagBranch* createBranch(uint32_t) override { return nullptr; }
    void shareFlattenCache(const std::shared_ptr<EngineStampsFlattenCache>& cache) override
    {
        // Counts calls, not nodes: one call with two nodes listed adds 1.
        ++shares;
        for (EngineDagNodeStamps* node : nodes)
            node->setFlattenCache(cache);
    }
    void setCurrentStampsRenderer(EngineTileRendererBase* renderer) override { current = renderer; }
    // `drawing` starts null and is not owned, so the test must set it before this call.
    EngineStampDrawing& stampDrawing() override { return *drawing; }

    PaintData::DataBrush brush;
    PaintData::DataEmitterStroke emitterData;
    EngineStampPagePools pools;
    std::unique_ptr<EngineEmitterStroke> emitterMirror;
    std::vector<std::unique_ptr<PaintData::DataStroke>> owned;
    std::vector<const PaintData::DataStroke*> strokes;
    std::vector<EngineDagNodeStamps*> nodes;
    EngineStampDrawing* drawing = nullptr;
    EngineTileRendererBase* current = nullptr;
    bool withEmitter = true;
    bool projection = false;
    bool floatStamps = false;
    int shares = 0;
};

} // namespace Qvx::PaintEngine::Test
