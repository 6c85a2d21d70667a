#pragma once

// The description of one render of a reference source, taken from the render-graph node that feeds the
// referenced channel: the registry key of the node's compositing owner, the node's channel mask and the update
// it was last evaluated in, with the source's levels (the identity without levels) and alpha matte. The three
// request values are the reference renderer's to fill. Engine thread only.

#include "paintdata/src/DataEnums.h"
#include "paintengine/src/mirrors/EngineSourceDescs.h"

namespace Qvx::PaintData {
class DataLevels;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineDagNodeBase;

EngineReferenceSourceDesc referenceSourceDesc(
    const EngineDagNodeBase& node, const PaintData::DataLevels* levels, PaintData::DataAlphaMatte alphaMatte);

} // namespace Qvx::PaintEngine
