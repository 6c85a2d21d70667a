#pragma once

#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/MemberClass.h"

#include <string>

class QTreeView;

namespace Qvx {

class DefaultDataViewDelegate;
class ExplorerModel;

// The generic tree editor of any Object that has no panel of its own: two columns, "Name" and "Value", one row
// per member, sub-objects, structs and arrays expandable. Values edit in place; the edits, and adding or
// removing array elements, leave as the base's requests. The rows watch the data themselves (watch mode 2), so
// the tree is built anew, collapsed, only when the view gets another Object or reloadData is called; loading
// an invalid Object keeps the last tree, disabled. GUI thread only.
class DefaultDataView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit DefaultDataView(QWidget* parent = nullptr);
    ~DefaultDataView() override;

    QTreeView* tree() const;
    // Edits and paints the values; its array menus become the add and remove requests below.
    DefaultDataViewDelegate* delegate() const;
    // Null until the first valid load.
    ExplorerModel* model() const;

public slots:
    // Fits the "Name" column to its contents once (logical index 0 only), leaving it resizable.
    virtual void adjustHeaderColumn(int logicalIndex);
    // Appends a new element of `objTypeName` (an object class for 2, a struct class for 4) to the array of the
    // tree's current row; layers come with their sub-objects and defaults.
    void emit_add_object_or_struct_requested(Qvx::MemberClass memberClass, std::string objTypeName);
    // Removes the element of the tree's current row from its array.
    void emit_remove_object_or_struct_requested();

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void watchData(const Object& object) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
