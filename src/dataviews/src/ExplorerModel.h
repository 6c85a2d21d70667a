#pragma once

#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"

#include <QAbstractItemModel>
#include <memory>

namespace Qvx {

class Item;
class ObjectItem;

// The two-column model ("Name", "Value") of the tree editor over one Object, built from lazily made items
// (Item and its kinds). Only the display and tool-tip roles carry data; a value edit becomes one of the two
// request signals, which the view relays. GUI thread only.
class ExplorerModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ExplorerModel(const Object& object);
    ~ExplorerModel() override;

    ObjectItem* root() const;
    // The root for an invalid index.
    Item* itemAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void emit_set_object_primitive_requested(Object object, QString field, Primitive value);
    void emit_set_struct_primitive_requested(Struct struc, QString field, Primitive value);

private:
    // The items announce their own row changes.
    friend class Item;

    std::unique_ptr<ObjectItem> root_;
};

} // namespace Qvx
