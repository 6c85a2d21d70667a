#pragma once

#include <QDialog>
#include <QList>
#include <QVariant>
#include <memory>

class QAbstractItemModel;
class QModelIndex;

namespace Qvx {

// "Instantiate across Texture Sets": the used texture sets and their stacks as check boxes; "OK" is enabled
// while one is checked. The model (a StacksSelectorModel) stays the caller's and must outlive the dialog.
// A right press on a row toggles it. GUI thread only.
class StacksSelector : public QDialog
{
    Q_OBJECT

public:
    StacksSelector(QAbstractItemModel* model, QWidget* parent);
    ~StacksSelector() override;

    // The uids of the checked stacks, parents before children, rows top to bottom.
    QList<QVariant> selectedStacks() const;
    void setAllCheckStates(Qt::CheckState state);
    void updateInstantiateButton();
    void onItemPressed(const QModelIndex& index);

private:
    struct Form;
    std::unique_ptr<Form> form_;
};

} // namespace Qvx
