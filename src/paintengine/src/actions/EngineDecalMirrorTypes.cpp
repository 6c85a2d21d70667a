/*
 * Pairs each document type of the geometry fill with its engine class in the factory, which is how
 * a document object is matched to its mirror.
 */
#include "paintengine/src/actions/EngineDecalMirrorTypes.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/actions/EngineActionDecal.h"
#include "paintengine/src/actions/EngineDecalHitPunctual.h"
#include "paintengine/src/actions/EngineDecalHitRect.h"
#include "paintengine/src/core/EngineFactory.h"

namespace Qvx::PaintEngine {

void registerDecalMirrorTypes(EngineFactory& factory)
{
    // Each row names the document class first and the mirror second.
    factory.registerType<PaintData::DataActionDecal, EngineActionDecal>();
    factory.registerType<PaintData::DataDecalHitPunctual, EngineDecalHitPunctual>();
    factory.registerType<PaintData::DataDecalHitRect, EngineDecalHitRect>();
}

} // namespace Qvx::PaintEngine
