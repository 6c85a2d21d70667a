#pragma once

#include <QPoint>
#include <QString>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace Qvx {

class AbstractResource;
class ResourcesFilter;

// Where the layer operations wait for the user: a resource picker, a pop-up menu, a file dialog, a dialog. The
// operations go through the installed runner, so that tests can script the answers without a nested event loop; the
// default runner shows the real widgets. GUI thread only.
class ModalRunner
{
public:
    virtual ~ModalRunner();

    // The resource picked in a picker of `filter` popped up at `globalPos`; null when none was picked.
    virtual AbstractResource* pickResource(ResourcesFilter& filter, const QPoint& globalPos);
    // The action chosen in `menu` shown at `globalPos`; null when the menu was closed without a choice. The
    // chosen action has been triggered when this returns.
    virtual QAction* execMenu(QMenu& menu, const QPoint& globalPos);
    // A file name to save to; empty when the dialog was cancelled.
    virtual QString saveFileName(
        QWidget* parent, const QString& caption, const QString& startFolder, const QString& filters);
    // The dialog run modally; its result code (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog& dialog);

    // The installed runner, the default one when none is.
    static ModalRunner& instance();
    // Null brings back the default runner.
    static void install(std::unique_ptr<ModalRunner> runner);
};

} // namespace Qvx
