/*
 * Answers drags, drops and context menus of a resource view. A drag's importable files are worked
 * out once on entry and kept for the drop, which hands them to the import dialog. The context menu
 * is built anew for each request and runs modally.
 */
#include "shelf/src/ShelfResourcesviewDelegate.h"

#include "k7widgets/src/KeyboardShortcutsBlocker.h"
#include "resourcesview/src/ResourceListView.h"
#include "shelf/src/ImportDialog.h"
#include "shelf/src/ImportWidget.h"
#include "shelf/src/ResourceActions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <utility>

namespace Qvx {

ShelfResourcesviewDelegate::ShelfResourcesviewDelegate(QUndoStack* undoStack)
    : undoStack_(undoStack)
{
}

void ShelfResourcesviewDelegate::dragEnter(ResourcesView*, QDragEnterEvent* event)
{
    // Cleared before the checks, so that a refused drag leaves no files of an earlier one for the
    // next drop.
    acceptedPaths_.clear();
    if (!event->mimeData() || !event->mimeData()->hasUrls())
        return;
    acceptedPaths_ = ImportWidget::importablePaths(event);
    if (!acceptedPaths_.isEmpty())
        event->accept();
}

void ShelfResourcesviewDelegate::drop(ResourcesView*, QDropEvent* event)
{
    // Taking the list also empties it: a second drop without a new drag reads its own files.
    QStringList paths = std::exchange(acceptedPaths_, {});
    if (paths.isEmpty()) {
        if (!event->mimeData() || !event->mimeData()->hasUrls())
            return;
        paths = ImportWidget::importablePaths(event);
    }
    event->accept();
    showImportDialog(paths);
}

void ShelfResourcesviewDelegate::contextMenu(ResourcesView* view, const QPoint& pos, AbstractResource* resource)
{
    // The actions outlive the menu, which only refers to them.
    const ResourceActions::ActionList actions = ResourceActions::actionsFor(resource, undoStack_);
    if (actions.empty())
        return;
    QMenu menu;
    menu.setObjectName(QStringLiteral("shelf_resource_menu"));
    for (const std::unique_ptr<QAction>& action : actions)
        menu.addAction(action.get());
    QWidget* origin = view->resourcesList() ? view->resourcesList()->viewport() : static_cast<QWidget*>(view);
    const QPoint global = origin->mapToGlobal(pos);
    // Declared before exec(), so shortcuts stay blocked until the menu has closed.
    const ShortcutsBlockedScope blocked;
    menu.exec(global);
}

} // namespace Qvx
