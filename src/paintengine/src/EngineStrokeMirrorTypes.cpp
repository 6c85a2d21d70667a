/*
 * Fills an engine factory with rows that pair a document type with the engine type mirroring it:
 * the action stack, the colour layer, strokes, brushes and their stroke emitter, the two uniform
 * sources, and the paint, projection paint and eraser actions. It keeps no state of its own; the
 * rows go into the factory the caller passes in.
 */
#include "paintengine/src/EngineStrokeMirrorTypes.h"

#include "paintdata/src/DataBrushes.h"
#include "paintengine/src/EngineActionEraser.h"
#include "paintengine/src/EngineActionPaint.h"
#include "paintengine/src/EngineActionPaintProj.h"
#include "paintengine/src/EngineBrush.h"
#include "paintengine/src/EngineEmitterStroke.h"
#include "paintengine/src/EngineFactory.h"
#include "paintengine/src/EngineLayerColor.h"
#include "paintengine/src/EngineSourceUniformJitter.h"
#include "paintengine/src/EngineStackActions.h"
#include "paintengine/src/EngineStroke.h"

namespace Qvx::PaintEngine {

void registerStrokeMirrorTypes(EngineFactory& factory)
{
    factory.registerType<PaintData::DataStackActions, EngineStackActions>();
    factory.registerType<PaintData::DataLayerColor, EngineLayerColor>();
    factory.registerType<PaintData::DataStroke, EngineStroke>();
    factory.registerType<PaintData::DataBrush, EngineBrush>();
    factory.registerType<PaintData::DataEmitterStroke, EngineEmitterStroke>();
    // EngineSourceUniform has no include of its own here; its declaration arrives through the
    // headers above.
    factory.registerType<PaintData::DataSourceUniform, EngineSourceUniform>();
    factory.registerType<PaintData::DataSourceUniformJitter, EngineSourceUniformJitter>();
    factory.registerType<PaintData::DataActionPaint, EngineActionPaint>();
    factory.registerType<PaintData::DataActionPaintProj, EngineActionPaintProj>();
    factory.registerType<PaintData::DataActionEraser, EngineActionEraser>();
}

} // namespace Qvx::PaintEngine
