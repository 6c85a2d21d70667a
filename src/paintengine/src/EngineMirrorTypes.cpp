#include "paintengine/src/EngineMirrorTypes.h"

#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/EngineChannel.h"
#include "paintengine/src/EngineFactory.h"
#include "paintengine/src/EngineMaterial.h"
#include "paintengine/src/EngineMaterialStack.h"
#include "paintengine/src/EngineStackLayers.h"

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
