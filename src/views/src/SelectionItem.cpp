#include "views/src/SelectionItem.h"

#include "data/src/DataException.h"
#include "datautils/src/LayerPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

namespace {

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

bool firstIsLayer(const QVector<SelectionItem>& items)
{
    return !items.isEmpty() && LayerPresenter(items.front().object).isValid();
}

bool firstIsLayer(const std::vector<Object>& objects)
{
    return !objects.empty() && LayerPresenter(objects.front()).isValid();
}

Object effectOwnerLayer(const Object& effect)
{
    try {
        const Object stack = effect.isValid() ? effect.parent() : Object();
        if (!stack.is<PaintData::DataStackActions>())
            return Object();
        const Object layer = stack.parent();
        return LayerPresenter(layer).isValid() ? layer : Object();
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

Object stackOwnerLayer(const Object& stack)
{
    try {
        const Object layer = stack.isValid() ? stack.parent() : Object();
        return LayerPresenter(layer).isValid() ? layer : Object();
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

Object holdingStack(const Object& layer)
{
    try {
        const Object stack = layer.isValid() ? layer.parent() : Object();
        return stack.is<PaintData::DataStackLayers>() ? stack : Object();
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

Object folderSubStack(const Object& layer)
{
    try {
        if (layer.isValid() && layer.findMember("subStack"))
            return layer.getObject("subStack");
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

} // namespace Qvx
