#pragma once

#include "data/src/Object.h"

#include <QObject>
#include <deque>
#include <memory>
#include <vector>

namespace Qvx {

// A path through an item tree: each index addresses a child of the item reached so far, the first one a child of
// the starting item.
using LayerItemPath = std::deque<int32_t>;

// What the layer list's model builds a row from; an item takes it over.
struct LayerListRow
{
    Object object;
    std::unique_ptr<QObject> first;
    std::unique_ptr<QObject> second;
};

// One row of the layer stack panel's item tree: the document object it shows, the two objects the model made for
// it, and its children in display order, each owned by its parent. The model owns the root, which shows no object.
//
// GUI thread only.
class LayerListItem
{
public:
    LayerListItem() = default;
    explicit LayerListItem(LayerListRow&& row);
    LayerListItem(const LayerListItem&) = delete;
    LayerListItem& operator=(const LayerListItem&) = delete;

    const Object& object() const { return object_; }
    LayerListItem* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // std::out_of_range outside the children.
    LayerListItem* child(int index) const;

    // Inserts at `index` (the child count appends); std::out_of_range beyond it.
    void insertChild(int index, std::unique_ptr<LayerListItem> item);
    // Depth first in child order, this item itself not compared: true when a descendant shows `target`, the path
    // then prefixed with the indexes leading to it; otherwise the path is left as it was.
    bool pathTo(const Object& target, LayerItemPath& path) const;
    // The item the path leads to from here (this item for an empty path); std::out_of_range for an index outside
    // the children.
    LayerListItem* itemAtPath(LayerItemPath path);
    // Detaches child `index` (std::out_of_range outside the children) and hands it over.
    std::unique_ptr<LayerListItem> takeChild(int index);
    // Moves child `index` (std::out_of_range outside the children) under `destination` at `destinationIndex`,
    // counted after the removal when both are this item.
    void moveChild(int index, LayerListItem* destination, int destinationIndex);

private:
    Object object_;
    std::unique_ptr<QObject> first_;
    std::unique_ptr<QObject> second_;
    LayerListItem* parent_ = nullptr;
    std::vector<std::unique_ptr<LayerListItem>> children_;
};

} // namespace Qvx
