#pragma once

#include "data/src/Object.h"
#include "resources/src/AbstractResource.h"

#include <QString>

namespace Qvx {

// Where the layer stack panel saves smart materials and smart masks: the shelf lives above this module, which
// installs an implementation in PanelFactories::layerPresetShelf. GUI thread only.
class ILayerPresetShelf
{
public:
    virtual ~ILayerPresetShelf() = default;
    // A new preset of `usage` holding a copy of `data` (a detached tree whose mesh maps are generic), named
    // `name` or, when it is empty, by the shelf's default name for the usage. Null when saving failed; the shelf
    // reports why.
    virtual AbstractResource* savePreset(const Object& data, AbstractResource::Usage usage, const QString& name) = 0;
};

} // namespace Qvx
