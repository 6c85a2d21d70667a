#pragma once

#include <QObject>

class QMenu;

namespace Qvx {

// The "Debug" menu of a run with --debug, just left of Help: a simulated crash, an escaping exception, the
// window layouts saved as default-layout files, and the open document dumped as XML beside the project
// file. Made once by start-up after the main window; no parent. GUI thread only.
class DebugMenu : public QObject
{
    Q_OBJECT

public:
    DebugMenu();
    ~DebugMenu() override;

    QMenu* menu() const;
    // The message of the error "Unrecoverable error" throws.
    static const char* unrecoverableErrorMessage();

public slots:
    // Ends the process at once: no tear-down, no saving; a crash reporter, once there is one, records it.
    void onCrash();
    void onSaveMainWindowUIState();
    // "<project file>.dump.xml" of the current document; nothing without a project or a document.
    void onDumpProject();

private:
    QMenu* menu_ = nullptr; // lives for the rest of the run, in the menu bar
};

} // namespace Qvx
