/*
 * Gives the decal action and its two kinds of hit their own engine classes in the factory, so that
 * their snapshots are not mirrored by the class of a registered ancestor.
 */
#include "paintengine/src/EngineDecalMirrorTypes.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/EngineActionDecal.h"
#include "paintengine/src/EngineDecalHitPunctual.h"
#include "paintengine/src/EngineDecalHitRect.h"
#include "paintengine/src/EngineFactory.h"

namespace Qvx::PaintEngine {

void registerDecalMirrorTypes(EngineFactory& factory)
{
    factory.registerType<PaintData::DataActionDecal, EngineActionDecal>();
    factory.registerType<PaintData::DataDecalHitPunctual, EngineDecalHitPunctual>();
    factory.registerType<PaintData::DataDecalHitRect, EngineDecalHitRect>();
}

} // namespace Qvx::PaintEngine
