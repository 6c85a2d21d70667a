/*
 * Defines the shared constants and two functions that turn a path into an https link: siteLink
 * builds the host name and leaves the rest to webLink. The constants are initialised in an order
 * across source files that C++ leaves open, so initialisers of globals elsewhere must not read
 * them. For the same reason the K7MainWindow functions called for the layout table must not depend
 * on another file's globals.
 */
#include "k7paint/src/K7PaintConstants.h"

#include <QCoreApplication>

namespace Qvx {

const LogChannel kGpuIssuesCheckChannel = QStringLiteral("GPUIssuesCheck");
const LogChannel kMainChannel = QStringLiteral("Main");
const LogChannel kMeshImportChannel = QStringLiteral("Mesh import");
const LogChannel kProjectManagementChannel = QStringLiteral("Project management");
const LogChannel kProjectTemplateChannel = QStringLiteral("Project Template");
const LogChannel kProjectChannel = QStringLiteral("Project");
const LogChannel kApplicationChannel = QStringLiteral("Application");
const LogChannel kGuiApplicationChannel = QStringLiteral("Application");
const LogChannel kMainWindowChannel = QStringLiteral("K7 Main Window");
const LogChannel kApplicationStatusChannel = QStringLiteral("Application Status");

const QString kGpuIssuesDoNotDisplayKey = QStringLiteral("GPUIssuesCheck/DoNotDisplay");

const QString kOnlineDocumentationUrl = QStringLiteral("/documentation/display/TLDOC/Tavrel+Limnex");
const QString kShortcutsDocumentationUrl = QStringLiteral("/documentation/display/TLDOC/Shortcuts");
const QString kFeedbackUrl;
const QString kLowVirtualMemoryGuideUrl = QStringLiteral("/documentation/display/TLDOC/Low+virtual+memory");
const QString kTdrGuideUrl = QStringLiteral("/documentation/display/TLDOC/GPU+drivers+crash+with+long+computations");
const QUrl kWelcomeDocUrl(QStringLiteral("/documentation/display/TLDOC/Tavrel+Limnex"));
const QUrl kWelcomeForumsUrl(QStringLiteral("/"));
const QUrl kWelcomeTutorialsUrl(QStringLiteral("/"));
const QUrl kWelcomeWebsiteUrl;
const QString kShellExtensionSupportUrl = QStringLiteral("/hc/articles/shell-extension-crash");
const QString kOverlayToolsSupportUrl = QStringLiteral("/hc/articles/software-conflicts");
const QString kShareSamplesUrl = QStringLiteral("/samples");
const QString kShareSessionUrl = QStringLiteral("/user_session/new");

QUrl webLink(const QString& host, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    // With a host set, QUrl needs a path that starts with "/", so callers must pass it that way;
    // an empty one becomes the root.
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path, QUrl::TolerantMode);
    return url;
}

QUrl siteLink(const QString& site, const QString& path)
{
    // Site "docs" and domain D give the host "docs.D". The domain is read on each call, so it must
    // be set on QCoreApplication before.
    return webLink(QStringLiteral("%1.%2").arg(site, QCoreApplication::organizationDomain()), path);
}

// The main window's mode table, read once.
const QMap<UIModes, QPair<QString, QString>> kDefaultUIStates {
    { EDITION_MODE,
        { K7MainWindow::settingsKey(K7MainWindow::EDITION_MODE),
            K7MainWindow::defaultStateFileName(K7MainWindow::EDITION_MODE) } },
    { VISUALISATION_MODE,
        { K7MainWindow::settingsKey(K7MainWindow::VISUALISATION_MODE),
            K7MainWindow::defaultStateFileName(K7MainWindow::VISUALISATION_MODE) } },
};

// For "background: qlineargradient(top bottom, #fff 0%, #000 100%);" capture 1 is "background" and
// capture 2 "top bottom, #fff 0%, #000 100%". At least one stop is needed, with exactly one space
// between colour and percentage. QRegExp keeps the captures of the last match in the object, so
// read them before matching again.
const QRegExp kGradientShorthandPattern(
    QStringLiteral("^[ \t]*(background[a-z- \t]*):[ \t]*qlineargradient\\(((top|bottom|left|right)[ ]+"
                   "(top|bottom|left|right)([ ]*,[ ]*#[0-9a-fA-F]{3,6} [0-9]{1,3}%)+)\\);"),
    Qt::CaseSensitive, QRegExp::RegExp);

} // namespace Qvx
