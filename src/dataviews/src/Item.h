#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Qvx {

class ExplorerModel;

// One row of the tree editor's model. Child rows are made lazily: a slot holds null (a placeholder) until the
// view first asks for that child, and the list length is always the row count shown. Every change of the
// children goes through insertChildren, removeChildren and moveChild, which announce it to the views. A plain
// Item is a blank row ("Undefined name"). Each item knows its own row, so finding a row's parent costs nothing
// in long arrays. GUI thread only.
class Item : public QObject
{
    Q_OBJECT

public:
    Item(Item* parent, ExplorerModel* model);
    ~Item() override;

    virtual QString name() const;
    virtual QVariant value() const;
    virtual bool setValue(const QVariant& value);
    virtual QString toolTip() const;
    // Leaves only, and never a member named "uid".
    virtual bool isEditable() const;
    virtual Item* createChild(int row);

    Item* parentItem() const { return parent_; }
    ExplorerModel* model() const { return model_; }
    int childCount() const { return children_.size(); }
    // Creates the child first when its slot is a placeholder.
    Item* child(int row);
    // Null for a placeholder.
    Item* createdChild(int row) const { return children_.value(row); }
    bool hasCreatedChild() const;
    // Invalid for the root.
    QModelIndex index() const;
    // Position in the parent's children; -1 for the root.
    int row() const { return row_; }

    void insertChildren(int first, int count);
    void removeChildren(int first, int count);
    void moveChild(int from, int to);
    // Columns 0 and 1 of this row repaint.
    void notifyRowChanged();

protected:
    // The first placeholders, before the model shows the item.
    void addPlaceholders(int count);

private:
    void renumber(int from, int to);

    Item* parent_;
    ExplorerModel* model_;
    QList<Item*> children_;
    int row_ = -1;
};

} // namespace Qvx
