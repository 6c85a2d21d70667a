#pragma once

// The one modal "Import resources" dialog around the import widget, opened by drops of files on the shelf's
// views, the shelf's import button and the File menu's "Import resources...". GUI thread only.

#include <QStringList>

class QAction;
class QObject;

namespace Qvx {

class ImportWidget;

// Opens the dialog, or reuses the one already open, and adds the paths to its rows. The dialog goes, with its
// widget, when the import ends or is cancelled or when the user closes it; the next call builds a new one.
void showImportDialog(const QStringList& paths);
// The widget of the open dialog; null when none is open.
ImportWidget* openImportWidget();
// "Import resources..." in the File menu, before the menu's closing entries, opening the dialog empty. Owned by
// `parent`; nothing is put into a menu when the application has no window.
QAction* addImportResourcesAction(QObject* parent);

} // namespace Qvx
