/*
 * Builds the two-level tree of texture sets and stacks, and walks its checkable items for the
 * dialog. A caller adds a texture-set row first and passes the returned item as parent of its
 * stacks. Whether a row is checkable is what tells the walk a stack from a mere heading.
 */
#include "views/src/StacksSelectorModel.h"

#include "k7settings/src/SettingsResources.h"

#include <QCoreApplication>
#include <QIcon>

namespace Qvx {

StacksSelectorModel::StacksSelectorModel()
{
    // The warning picture is one of the settings module's images.
    initSettingsResources();
    setColumnCount(2);
}

// The returned item belongs to the model; the caller only borrows it as a parent for addStack().
QStandardItem* StacksSelectorModel::addTextureSet(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setColumnCount(2);
    item->setCheckable(false);
    item->setEditable(false);
    invisibleRootItem()->appendRow(item);
    return item;
}

void StacksSelectorModel::addStack(const StackEntry& entry, QStandardItem* parent)
{
    auto* item = new QStandardItem(entry.text);
    item->setCheckable(true);
    item->setEditable(false);
    item->setData(entry.id, Qt::UserRole + 1);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    QList<QStandardItem*> row { item };
    // Without a mismatch the row has one item, and its second cell has no QStandardItem.
    if (entry.mismatch) {
        auto* warning = new QStandardItem(QIcon(QStringLiteral("style:ImagesGUI/warning.svg")), QString());
        warning->setToolTip(QCoreApplication::translate("QStandardItemModel", "Channels mismatch"));
        warning->setSizeHint(QSize(16, 16));
        warning->setEditable(false);
        row << warning;
    }
    (parent ? parent : invisibleRootItem())->appendRow(row);
}

namespace {

bool walk(QStandardItem* parent, const std::function<bool(QStandardItem*)>& visit)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* item = parent->child(row, 0);
        if (!item)
            continue;
        // Rows that are not checkable are passed over but still descended into, which is how
        // stacks under a texture set are reached.
        if (item->isCheckable() && !visit(item))
            return false;
        if (!walk(item, visit))
            return false;
    }
    return true;
}

} // namespace

bool forEachCheckableItem(
    QStandardItemModel* model, const std::function<bool(QStandardItem*)>& visit, const QModelIndex& start)
{
    // The start item itself is not visited, only what lies below it.
    QStandardItem* parent = start.isValid() ? model->itemFromIndex(start) : model->invisibleRootItem();
    return parent ? walk(parent, visit) : true;
}

} // namespace Qvx
