#include "views/src/ObjectMimeData.h"

namespace Qvx {

ObjectMimeData::ObjectMimeData(const QVector<SelectionItem>& items, int flags)
    : items_(items)
    , flags_(flags)
{
}

bool ObjectMimeData::isUsable() const
{
    for (const SelectionItem& item : items_)
        if (!item.isValid())
            return false;
    return true;
}

} // namespace Qvx
