/*
 * Adds to an engine factory the pairs of document and engine types for groups, markers, selection
 * nodes, layer instances and source references. Only the factory passed in changes, so the rows
 * serve lookups made through that factory.
 */
#include "paintengine/src/EngineStructureMirrorTypes.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/EngineActionAnchor.h"
#include "paintengine/src/EngineActionGroup.h"
#include "paintengine/src/EngineLayerGroup.h"
#include "paintengine/src/EngineLayerInstance.h"
#include "paintengine/src/EngineSelectionNode.h"
#include "paintengine/src/EngineSourceReference.h"

namespace Qvx::PaintEngine {

void registerStructureMirrorTypes(EngineFactory& factory)
{
    factory.registerType<PaintData::DataLayerGroup, EngineLayerGroup>();
    factory.registerType<PaintData::DataActionGroup, EngineActionGroup>();
    factory.registerType<PaintData::DataActionAnchor, EngineActionAnchor>();
    // The separator's engine class is declared together with the anchor's, which is why no header
    // is included for it.
    factory.registerType<PaintData::DataActionSeparator, EngineActionSeparator>();
    factory.registerType<PaintData::DataSelectionNode, EngineSelectionNode>();
    factory.registerType<PaintData::DataLayerInstance, EngineLayerInstance>();
    factory.registerType<PaintData::DataSourceReference, EngineSourceReference>();
}

} // namespace Qvx::PaintEngine
