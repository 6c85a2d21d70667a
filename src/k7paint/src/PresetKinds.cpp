#include "k7paint/src/PresetKinds.h"

#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "smartmask/src/SmartMask.h"
#include "toolpreset/src/ResourcePreset.h"

namespace Qvx {

void registerPresetKinds()
{
    registerToolPresetClasses();
    registerLayersPresetClasses();
    registerSmartMaskClasses();
}

} // namespace Qvx
