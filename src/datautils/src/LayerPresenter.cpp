/*
 * Reads one layer through its Object handle and keeps nothing else, so each getter sees the
 * document as it is at the call. The getters for stored values turn a data exception into a logged
 * fallback. layerType decides the kind from the class and the first action, and isValid,
 * collapsedState and inheritedColorTag build on it. Content is reached in two steps: a stack slot
 * on the layer, then the "items" slot of that stack.
 */
#include "datautils/src/LayerPresenter.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"

namespace Qvx {

namespace {
const LogChannel& channel()
{
    return DataUtilsChannel::LayerPresenter;
}
} // namespace

LayerPresenter::LayerPresenter(const Object& layer)
    : layer_(layer)
{
}

LayerPresenter::LayerType LayerPresenter::layerType() const
{
    return QVX_READ_OR(channel(), Unknown, [&] {
        if (layer_.isNull())
            return Unknown;
        if (layer_.is<PaintData::DataLayerGroup>())
            return Folder;
        if (layer_.is<PaintData::DataLayerInstance>())
            return Instance;
        if (layer_.is<PaintData::DataLayerColor>()) {
            const ObjectSlot::ObjectRange content = actions();
            // Only the first action counts: fill then paint is Fill, paint then fill is Paint, and
            // an empty stack or a null first action is Paint. Reordering actions can therefore
            // change the kind.
            if (content.first == content.second)
                return Paint;
            const Object& first = *content.first;
            return first.isValid() && first.is<PaintData::DataActionFill>() ? Fill : Paint;
        }
        return Unknown;
    }());
}

bool LayerPresenter::isValid() const
{
    return layerType() != Unknown;
}

QString LayerPresenter::label() const
{
    return QVX_READ_OR(channel(), QString(), QString::fromStdString(layer_.getByteArray("label")));
}

bool LayerPresenter::enabled() const
{
    return QVX_READ_OR(channel(), false, layer_.getBool("enabled"));
}

bool LayerPresenter::maskEnabled() const
{
    return QVX_READ_OR(channel(), false, layer_.getBool("maskEnabled"));
}

int LayerPresenter::colorTag() const
{
    return QVX_READ_OR(channel(), 0, layer_.getPrimitive("colorTag").enumValue().value);
}

bool LayerPresenter::hasMask() const
{
    // Tells whether a mask stack exists, whatever maskEnabled says.
    return QVX_READ_OR(channel(), false, layer_.getObject("maskActions").isValid());
}

bool LayerPresenter::collapsedState() const
{
    if (layerType() != Folder)
        return false;
    return QVX_READ_OR(channel(), false, layer_.getBool("GUIcollapsedState"));
}

bool LayerPresenter::runtimeMark(const char* key) const
{
    // Read from the object's runtime properties rather than its stored members; an unset mark is
    // false.
    return layer_.property(QString::fromLatin1(key), false).toBool();
}

bool LayerPresenter::isInstantiated() const
{
    return runtimeMark("instantiated");
}

bool LayerPresenter::isSelected() const
{
    return runtimeMark("selected");
}

bool LayerPresenter::isMaskSelected() const
{
    return runtimeMark("maskSelected");
}

ObjectSlot LayerPresenter::actionsSlot() const
{
    return ObjectSlot(layer_, QStringLiteral("actions"));
}

ObjectSlot LayerPresenter::itemsOf(const ObjectSlot& stack) const
{
    // An invalid stack slot is passed on as an invalid slot, so the callers need one test before
    // they read the array.
    return stack.isValid() ? ObjectSlot(stack.object(), QStringLiteral("items")) : ObjectSlot();
}

ObjectSlot LayerPresenter::actionItemsSlot() const
{
    return itemsOf(actionsSlot());
}

ObjectSlot::ObjectRange LayerPresenter::actions() const
{
    const ObjectSlot items = actionItemsSlot();
    return items.isValid() ? items.objectArray() : ObjectSlot::ObjectRange();
}

ObjectSlot LayerPresenter::maskActionsSlot() const
{
    return ObjectSlot(layer_, QStringLiteral("maskActions"));
}

ObjectSlot LayerPresenter::maskItemsSlot() const
{
    return itemsOf(maskActionsSlot());
}

ObjectSlot::ObjectRange LayerPresenter::maskActions() const
{
    const ObjectSlot items = maskItemsSlot();
    return items.isValid() ? items.objectArray() : ObjectSlot::ObjectRange();
}

ObjectSlot LayerPresenter::subStackSlot() const
{
    return ObjectSlot(layer_, QStringLiteral("subStack"));
}

Object LayerPresenter::material() const
{
    Object x = layer_;
    while (x.isValid()) {
        if (x.is<PaintData::DataMaterial>())
            return x;
        x = x.parent();
    }
    return x;
}

int LayerPresenter::inheritedColorTag() const
{
    if (layerType() == Unknown)
        return 0;
    // The objects between layers, such as the stacks, are no folders and are stepped over, and so
    // are folders with tag 0. A layer in an untagged folder inside a folder tagged 3 gets 3.
    for (Object x = layer_.parent(); x.isValid(); x = x.parent()) {
        const LayerPresenter above(x);
        if (above.layerType() == Folder) {
            const int tag = above.colorTag();
            if (tag != 0)
                return tag;
        }
    }
    return 0;
}

} // namespace Qvx
