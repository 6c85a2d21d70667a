#pragma once

#include "data/src/Object.h"

#include <QVector>
#include <vector>

namespace Qvx {

// One selected row of the layer stack panel: its object (a layer, an effect or a mask action), the part of a
// layer's row that is selected (0 its content, 1 its mask) and the uid of the layer a copy was made from (0 when
// none). GUI thread only.
struct SelectionItem
{
    SelectionItem() = default;
    SelectionItem(const Object& object, int stackPart, quint64 originUid = 0)
        : object(object)
        , stackPart(stackPart)
        , originUid(originUid)
    {
    }

    bool isValid() const { return object.isValid(); }

    Object object;
    int stackPart = 0;
    quint64 originUid = 0;
};

// Drops every entry whose preceding entry is its ancestor, so that nested selections collapse to their
// outermost item.
QVector<SelectionItem> removeNestedItems(const QVector<SelectionItem>& items);
std::vector<Object> removeNestedObjects(const std::vector<Object>& objects);
// The list is not empty and its first object is a layer.
bool firstIsLayer(const QVector<SelectionItem>& items);
bool firstIsLayer(const std::vector<Object>& objects);

// The layer owning an effect (its parent is a DataStackActions held by a layer), else null.
Object effectOwnerLayer(const Object& effect);
// The layer whose member holds `stack`, else null.
Object stackOwnerLayer(const Object& stack);
// The DataStackLayers holding `layer`, else null.
Object holdingStack(const Object& layer);
// A folder's "subStack"; null for a layer without that member.
Object folderSubStack(const Object& layer);

} // namespace Qvx
