/*
 * Registers, in one list, the engine class that the factory pairs with each of four document data
 * types: texture set, material stack, channel and layer stack. A document-structure type added
 * later needs its row here before the factory can pair it.
 */
#include "paintengine/src/mirrors/EngineMirrorTypes.h"

#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/mirrors/EngineChannel.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"

namespace Qvx::PaintEngine {

void registerMirrorTypes(EngineFactory& factory)
{
    // The root is made by the back end itself, never by the factory.
    factory.registerType<PaintData::DataMaterial, EngineMaterial>();
    factory.registerType<PaintData::DataMaterialStack, EngineMaterialStack>();
    factory.registerType<PaintData::DataChannel, EngineChannel>();
    factory.registerType<PaintData::DataStackLayers, EngineStackLayers>();
}

} // namespace Qvx::PaintEngine
