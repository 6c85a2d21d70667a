/*
 * Keeps the child list of a tree row and announces changes of it to the model. Slots start as null
 * and child() fills them through the virtual createChild(). An item owns its children by the list
 * rather than by QObject parentage. It also caches its row number, so a structural change must
 * renumber the items it shifts before the end call lets views ask for indexes again.
 */
#include "dataviews/src/Item.h"

#include "dataviews/src/ExplorerModel.h"

#include <QtAlgorithms>
#include <algorithm>

namespace Qvx {

Item::Item(Item* parent, ExplorerModel* model)
    : QObject(nullptr)
    , parent_(parent)
    , model_(model)
{
}

Item::~Item()
{
    qDeleteAll(children_);
}

QString Item::name() const
{
    return QStringLiteral("Undefined name");
}

QVariant Item::value() const
{
    return QString();
}

bool Item::setValue(const QVariant&)
{
    return false;
}

QString Item::toolTip() const
{
    return QString();
}

bool Item::isEditable() const
{
    return children_.isEmpty() && name() != QLatin1String("uid");
}

Item* Item::createChild(int)
{
    return nullptr;
}

Item* Item::child(int row)
{
    if (row < 0 || row >= children_.size())
        return nullptr;
    Item*& slot = children_[row];
    if (!slot) {
        slot = createChild(row);
        // The row is set after construction, so a child's constructor still sees row() as -1.
        if (slot)
            slot->row_ = row;
    }
    return slot;
}

bool Item::hasCreatedChild() const
{
    return std::any_of(children_.begin(), children_.end(), [](Item* child) { return child != nullptr; });
}

QModelIndex Item::index() const
{
    if (!parent_)
        return QModelIndex();
    return model_->createIndex(row_, 0, const_cast<Item*>(this));
}

void Item::insertChildren(int first, int count)
{
    if (count <= 0)
        return;
    emit model_->layoutAboutToBeChanged();
    // With first 2 and count 3, rows 2 to 4 are announced and the former row 2 becomes row 5.
    model_->beginInsertRows(index(), first, first + count - 1);
    for (int i = 0; i < count; ++i)
        children_.insert(first, nullptr);
    renumber(first + count, children_.size());
    model_->endInsertRows();
    emit model_->layoutChanged();
}

void Item::removeChildren(int first, int count)
{
    if (count <= 0)
        return;
    model_->beginRemoveRows(index(), first, first + count - 1);
    // Each takeAt() shifts the next row into the same position; deleting a null placeholder does
    // nothing.
    for (int i = 0; i < count; ++i)
        delete children_.takeAt(first);
    renumber(first, children_.size());
    model_->endRemoveRows();
}

void Item::moveChild(int from, int to)
{
    if (from == to)
        return;
    // Qt names the destination by the row the moved one goes before, counted before the move.
    model_->beginMoveRows(index(), from, from, index(), from < to ? to + 1 : to);
    // For a move from 1 to 3 Qt was told destination 4, while QList::move() takes the final
    // position 3; rows 1 to 3 are then renumbered.
    children_.move(from, to);
    renumber(std::min(from, to), std::max(from, to) + 1);
    model_->endMoveRows();
}

void Item::notifyRowChanged()
{
    const QModelIndex first = index();
    emit model_->dataChanged(first, first.sibling(first.row(), 1), {});
}

void Item::addPlaceholders(int count)
{
    children_.reserve(children_.size() + count);
    for (int i = 0; i < count; ++i)
        children_.append(nullptr);
}

void Item::renumber(int from, int to)
{
    // The range is half-open; a placeholder gets its row later, in child().
    for (int row = from; row < to; ++row) {
        if (Item* child = children_[row])
            child->row_ = row;
    }
}

} // namespace Qvx
