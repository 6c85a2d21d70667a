#pragma once

#include "data/src/Object.h"
#include "dataviews/src/GenericAction.h"

namespace Qvx {

class AbstractResource;
class DataContext;

// What the layer stack panel makes of a shelf resource dropped on it: the preset, smart-material, procedural
// and smart-mask classes live above this module, which installs an implementation in
// PanelFactories::layerResources. GUI thread only.
class ILayerResources
{
public:
    enum Kind
    {
        None = 0,
        MaterialPreset = 1, // a tool preset of usage PRESET_MATERIAL: a fill layer
        LayersPreset = 2, // a smart material (PRESET_LAYERS): its layer group
        Material = 3, // a procedural material (MATERIAL): a fill layer reading it
        Filter = 4, // a procedural filter (FILTER): a paint layer with the filter effect
        SmartMask = 5, // applied onto a layer's mask
    };

    virtual ~ILayerResources() = default;
    virtual Kind kindOf(const AbstractResource* resource) const = 0;
    // The layer a resource of kinds 1 to 4 stands for, new in `context` for the texture-set stack
    // `materialStack`, labelled after the resource; null when none can be made. Not inserted.
    virtual Object createLayer(const AbstractResource* resource, DataContext& context, const Object& materialStack) = 0;
    // The edits applying a smart mask onto `layer` (mode 1 replaces its mask, 0 extends it).
    virtual GenericAction applySmartMask(const AbstractResource* resource, const Object& layer, int mode) = 0;
};

} // namespace Qvx
