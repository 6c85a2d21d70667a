#include "views/src/LayerStackHelpers.h"

#include "datautils/src/LayerPresenter.h"
#include "dataviews/src/AbstractDataView.h"

namespace Qvx {

void setLayersColorTag(AbstractDataView* view, int32_t tag, const QVector<Object>& layers)
{
    for (const Object& layer : layers)
        if (LayerPresenter(layer).isValid())
            emit view->set_object_primitive_requested(
                layer, QStringLiteral("colorTag"), Primitive(PaintData::EnumBase(tag)));
}

void RemoveLayersWalker::onInstance(const Object& layer)
{
    if (const uint64_t model = layer.getPrimitive("model").weakRefValue().uid)
        models.insert(model);
}

void MoveLayersWalker::onInstance(const Object& layer)
{
    if (hook)
        hook(layer);
}

void walkLayers(const Object& layer, LayerWalker& walker)
{
    if (layer.isNull())
        return;
    const std::string className = layer.typeName();
    if (className == "DataStackLayers") {
        for (std::size_t i = 0; i < layer.arraySize("items"); ++i)
            walkLayers(layer.getObjectAt("items", static_cast<int32_t>(i)), walker);
        return;
    }
    if (className == "DataLayerInstance") {
        walker.onInstance(layer);
        return;
    }
    if (walker.hook)
        walker.hook(layer);
    if (className == "DataLayerGroup")
        walkLayers(layer.getObject("subStack"), walker);
}

} // namespace Qvx
