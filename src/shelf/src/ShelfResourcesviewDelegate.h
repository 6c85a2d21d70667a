#pragma once

// What every resource view of the shelf does with drags, drops and context menus: drags carrying importable
// files are accepted and their drop opens the import dialog with them; a resource's context menu shows its
// resource actions, run on the shelf's undo stack, with the application's shortcuts blocked meanwhile.
// GUI thread only.

#include "resourcesview/src/ResourcesView.h"

#include <QStringList>

class QUndoStack;

namespace Qvx {

class ShelfResourcesviewDelegate : public ResourcesViewDelegate
{
public:
    // `undoStack` is the shelf's and outlives the view that owns this delegate.
    explicit ShelfResourcesviewDelegate(QUndoStack* undoStack);

    void dragEnter(ResourcesView* view, QDragEnterEvent* event) override;
    void drop(ResourcesView* view, QDropEvent* event) override;
    void contextMenu(ResourcesView* view, const QPoint& pos, AbstractResource* resource) override;

private:
    QUndoStack* undoStack_;
    // The importable files of the drag last accepted: reading the data of another process's drag again at the
    // drop can block for seconds.
    QStringList acceptedPaths_;
};

} // namespace Qvx
