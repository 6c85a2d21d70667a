#pragma once

// A copy action kind outside any document, for the copy nodes' tests: an emitter so that it may emit, the
// action's opacity settable, its stamps renderers made by the tests themselves.
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintengine/src/actions/EngineActionCopyBase.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/tiles/EngineTileOutputWriter.h"

#include <memory>
#include <stdexcept>

namespace Qvx::PaintEngine::Test {

struct CopyActionDocument
{
    PaintData::DataActionPaint document;
};

// A copy kind outside any document: an emitter so that it may emit, its stamps renderer made by the test.
class FakeCopyAction : private CopyActionDocument, public EngineActionCopyBase
{
public:
    using CopyActionDocument::document;

    FakeCopyAction()
        : EngineActionCopyBase(nullptr, &document)
        , pools(nullptr, budgets())
    {
        brush.alignment = PaintData::DataBrushAlignment_UV;
        document.projMatrix = PaintData::Matrix3::Identity();
        emitterMirror = std::make_unique<EngineEmitterStroke>(nullptr, &emitterData);
    }
    static EngineBudgets budgets()
    {
        EngineBudgets b {};
        b.fill(uint64_t(16) << 20);
        return b;
    }
    const PaintData::DataBrush* brushData() const override { return &brush; }
    EngineEmitterBase* emitter() const override { return emitterMirror.get(); }
    EngineStampPagePools& stampPagePools() override { return pools; }
    EngineStampDrawing& stampDrawing() override { throw std::logic_error("no stamp drawing in this test"); }
    void createStampsTileRenderer(EngineNodeRenderContext&, DagNodeStamps&) override { }

    PaintData::DataBrush brush;
    PaintData::DataEmitterStroke emitterData;
    EngineStampPagePools pools;
    std::unique_ptr<EngineEmitterStroke> emitterMirror;
};

// A renderer context over the node's job in this frame: an output of 2^widthLog2 x 2^heightLog2 in `format`.
inline EngineTileRendererContext nodeRendererContext(EngineRenderContext* renderContext, EngineSurfacePool* pool,
    EngineDagNodeBase& node, int32_t widthLog2, int32_t heightLog2, GLenum format)
{
    EngineTileRendererContext c;
    c.renderContext = renderContext;
    c.pool = pool;
    c.node = &node;
    c.job = node.job();
    c.widthLog2 = widthLog2;
    c.heightLog2 = heightLog2;
    c.format = OglUtils::internalFormatInfo(format);
    return c;
}

} // namespace Qvx::PaintEngine::Test
