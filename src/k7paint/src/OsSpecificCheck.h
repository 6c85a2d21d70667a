#pragma once

#include "platform/src/NativeMessageBox.h"
#include "platform/src/ProcessList.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <functional>

// Other makers' software known to crash the application: a backup service's shell extension loaded into the
// file browser, and the game-capture overlay tools. Checked as the very first step of start-up, before the Qt
// application exists; what was found is logged once the log can take it. Main thread.
namespace Qvx::osspecificcheck {

// What the checks look at and whom they ask: the machine's own by default; tests give their own.
struct Environment
{
    std::function<QList<Platform::ProcessEntry>()> processes;
    std::function<QStringList(const QString& pid)> moduleNames;
    std::function<Platform::NativeMessageBox::Answer(const QString& caption, const QString& text)> box;
    std::function<void(const QUrl&)> openUrl;
    // The support pages that Abort opens.
    QUrl shellExtensionSupportPage;
    QUrl overlayToolsSupportPage;
};

// The running processes, their mapped files, the native box and xdg-open; the two support pages given.
Environment systemEnvironment(const QUrl& shellExtensionSupportPage, const QUrl& overlayToolsSupportPage);

// Both checks with their boxes: true when start-up goes on, false when the user chose to quit (the support
// page is then open). One message is appended for each box shown.
bool checkConflictingSoftware(QList<QByteArray>& messages, const Environment& environment);
// Whether the first process named `processName` (whatever the case) has a module named `moduleName`.
bool isModuleLoaded(const QString& processName, const QString& moduleName, const Environment& environment);
// Whether a process's name contains an overlay tool's ("raptr....exe", "playstv.exe", "plays_service.exe").
bool isOverlayToolRunning(const Environment& environment);

} // namespace Qvx::osspecificcheck
