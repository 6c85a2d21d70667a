/*
 * Keeps one import dialog at a time: the first request builds a modal dialog around a new widget,
 * and a request made while it is open adds its paths to that same widget. The QPointer turns null
 * when the dialog is deleted with its widget, so the next request builds a new pair.
 */
#include "shelf/src/ImportDialog.h"

#include "k7applicationstate/src/K7GuiApplication.h"
#include "shelf/src/ImportWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>

namespace Qvx {

namespace {

QPointer<ImportWidget>& openWidget()
{
    static QPointer<ImportWidget> widget;
    return widget;
}

} // namespace

void showImportDialog(const QStringList& paths)
{
    QPointer<ImportWidget>& widget = openWidget();
    if (!widget) {
        K7GuiApplication_* gui = K7GuiApplication_::instance();
        auto* dialog = new QDialog(gui ? gui->mainWidget() : nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QCoreApplication::translate("Qvx::Shelf", "Import resources"));
        auto* importWidget = new ImportWidget();
        dialog->resize(importWidget->size());
        auto* layout = new QHBoxLayout();
        layout->addWidget(importWidget);
        // Setting the layout makes the dialog the parent of the widget, which ties their lifetimes
        // together.
        dialog->setLayout(layout);
        // Files dragged onto any part of the dialog, not only its list, become rows.
        dialog->setAcceptDrops(true);
        dialog->installEventFilter(importWidget);
        // accept() closes the dialog, which deletes it and the widget with it.
        QObject::connect(importWidget, &ImportWidget::importFinished, dialog, &QDialog::accept);
        dialog->setModal(true);
        dialog->show();
        widget = importWidget;
    }
    widget->addPaths(paths);
}

ImportWidget* openImportWidget()
{
    // Null while no dialog is open.
    return openWidget().data();
}

QAction* addImportResourcesAction(QObject* parent)
{
    auto* action = new QAction(QCoreApplication::translate("Qvx::Shelf", "Import resources..."), parent);
    action->setObjectName(QStringLiteral("import_resources_action"));
    // The empty list opens the dialog without rows. With the action as context, the connection
    // ends with it.
    QObject::connect(action, &QAction::triggered, action, [] { showImportDialog({}); });
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->addActionToMenu(K7GuiApplication_::FILE_MENU, action, K7GuiApplication_::INSERT);
    return action;
}

} // namespace Qvx
