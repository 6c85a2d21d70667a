/*
 * Stores the given items, flags and followers, and counts as usable until one item turns invalid,
 * so an empty list is usable.
 */
#include "views/src/ObjectMimeData.h"

namespace Qvx {

ObjectMimeData::ObjectMimeData(const QVector<SelectionItem>& items, int flags, std::vector<ReferenceLink> followers)
    : items_(items)
    , flags_(flags)
    , followers_(std::move(followers))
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
