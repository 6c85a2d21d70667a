/*
 * Fills the factory with the engine classes for painted strokes, one row for each document type,
 * from the stack of actions down to the stroke, its brush and its emitter. The rows do not refer
 * to each other.
 */
#include "paintengine/src/actions/EngineStrokeMirrorTypes.h"

#include "paintdata/src/DataBrushes.h"
#include "paintengine/src/actions/EngineActionEraser.h"
#include "paintengine/src/actions/EngineActionPaint.h"
#include "paintengine/src/actions/EngineActionPaintProj.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/mirrors/EngineBrush.h"
#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineSourceUniformJitter.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/src/mirrors/EngineStroke.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"

namespace Qvx::PaintEngine {

void registerStrokeMirrorTypes(EngineFactory& factory)
{
    factory.registerType<PaintData::DataStackActions, EngineStackActions>();
    factory.registerType<PaintData::DataLayerColor, EngineLayerColor>();
    factory.registerType<PaintData::DataStroke, EngineStroke>();
    factory.registerType<PaintData::DataBrush, EngineBrush>();
    factory.registerType<PaintData::DataEmitterStroke, EngineEmitterStroke>();
    // No include above is named after EngineSourceUniform; its declaration arrives through one of
    // the other headers, so check this row when the includes are trimmed.
    factory.registerType<PaintData::DataSourceUniform, EngineSourceUniform>();
    // The jittered source is a document type of its own and needs its own row beside the plain
    // one.
    factory.registerType<PaintData::DataSourceUniformJitter, EngineSourceUniformJitter>();
    factory.registerType<PaintData::DataActionPaint, EngineActionPaint>();
    factory.registerType<PaintData::DataActionPaintProj, EngineActionPaintProj>();
    factory.registerType<PaintData::DataActionEraser, EngineActionEraser>();
}

} // namespace Qvx::PaintEngine
