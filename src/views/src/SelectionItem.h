#pragma once

#include "data/src/Object.h"
#include "datautils/src/ObjectSlot.h"

#include <QVector>
#include <vector>

namespace Qvx {

// One selected row of the layer stack panel: its object (a layer, an effect or a mask action), the part of a
// layer's row that is selected (0 its content, 1 its mask) and the uid of the layer a copy was made from (0 when
// none). GUI thread only.
struct SelectionItem
{
    SelectionItem() = default;
    explicit SelectionItem(const Object& object)
        : object(object)
    {
    }
    SelectionItem(const Object& object, int zone, quint64 originUid = 0)
        : object(object)
        , zone(zone)
        , originUid(originUid)
    {
    }

    bool isValid() const { return object.isValid(); }
    // The same object, and for a layer the same zone; the zone of any other object does not count.
    bool operator==(const SelectionItem& other) const;
    bool operator!=(const SelectionItem& other) const { return !(*this == other); }

    Object object;
    int zone = 0;
    quint64 originUid = 0;
};

// Drops every entry whose preceding entry is its ancestor, so that nested selections collapse to their
// outermost item.
QVector<SelectionItem> removeNestedItems(const QVector<SelectionItem>& items);
std::vector<Object> removeNestedObjects(const std::vector<Object>& objects);
// The list is not empty and its first object is a layer (an action).
bool selectionFirstIsLayer(const QVector<SelectionItem>& items);
bool selectionFirstIsLayer(const std::vector<Object>& objects);
bool selectionFirstIsAction(const QVector<SelectionItem>& items);
bool itemIsLayer(const SelectionItem& item);
bool itemIsAction(const SelectionItem& item);
// The item's zone; asking it of anything but a layer is a caller's fault, logged, and the zone is still given.
int itemZone(const SelectionItem& item);
bool selectionContains(const QVector<SelectionItem>& items, const SelectionItem& item);
// A copy of the first item of `object`; an item of a null object when none.
SelectionItem selectionFind(const QVector<SelectionItem>& items, const Object& object);
// Erases every entry whose object is its predecessor's; lists in row order hold their repeats side by side.
void removeAdjacentDuplicates(QVector<SelectionItem>& items);
void removeAdjacentDuplicateObjects(std::vector<Object>& objects);

// The queries below answer null (an invalid slot) for null, detached or wrongly typed objects; a data error is
// logged on "Layer utils".
// The layer owning an effect (its parent is a DataStackActions held by a layer), else null.
Object layerOfEffect(const Object& effect);
// The layer whose member holds `stack`, else null.
Object layerOfStack(const Object& stack);
// The DataStackLayers holding `layer`, else null.
Object layerListOf(const Object& layer);
// The layer's "actions" member for zone 0, its "maskActions" for any other zone, whether or not it holds a stack.
ObjectSlot stackSlot(const Object& layer, int zone);
// A folder's "subStack"; null for a layer without that member.
Object folderSubStack(const Object& layer);

} // namespace Qvx
