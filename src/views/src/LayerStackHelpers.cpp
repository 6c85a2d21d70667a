/*
 * Supports the layer stack view with colour tag requests, a lookup of a stack's last item, a
 * comparison of layers and a recursive walk. The walk picks its branch by type name and leaves the
 * meaning of an instance layer to the walker: removal collects its model's uid, a move treats it
 * as an ordinary layer. Only lastStackItem catches data errors itself.
 */
#include "views/src/LayerStackHelpers.h"

#include "data/src/DataException.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataViewsConstants.h"
#include "views/src/ViewsLogChannels.h"

#include <QStringList>

namespace Qvx {

void setLayersColorTag(AbstractDataView* view, int32_t tag, const QVector<Object>& layers)
{
    for (const Object& layer : layers)
        if (LayerPresenter(layer).isValid())
            emit view->set_object_primitive_requested(
                layer, QStringLiteral("colorTag"), Primitive(PaintData::EnumBase(tag)));
}

Object lastStackItem(const Object& owner, const char* member)
{
    try {
        const Object stack = owner.isValid() ? owner.getObject(member) : Object();
        // Index -1 addresses the last item; the size test before it keeps an empty stack from
        // being indexed.
        if (stack.isValid() && stack.arraySize("items") > 0)
            return stack.getObjectAt("items", -1);
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

bool sameLayerWithColorSelection(const Object& candidate, const Object& existing)
{
    if (!candidate.isValid() || !existing.isValid())
        return false;
    const Object last = lastStackItem(existing, "maskActions");
    if (ToolPresenter(last).toolType() != ToolPresenter::ColorSelection)
        return false;
    // These members are left out of both hashes, so layers that differ in nothing else compare
    // equal.
    static const QStringList ignored { QStringLiteral("*/uid"), QStringLiteral("*/maskActions"),
        QStringLiteral("*/maskInitial") };
    return candidate.hash(ignored, 1) == existing.hash(ignored, 1);
}

void RemoveLayersWalker::onInstance(const Object& layer)
{
    // The uid is tested as it is assigned, so a reference to no model adds nothing to the set.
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
    // A folder's hook runs before its sub-stack is read, so the walk descends into whatever the
    // hook left there.
    if (walker.hook)
        walker.hook(layer);
    if (className == "DataLayerGroup")
        walkLayers(layer.getObject("subStack"), walker);
}

} // namespace Qvx
