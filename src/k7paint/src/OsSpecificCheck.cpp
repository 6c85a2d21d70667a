#include "k7paint/src/OsSpecificCheck.h"

#include "platform/src/OpenUrl.h"

#include <QRegularExpression>

namespace Qvx::osspecificcheck {

namespace {

const QString kShellHost = QStringLiteral("explorer.exe");
const QString kShellExtension = QStringLiteral("DBROverlayIconBackuped.dll");

using Answer = Platform::NativeMessageBox::Answer;

} // namespace

Environment systemEnvironment(const QUrl& shellExtensionSupportPage, const QUrl& overlayToolsSupportPage)
{
    Environment environment;
    environment.processes = [] { return Platform::ProcessList::processes(); };
    environment.moduleNames = [](const QString& pid) { return Platform::ProcessList::moduleNames(pid); };
    environment.box = &Platform::NativeMessageBox::abortRetryIgnore;
    environment.openUrl = [](const QUrl& url) { Platform::openUrl(url); };
    environment.shellExtensionSupportPage = shellExtensionSupportPage;
    environment.overlayToolsSupportPage = overlayToolsSupportPage;
    return environment;
}

bool isModuleLoaded(const QString& processName, const QString& moduleName, const Environment& environment)
{
    for (const Platform::ProcessEntry& process : environment.processes()) {
        if (process.name.compare(processName, Qt::CaseInsensitive) != 0)
            continue;
        // Only the first process of that name.
        for (const QString& module : environment.moduleNames(process.pid))
            if (module.compare(moduleName, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    return false;
}

bool isOverlayToolRunning(const Environment& environment)
{
    // Searched, not matched whole, and case-sensitive: "Raptr.exe" is not one.
    static const QRegularExpression tools(QStringLiteral("(raptr.*\\.exe|playstv.exe|plays_service.exe)"));
    for (const Platform::ProcessEntry& process : environment.processes())
        if (tools.match(process.name).hasMatch())
            return true;
    return false;
}

namespace {

// Notes the conflict found and asks the user about it; Abort opens its support page.
Answer askAbout(QList<QByteArray>& messages, const QByteArray& message, const QString& caption, const QString& text,
    const QUrl& page, const Environment& environment)
{
    messages << message;
    const Answer answer = environment.box(caption, text);
    if (answer == Platform::NativeMessageBox::Abort)
        environment.openUrl(page);
    return answer;
}

} // namespace

bool checkConflictingSoftware(QList<QByteArray>& messages, const Environment& environment)
{
    while (isModuleLoaded(kShellHost, kShellExtension, environment)) {
        const Answer answer = askAbout(messages,
            QByteArrayLiteral("DBROverlayIconBackuped.dll detected (Alienware/Dell Backup service)"),
            QStringLiteral("Tavrel by Brisca Tavrel Limnex"),
            QStringLiteral("An installed custom shell extension (Alienware/Dell Backup service) is known to crash "
                           "Tavrel Limnex. We recommend to uninstall this application or remove the shell "
                           "extension manually.\nClick on abort to exit and open corresponding Tavrel by Brisca "
                           "support page.\n"),
            environment.shellExtensionSupportPage, environment);
        if (answer == Platform::NativeMessageBox::Abort)
            return false;
        // The overlay tools are then not looked for.
        if (answer == Platform::NativeMessageBox::Ignore)
            return true;
    }
    while (isOverlayToolRunning(environment)) {
        const Answer answer = askAbout(messages, QByteArrayLiteral("Raptr and/or Plays.tv detected"),
            QStringLiteral("Quarvex Tavrel Limnex"),
            QStringLiteral("Raptr and/or Plays.tv seem to be running and are known to crash Tavrel Limnex. We "
                           "recommend to disable them before running this software.\nClick on abort to exit and "
                           "open corresponding Quarvex support page.\n"),
            environment.overlayToolsSupportPage, environment);
        if (answer == Platform::NativeMessageBox::Abort)
            return false;
        if (answer == Platform::NativeMessageBox::Ignore)
            break;
    }
    return true;
}

} // namespace Qvx::osspecificcheck
