/*
 * Fills the factory with the engine classes for the objects that give a layer stack its structure,
 * pairing each document type with one mirror class.
 */
#include "paintengine/src/actions/EngineStructureMirrorTypes.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/actions/EngineActionAnchor.h"
#include "paintengine/src/actions/EngineActionGroup.h"
#include "paintengine/src/mirrors/EngineLayerGroup.h"
#include "paintengine/src/mirrors/EngineLayerInstance.h"
#include "paintengine/src/mirrors/EngineSelectionNode.h"
#include "paintengine/src/mirrors/EngineSourceReference.h"

namespace Qvx::PaintEngine {

void registerStructureMirrorTypes(EngineFactory& factory)
{
    factory.registerType<PaintData::DataLayerGroup, EngineLayerGroup>();
    factory.registerType<PaintData::DataActionGroup, EngineActionGroup>();
    factory.registerType<PaintData::DataActionAnchor, EngineActionAnchor>();
    // EngineActionSeparator has no include named after it; its declaration comes in through one of
    // the headers above.
    factory.registerType<PaintData::DataActionSeparator, EngineActionSeparator>();
    factory.registerType<PaintData::DataSelectionNode, EngineSelectionNode>();
    factory.registerType<PaintData::DataLayerInstance, EngineLayerInstance>();
    // A reference source is registered with the structure types, apart from the uniform sources,
    // which belong to the stroke rows.
    factory.registerType<PaintData::DataSourceReference, EngineSourceReference>();
}

} // namespace Qvx::PaintEngine
