/*
 * Runs a modal dialog in which the user ticks rows of a tree and confirms. The check states live
 * in the model's items and nowhere else: the buttons and the right-click handler write them there,
 * the model's dataChanged signal brings the OK button up to date, and the selection is read back
 * from the same items. The tree view must therefore have its model before any of these methods is
 * useful. Walking the rows is left to forEachCheckableItem, which needs a QStandardItemModel; with
 * another model the dialog still opens, but nothing counts as checked.
 */
#include "views/src/StacksSelector.h"

#include "views/src/StacksSelectorModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// Makes a new item at each call, because the layout that receives it takes ownership and deletes
// it.
QSpacerItem* spacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// The designer form of the dialog.
struct StacksSelector::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* labelHelp = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* labelSelect = nullptr;
    QPushButton* btnAll = nullptr;
    QPushButton* btnNone = nullptr;
    QTreeView* treeView = nullptr;
    QHBoxLayout* buttonLayout = nullptr;
    QPushButton* btnInstantiate = nullptr;
    QPushButton* btnCancel = nullptr;

    // Creates the widgets as children of the dialog, which deletes them; the struct only keeps
    // plain pointers to them. Must run once, before any other use of the fields.
    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("StacksSelector"));
        dialog->resize(300, 350);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHorizontalStretch(0);
        policy.setVerticalStretch(0);
        dialog->setSizePolicy(policy);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        labelHelp = new QLabel(dialog);
        labelHelp->setObjectName(QStringLiteral("labelHelp"));
        labelHelp->setWordWrap(true);
        labelHelp->setMargin(9);
        verticalLayout->addWidget(labelHelp);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        const QMargins defaults = horizontalLayout->contentsMargins();
        // The outer layout has no margins, so that the tree reaches the dialog's edges; each other
        // row insets itself by 9 pixels instead. Here only left and right are replaced, and the
        // style's top and bottom values are kept.
        horizontalLayout->setContentsMargins(9, defaults.top(), 9, defaults.bottom());
        horizontalLayout->addItem(spacer());
        labelSelect = new QLabel(dialog);
        labelSelect->setObjectName(QStringLiteral("labelSelect"));
        horizontalLayout->addWidget(labelSelect);
        btnAll = new QPushButton(dialog);
        btnAll->setObjectName(QStringLiteral("btnAll"));
        horizontalLayout->addWidget(btnAll);
        btnNone = new QPushButton(dialog);
        btnNone->setObjectName(QStringLiteral("btnNone"));
        horizontalLayout->addWidget(btnNone);
        verticalLayout->addLayout(horizontalLayout);

        treeView = new QTreeView(dialog);
        treeView->setObjectName(QStringLiteral("treeView"));
        treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        treeView->setProperty("showDropIndicator", QVariant(false));
        // Rows cannot be selected, so the check boxes are the only choice the user sees.
        treeView->setSelectionMode(QAbstractItemView::NoSelection);
        treeView->setRootIsDecorated(false);
        // The user cannot collapse a row, so the expandAll() of the constructor holds and no
        // checked stack can be folded out of sight.
        treeView->setItemsExpandable(false);
        treeView->setWordWrap(true);
        treeView->setHeaderHidden(true);
        verticalLayout->addWidget(treeView);

        buttonLayout = new QHBoxLayout();
        buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
        buttonLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
        buttonLayout->setContentsMargins(9, 0, 9, 9);
        buttonLayout->addItem(spacer());
        const QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed);
        btnInstantiate = new QPushButton(dialog);
        btnInstantiate->setObjectName(QStringLiteral("btnInstantiate"));
        btnInstantiate->setSizePolicy(fixed);
        // Enter triggers this button, as long as it is enabled.
        btnInstantiate->setDefault(true);
        buttonLayout->addWidget(btnInstantiate);
        btnCancel = new QPushButton(dialog);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setSizePolicy(fixed);
        buttonLayout->addWidget(btnCancel);
        buttonLayout->addItem(spacer());
        verticalLayout->addLayout(buttonLayout);

        // Focus goes from the two closing buttons to All, None and then the tree, unlike the order
        // on screen. The calls form a chain, each starting from the widget the previous one
        // placed.
        QWidget::setTabOrder(btnInstantiate, btnCancel);
        QWidget::setTabOrder(btnCancel, btnAll);
        QWidget::setTabOrder(btnAll, btnNone);
        QWidget::setTabOrder(btnNone, treeView);

        dialog->setWindowTitle(QCoreApplication::translate("StacksSelector", "Instantiate across Texture Sets"));
        labelHelp->setText(QCoreApplication::translate(
            "StacksSelector", "Select Texture Sets in which you want to instantiate the selected layer(s)."));
        labelSelect->setText(QCoreApplication::translate("StacksSelector", "Select"));
        btnAll->setText(QCoreApplication::translate("StacksSelector", "All"));
        btnNone->setText(QCoreApplication::translate("StacksSelector", "None"));
        btnInstantiate->setText(QCoreApplication::translate("StacksSelector", "OK"));
        btnCancel->setText(QCoreApplication::translate("StacksSelector", "Cancel"));
    }
};

// The model must not be null, as it is used directly here. It is handed to the view, which does
// not take ownership of it.
StacksSelector::StacksSelector(QAbstractItemModel* model, QWidget* parent)
    : QDialog(parent)
    , form_(std::make_unique<Form>())
{
    form_->setupUi(this);
    setModal(true);
    connect(form_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(form_->btnInstantiate, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->btnNone, &QPushButton::clicked, this, [this] { setAllCheckStates(Qt::Unchecked); });
    connect(form_->btnAll, &QPushButton::clicked, this, [this] { setAllCheckStates(Qt::Checked); });
    connect(form_->treeView, &QTreeView::pressed, this, &StacksSelector::onItemPressed);
    // This one connection covers the check boxes, All, None and right clicks, since each of them
    // changes an item's check state and the model reports it. With All, the button is worked out
    // again for each item that changes.
    connect(model, &QAbstractItemModel::dataChanged, this, &StacksSelector::updateInstantiateButton);
    form_->treeView->setModel(model);
    form_->treeView->expandAll();
    QHeaderView* header = form_->treeView->header();
    header->setStretchLastSection(false);
    // Sections exist only once the view has its model, so the header is set up after setModel().
    // Column 0 takes the free width; the last section must not stretch, or the narrow icon column
    // would take it. Column 1 is touched only if present, because Qt does not accept a resize mode
    // for a missing section.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    if (model->columnCount() > 1)
        header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Rows may come already checked, and no dataChanged signal has announced them to this dialog,
    // so the first state is computed here.
    updateInstantiateButton();
}

StacksSelector::~StacksSelector() = default;

namespace {

// Null when the view has no model or one of another type; callers then skip their work, giving an
// empty selection and a disabled OK button.
QStandardItemModel* standardModel(const QTreeView* view)
{
    return qobject_cast<QStandardItemModel*>(view->model());
}

} // namespace

QList<QVariant> StacksSelector::selectedStacks() const
{
    QList<QVariant> out;
    if (QStandardItemModel* model = standardModel(form_->treeView))
        forEachCheckableItem(model, [&](QStandardItem* item) {
            // With a plain texture-set row above two stacks, uid 5 checked and uid 6 unchecked,
            // the result is [5]: the walk does not pass on the set's own row, as it is not
            // checkable. Role UserRole + 1 must match the one addStack() writes.
            if (item->checkState() == Qt::Checked)
                out << item->data(Qt::UserRole + 1);
            return true;
        });
    return out;
}

void StacksSelector::setAllCheckStates(Qt::CheckState state)
{
    if (QStandardItemModel* model = standardModel(form_->treeView))
        forEachCheckableItem(model, [state](QStandardItem* item) {
            item->setCheckState(state);
            return true;
        });
}

void StacksSelector::updateInstantiateButton()
{
    bool any = false;
    if (QStandardItemModel* model = standardModel(form_->treeView))
        forEachCheckableItem(model, [&any](QStandardItem* item) {
            // Overwriting is enough, because the walk stops at the first checked item. For
            // unchecked, checked, unchecked it ends at the second with true; with no checkable
            // item it stays false.
            any = item->checkState() == Qt::Checked;
            return !any;
        });
    form_->btnInstantiate->setEnabled(any);
}

void StacksSelector::onItemPressed(const QModelIndex& index)
{
    QStandardItemModel* model = standardModel(form_->treeView);
    if (!model || !index.isValid())
        return;
    // The press may land on the warning icon in column 1, while the check box belongs to column 0
    // of the same row. A press at row 2, column 1 thus toggles the item at row 2, column 0.
    QStandardItem* item = model->itemFromIndex(index.sibling(index.row(), 0));
    // A left click is the check box's own; the right button toggles the whole row.
    if (!item || !item->isCheckable() || !(QGuiApplication::mouseButtons() & Qt::RightButton))
        return;
    // A partially checked item would become unchecked, as only Unchecked leads to Checked.
    item->setCheckState(item->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

} // namespace Qvx
