/*
 * Supplies the class descriptors of the layer classes and sorts a layer into a kind by comparing
 * descriptor pointers, which the label function then turns into untranslated display text.
 */
#include "paintdata/src/DataLayers.h"

#include "paintdata/src/DataActions.h"

#include <QtGlobal>

namespace Qvx {
namespace PaintData {

// Each descriptor takes the same field list that declares the members in the header, so a field is
// added in one place.
QVX_PAINTDATA_DESCRIPTOR(DataStackLayers, DataObjectBase, QVX_DATA_STACK_LAYERS_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataLayerBase, DataObjectBase, QVX_DATA_LAYER_BASE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataLayerPaintBase, DataLayerBase, QVX_DATA_LAYER_PAINT_BASE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(DataLayerColor, DataLayerPaintBase)
QVX_PAINTDATA_DESCRIPTOR(DataLayerGroup, DataLayerBase, QVX_DATA_LAYER_GROUP_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataLayerInstance, DataLayerBase, QVX_DATA_LAYER_INSTANCE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataLayersPreset, DataObjectBase, QVX_DATA_LAYERS_PRESET_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataSmartMask, DataObjectBase, QVX_DATA_SMART_MASK_FIELDS_)

LayerKind layerKind(const DataLayerBase& layer)
{
    // Comparing descriptors matches the exact class only; a class derived from DataLayerGroup
    // would not count as a folder.
    const ClassDescriptor* d = layer.descriptor();
    if (d == DataLayerGroup::staticDescriptor()) {
        return LayerKind::Folder;
    }
    if (d == DataLayerInstance::staticDescriptor()) {
        return LayerKind::InstanceLayer;
    }
    if (d != DataLayerColor::staticDescriptor()) {
        return LayerKind::Unknown;
    }
    // The test above leaves only DataLayerColor, which makes this static cast valid.
    const DataStackActions* actions = static_cast<const DataLayerColor&>(layer).actions.get();
    // Only index 0 decides: a fill followed by a filter is a fill layer, an anchor followed by a
    // fill is a paint layer. Null or empty actions also give a paint layer.
    const bool fillFirst
        = actions && !actions->items.empty() && actions->items[0]->descriptor() == DataActionFill::staticDescriptor();
    return fillFirst ? LayerKind::FillLayer : LayerKind::Layer;
}

const char* layerKindLabel(LayerKind kind)
{
    switch (kind) {
    case LayerKind::Layer:
        return QT_TRANSLATE_NOOP("LayerKind", "Layer");
    case LayerKind::FillLayer:
        return QT_TRANSLATE_NOOP("LayerKind", "Fill layer");
    case LayerKind::Folder:
        return QT_TRANSLATE_NOOP("LayerKind", "Folder");
    case LayerKind::InstanceLayer:
        return QT_TRANSLATE_NOOP("LayerKind", "Instance layer");
    case LayerKind::Unknown:
        break;
    }
    // Reached by Unknown and by numbers outside the enumeration, so the result is never null.
    return QT_TRANSLATE_NOOP("LayerKind", "Unknown layer");
}

} // namespace PaintData
} // namespace Qvx
