/*
 * Keeps the layer list's rows in a tree in which parents own their children and children point
 * back without owning. insertChild and takeChild change both directions together, and moveChild is
 * made of the two. pathTo turns an object into child indexes, and itemAtPath follows them back to
 * the item.
 */
#include "views/src/LayerListItem.h"

#include <stdexcept>

namespace Qvx {

LayerListItem::LayerListItem(LayerListRow&& row)
    : object_(std::move(row.object))
    , first_(std::move(row.first))
    , second_(std::move(row.second))
{
}

LayerListItem* LayerListItem::child(int index) const
{
    // A negative index becomes a huge unsigned number in the cast, so at() rejects it as well.
    return children_.at(static_cast<std::size_t>(index)).get();
}

void LayerListItem::insertChild(int index, std::unique_ptr<LayerListItem> item)
{
    if (index < 0 || index > childCount())
        throw std::out_of_range("LayerListItem: insertion index outside the children");
    item->parent_ = this;
    children_.insert(children_.begin() + index, std::move(item));
}

bool LayerListItem::pathTo(const Object& target, LayerItemPath& path) const
{
    for (int i = 0; i < childCount(); ++i) {
        if (children_[static_cast<std::size_t>(i)]->object_ == target
            || children_[static_cast<std::size_t>(i)]->pathTo(target, path)) {
            // Indexes are put in front while the recursion returns. For child 2 of child 0 the
            // inner call stores 2 and the outer one puts 0 before it, giving 0, 2.
            path.push_front(i);
            return true;
        }
    }
    return false;
}

LayerListItem* LayerListItem::itemAtPath(LayerItemPath path)
{
    LayerListItem* item = this;
    for (; !path.empty(); path.pop_front())
        item = item->child(path.front());
    return item;
}

std::unique_ptr<LayerListItem> LayerListItem::takeChild(int index)
{
    if (index < 0 || index >= childCount())
        throw std::out_of_range("LayerListItem: child index outside the children");
    std::unique_ptr<LayerListItem> taken = std::move(children_[static_cast<std::size_t>(index)]);
    children_.erase(children_.begin() + index);
    taken->parent_ = nullptr;
    return taken;
}

void LayerListItem::moveChild(int index, LayerListItem* destination, int destinationIndex)
{
    // The child is taken out before the insertion runs. Moving child 0 of A, B, C to index 2 of
    // the same item gives B, C, A.
    destination->insertChild(destinationIndex, takeChild(index));
}

} // namespace Qvx
