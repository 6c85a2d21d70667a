/*
 * Finds separators around an item of an actions stack and makes the text of effect rows. Each
 * search first resolves the item to its stack through stack(), then walks the "items" array,
 * starting from indexOf() when a neighbour is wanted. The labels take another path: itemLabel()
 * chooses by tool type and falls back from the user's text to a resource name and then to the
 * tool's own label. The free functions at the end classify an object or climb its parents.
 */
#include "datautils/src/StackActionsPresenter.h"

#include "data/src/DataContext.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataTypeTests.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "resources/src/ResourceUrl.h"

#include <QCoreApplication>

namespace Qvx {

using namespace PaintData;

namespace {

QString emptyPattern(const Object& action)
{
    // With a tool label of "Filter" and no translation, the result is "Filter (empty)".
    return QStringLiteral("%1 (%2)").arg(toolLabel(action), QCoreApplication::translate("QObject", "empty"));
}

} // namespace

StackActionsPresenter::StackActionsPresenter(const Object& item)
    : item_(item)
{
}

Object StackActionsPresenter::stack() const
{
    if (isStackActions(item_))
        return item_;
    // An action's parent is taken as its stack without a test of the parent's class. An item of
    // any other kind gives a null handle.
    if (isKindOf<DataActionBase>(item_))
        return item_.parent();
    return Object();
}

int StackActionsPresenter::indexOf() const
{
    return stack().indexOfObject("items", item_);
}

Object StackActionsPresenter::firstSeparator() const
{
    auto [it, end] = stack().objects("items");
    for (; it != end; ++it) {
        if (isSeparator(*it))
            return *it;
    }
    return Object();
}

bool StackActionsPresenter::isFirstSeparator() const
{
    // The parent is asked for only on a valid item; a null item passes a null stack, which the
    // static method answers with false.
    return isFirstSeparatorIn(item_.isValid() ? item_.parent() : Object(), item_);
}

bool StackActionsPresenter::isFirstSeparatorIn(const Object& stack, const Object& item)
{
    // A stack never lies directly in another stack: the stack itself (and a null handle) finds none here.
    const auto* list
        = stack.isValid() && item.isValid() ? dynamic_cast<const DataStackActions*>(stack.instance()) : nullptr;
    if (!list)
        return false;
    const DataObjectBase* self = item.instance();
    for (std::size_t k = 0; k < list->items.size(); ++k) {
        // The first separator met settles the answer either way, so the loop never looks past it.
        // Both pointers are compared as DataObjectBase, the common base, so that the addresses are
        // comparable.
        if (dynamic_cast<const DataActionSeparator*>(list->items[k]))
            return static_cast<const DataObjectBase*>(list->items[k]) == self;
    }
    return false;
}

QList<Object> StackActionsPresenter::separators() const
{
    QList<Object> found;
    auto [it, end] = stack().objects("items");
    for (; it != end; ++it) {
        if (isSeparator(*it))
            found.append(*it);
    }
    // Separators A, B, C become B, C. The temporary copy keeps the compared handle independent of
    // the list, whose elements move while it is being removed.
    if (!found.isEmpty())
        found.removeAll(Object(found.first()));
    return found;
}

Object StackActionsPresenter::nextSeparator() const
{
    const Object items = stack();
    const int32_t size = static_cast<int32_t>(items.arraySize("items"));
    // Over the stack itself indexOf() is -1, so the search starts at 0 and can return the stack's
    // first separator, which separators() leaves out.
    for (int32_t i = indexOf() + 1; i < size; ++i) {
        const Object candidate = items.getObjectAt("items", i);
        if (isSeparator(candidate))
            return candidate;
    }
    return Object();
}

Object StackActionsPresenter::previousSeparator() const
{
    const Object items = stack();
    // Over the stack itself there is no item to start from: nothing lies before it.
    for (int32_t i = indexOf() - 1; i >= 0; --i) {
        const Object candidate = items.getObjectAt("items", i);
        // The nearest separator ends the search even when it is the first one. With separators at
        // 0 and 3, item 5 gives the one at 3, while item 3 walks down to 0 and gives null.
        if (isSeparator(candidate))
            return candidate == firstSeparator() ? Object() : candidate;
    }
    return Object();
}

bool StackActionsPresenter::isSeparatorOrStack() const
{
    return isSeparator(item_) || isStackActions(item_);
}

int StackActionsPresenter::editionLocation() const
{
    // The qualification is needed: the member of the same name hides the free function inside the
    // class.
    return Qvx::editionLocation(item_);
}

bool StackActionsPresenter::isInMask() const
{
    return Qvx::isInMask(item_);
}

QString StackActionsPresenter::itemLabel(const Object& action, const Object& materialStack)
{
    const QString label = QString::fromStdString(action.getByteArray("label"));
    if (!label.isEmpty())
        return label;
    const ToolPresenter tool(action);
    switch (tool.toolType()) {
    case ToolPresenter::Fill: {
        // A fill that has channels keeps the tool's label; its material's name is looked up only
        // when its channel types are 0.
        if (tool.channelTypes() != 0)
            return toolLabel(action);
        const QString name = materialName(action);
        return name.isEmpty() ? toolLabel(action) : name;
    }
    case ToolPresenter::Generator: {
        const QString name = materialName(action);
        return name.isEmpty() ? emptyPattern(action) : name;
    }
    case ToolPresenter::Filter: {
        // A filter holds its procedural directly and has no sources slot in ToolPresenter, so
        // materialName() would find nothing for it.
        const QString name = proceduralName(action.getObject("procedural"));
        return name.isEmpty() ? emptyPattern(action) : name;
    }
    case ToolPresenter::Levels: {
        const uint32_t channels = tool.channelTypes();
        // Without a channel there is no name to append; otherwise the row reads like "Levels -
        // Height", with the channel's label taken from the material stack.
        if (channels == 0)
            return toolLabel(action);
        const ChannelPresenter channel = ChannelPresenter::createForType(static_cast<int>(channels), materialStack);
        return QStringLiteral("%1 - %2").arg(toolLabel(action), channel.label());
    }
    default:
        return toolLabel(action);
    }
}

QString StackActionsPresenter::materialName(const Object& tool)
{
    auto [it, end] = ToolPresenter(tool).sources();
    if (it == end)
        return QString();
    const SourcePresenter first(*it);
    // Only the first source counts: a procedural one further on does not give the tool a name.
    if (first.sourceType() != SourcePresenter::ProceduralSource)
        return QString();
    return proceduralName(it->getObject("procedural"));
}

QString StackActionsPresenter::proceduralName(const Object& procedural)
{
    if (!procedural.isValid())
        return QString();
    const ByteArray text = procedural.getPrimitive("urlToTvsRes").stringValue();
    DataContext* context = procedural.context();
    // The cast is unchecked, so the context's user data must be a ResourceContext or null.
    const ResourceUrl url = ResourceUrl::fromString(
        QString::fromStdString(text), static_cast<ResourceContext*>(context ? context->userData() : nullptr));
    return url.isValid() ? resourceUrlLabel(url) : QString();
}

bool isSelected(const Object& object)
{
    return object.property(QStringLiteral("selected"), false).toBool();
}

bool isSeparator(const Object& object)
{
    return isKindOf<DataActionSeparator>(object);
}

Object enclosingLayer(const Object& object)
{
    // Matches derived layer classes too, whereas the two searches below accept one exact class.
    return findAncestor(object, [](const Object& o) { return isKindOf<DataLayerBase>(o); });
}

Object enclosingMaterial(const Object& object)
{
    return findAncestor(object, [](const Object& o) { return o.is<DataMaterial>(); });
}

Object enclosingSelectionNode(const Object& object)
{
    return findAncestor(object, [](const Object& o) { return o.is<DataSelectionNode>(); });
}

} // namespace Qvx
