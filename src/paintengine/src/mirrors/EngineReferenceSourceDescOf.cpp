/*
 * Turns a graph node, optional levels and an alpha matte into the description of one reference
 * render; missing levels and explicit identity levels with a zero clamp give the same values.
 */
#include "paintengine/src/mirrors/EngineReferenceSourceDescOf.h"

#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagNodeBase.h"

namespace Qvx::PaintEngine {

EngineReferenceSourceDesc referenceSourceDesc(
    const EngineDagNodeBase& node, const PaintData::DataLevels* levels, PaintData::DataAlphaMatte alphaMatte)
{
    EngineReferenceSourceDesc d;
    d.nodeId = node.owner() ? node.owner()->treeKey() : 0;
    d.nodeVersion = node.channel();
    d.nodeTag = node.lastUpdate();
    if (levels) {
        const PaintData::Float3* blocks[5] = { &levels->inputMinimum, &levels->inputMaximum, &levels->gamma,
            &levels->outputMinimum, &levels->outputMaximum };
        // Three components per block, in block order: gamma's second component (b = 2, c = 1)
        // lands at index 7. The identity list below follows the same order.
        for (int b = 0; b < 5; ++b)
            for (int c = 0; c < 3; ++c)
                d.levels[std::size_t(b * 3 + c)] = (*blocks[b])[c];
        d.clamp = int32_t(levels->clamp);
    } else {
        // Input 0..1, gamma 1, output 0..1: the levels that change nothing.
        d.levels = { 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1 };
        d.clamp = 0;
    }
    d.alphaMatte = int32_t(alphaMatte);
    return d;
}

} // namespace Qvx::PaintEngine
