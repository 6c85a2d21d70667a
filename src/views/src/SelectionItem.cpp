/*
 * Reduces lists of selected objects and finds where a layer or an effect sits in the document
 * tree. The list functions share two templates that take a function giving an entry's object, so
 * items and bare objects follow the same rules. Wherever a layer is tested for, LayerPresenter
 * decides. The tree functions climb parents or read members inside a try block, so a DataException
 * is logged and ends in the null or invalid value returned after it.
 */
#include "views/src/SelectionItem.h"

#include "data/src/DataException.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

namespace {

// Each entry is compared with its neighbour in the input, not with the last one kept. For a
// folder, a layer in it and an effect of that layer, the layer goes because of the folder and the
// effect because of the layer, so only the folder stays.
template <typename List, typename ObjectOf> List withoutNested(const List& list, ObjectOf objectOf)
{
    List out;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (i > 0 && objectOf(list[i - 1]).isAncestorOf(objectOf(list[i])))
            continue;
        out.push_back(list[i]);
    }
    return out;
}

} // namespace

QVector<SelectionItem> removeNestedItems(const QVector<SelectionItem>& items)
{
    return withoutNested(items, [](const SelectionItem& item) -> const Object& { return item.object; });
}

std::vector<Object> removeNestedObjects(const std::vector<Object>& objects)
{
    return withoutNested(objects, [](const Object& object) -> const Object& { return object; });
}

template <typename List, typename ObjectOf> void eraseAdjacentRepeats(List& list, ObjectOf objectOf)
{
    // The first test covers an empty list, where std::next(i) would step past the end.
    for (auto i = list.begin(); i != list.end() && std::next(i) != list.end();) {
        // After an erase i stays put, so the entry that moved up is tested against the same one: A
        // A A B ends as A B. The survivor is the first of its run, with its own zone and
        // originUid.
        if (objectOf(*std::next(i)) == objectOf(*i))
            list.erase(std::next(i));
        else
            ++i;
    }
}

bool SelectionItem::operator==(const SelectionItem& other) const
{
    if (object != other.object)
        return false;
    // originUid takes no part, so a copied row equals the same row without an origin.
    return !LayerPresenter(object).isValid() || zone == other.zone;
}

bool itemIsLayer(const SelectionItem& item)
{
    return LayerPresenter(item.object).isValid();
}

bool itemIsAction(const SelectionItem& item)
{
    return ToolPresenter(item.object).isValid();
}

bool selectionFirstIsAction(const QVector<SelectionItem>& items)
{
    return !items.isEmpty() && itemIsAction(items.front());
}

int itemZone(const SelectionItem& item)
{
    if (!itemIsLayer(item))
        logError(kLayersStackSelectionLog, QStringLiteral("Test stack type on an invalid or action item"));
    return item.zone;
}

bool selectionContains(const QVector<SelectionItem>& items, const SelectionItem& item)
{
    // Goes through operator==, so a layer selected by its content is not found by an item for its
    // mask; selectionFind looks at the object alone.
    return items.contains(item);
}

SelectionItem selectionFind(const QVector<SelectionItem>& items, const Object& object)
{
    for (const SelectionItem& item : items)
        if (item.object == object)
            return item;
    return SelectionItem();
}

void removeAdjacentDuplicates(QVector<SelectionItem>& items)
{
    eraseAdjacentRepeats(items, [](const SelectionItem& item) -> const Object& { return item.object; });
}

void removeAdjacentDuplicateObjects(std::vector<Object>& objects)
{
    eraseAdjacentRepeats(objects, [](const Object& object) -> const Object& { return object; });
}

ObjectSlot stackSlot(const Object& layer, int zone)
{
    try {
        if (LayerPresenter(layer).isValid())
            return ObjectSlot(layer, zone == 0 ? QStringLiteral("actions") : QStringLiteral("maskActions"));
    } catch (const DataException& error) {
        logCaught(kLayerUtilsLog, __FILE__, __LINE__, error);
    }
    return ObjectSlot();
}

bool selectionFirstIsLayer(const QVector<SelectionItem>& items)
{
    return !items.isEmpty() && LayerPresenter(items.front().object).isValid();
}

bool selectionFirstIsLayer(const std::vector<Object>& objects)
{
    return !objects.empty() && LayerPresenter(objects.front()).isValid();
}

Object layerOfEffect(const Object& effect)
{
    try {
        const Object stack = effect.isValid() ? effect.parent() : Object();
        if (!stack.is<PaintData::DataStackActions>())
            return Object();
        const Object layer = stack.parent();
        return LayerPresenter(layer).isValid() ? layer : Object();
    } catch (const DataException& error) {
        logCaught(kLayerUtilsLog, __FILE__, __LINE__, error);
    }
    return Object();
}

Object layerOfStack(const Object& stack)
{
    try {
        const Object layer = stack.isValid() ? stack.parent() : Object();
        return LayerPresenter(layer).isValid() ? layer : Object();
    } catch (const DataException& error) {
        logCaught(kLayerUtilsLog, __FILE__, __LINE__, error);
    }
    return Object();
}

Object layerListOf(const Object& layer)
{
    try {
        const Object stack = layer.isValid() ? layer.parent() : Object();
        return stack.is<PaintData::DataStackLayers>() ? stack : Object();
    } catch (const DataException& error) {
        logCaught(kLayerUtilsLog, __FILE__, __LINE__, error);
    }
    return Object();
}

Object folderSubStack(const Object& layer)
{
    try {
        // The member is looked up first, so a plain layer takes the null return at the end rather
        // than asking getObject for a member it lacks.
        if (layer.isValid() && layer.findMember("subStack"))
            return layer.getObject("subStack");
    } catch (const DataException& error) {
        logCaught(kLayerUtilsLog, __FILE__, __LINE__, error);
    }
    return Object();
}

} // namespace Qvx
