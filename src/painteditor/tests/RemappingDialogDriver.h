#pragma once

// Finds the parts of a texture-set reassignment dialog by their classes and texts, and drops its entries where a
// user's drag would: through the dialog's source seam, since only a running QDrag gives a drop its source.

#include "k7widgets/src/ElidedLabel.h"
#include "painteditor/src/RemappingDialog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace Qvx::test {

inline QList<QWidget*> widgetsOfClass(QWidget* under, const char* className)
{
    QList<QWidget*> found;
    for (QWidget* widget : under->findChildren<QWidget*>())
        if (qstrcmp(widget->metaObject()->className(), className) == 0)
            found << widget;
    return found;
}

inline QString entryName(QWidget* entry)
{
    return entry->findChild<ElidedLabel*>(QStringLiteral("label"))->text();
}

// The entry of the texture set `setName`, wherever it is.
inline QWidget* textureSetEntry(QWidget* dialog, const QString& setName)
{
    for (QWidget* widget : widgetsOfClass(dialog, "Qvx::DraggableTextureSet"))
        if (entryName(widget) == setName)
            return widget;
    ADD_FAILURE() << "no entry " << setName.toStdString();
    return nullptr;
}

// The slot of the row of the mesh material `meshName`.
inline QWidget* meshMaterialSlot(QWidget* dialog, const QString& meshName)
{
    for (QWidget* row : widgetsOfClass(dialog, "Qvx::AssociationWidget"))
        if (row->findChild<QWidget*>(QStringLiteral("mesh_name"))->findChild<ElidedLabel*>()->text() == meshName)
            return widgetsOfClass(row, "Qvx::TextureSetSlot").value(0);
    ADD_FAILURE() << "no row " << meshName.toStdString();
    return nullptr;
}

// A drag of `dragged` entered onto `target` and, when accepted, dropped there; `entered` gets what the dialog
// shows meanwhile, read by `whileOver`.
template <class WhileOver> bool dropEntry(QWidget* target, QWidget* dragged, WhileOver whileOver)
{
    RemappingDialog::setSourceOfSourcelessDrags(dragged);
    QMimeData mime;
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    whileOver();
    bool dropped = false;
    if (enter.isAccepted()) {
        QDropEvent dropping(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropping);
        dropped = dropping.isAccepted();
    }
    RemappingDialog::setSourceOfSourcelessDrags(nullptr);
    return dropped;
}

inline bool dropEntry(QWidget* target, QWidget* dragged)
{
    return dropEntry(target, dragged, [] {});
}

} // namespace Qvx::test
