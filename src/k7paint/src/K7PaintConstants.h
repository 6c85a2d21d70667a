#pragma once

#include "k7paint/src/UIModes.h"
#include "log/src/LogManager.h"

#include <QMap>
#include <QPair>
#include <QRegExp>
#include <QString>
#include <QUrl>

// What the application shell, the project modules and the main window read: their log channels, one
// settings key, the paths of the web links (their hosts are deployment settings), the default window
// layouts and the pattern of the style sheet's gradient shorthand.
namespace Qvx {

// Each module logs under its own channel only.
extern const LogChannel kGpuIssuesCheckChannel; // "GPUIssuesCheck"
extern const LogChannel kMainChannel; // "Main": the application object and main
extern const LogChannel kMeshImportChannel; // "Mesh import"
extern const LogChannel kProjectManagementChannel; // "Project management"
extern const LogChannel kProjectTemplateChannel; // "Project Template"
extern const LogChannel kProjectChannel; // "Project"
extern const LogChannel kApplicationChannel; // "Application": the core application's state machine
extern const LogChannel kGuiApplicationChannel; // "Application": docks and tool bars of the GUI application
extern const LogChannel kMainWindowChannel; // "K7 Main Window"
extern const LogChannel kApplicationStatusChannel; // "Application Status"

// Set when the user chose not to see the configuration-issues dialog again.
extern const QString kGpuIssuesDoNotDisplayKey; // "GPUIssuesCheck/DoNotDisplay"

// Paths of the web links, below the host of their site (https).
extern const QString kOnlineDocumentationUrl;
extern const QString kShortcutsDocumentationUrl;
extern const QString kFeedbackUrl; // the feedback site's root
extern const QString kLowVirtualMemoryGuideUrl; // what to do about a small paging file
extern const QString kTdrGuideUrl; // raising the GPU hang-recovery delay, step by step
extern const QUrl kWelcomeDocUrl;
extern const QUrl kWelcomeForumsUrl;
extern const QUrl kWelcomeTutorialsUrl;
extern const QUrl kWelcomeWebsiteUrl; // the web site's root
extern const QString kShellExtensionSupportUrl; // on the support site: the backup service's shell extension
extern const QString kOverlayToolsSupportUrl; // on the support site: the game-capture overlay tools
extern const QString kShareSamplesUrl; // the sample projects on the asset-sharing site
extern const QString kShareSessionUrl; // the sharing site's sign-in, the account's token to append
// The link at `path` on `host` (a host name from the deployment settings), always https.
QUrl webLink(const QString& host, const QString& path);
// The link at `path` on one of the maker's sites: "docs", "www", "share"... below the organisation domain.
QUrl siteLink(const QString& site, const QString& path);

// For each mode: the settings key of its saved dock state and the built-in resource of its default layout.
extern const QMap<UIModes, QPair<QString, QString>> kDefaultUIStates;

// A style-sheet line "background...: qlineargradient(<side> <side>, #rgb p%, ...);": capture 1 is the
// property, capture 2 the direction and the colour stops. Lines are matched exactly.
extern const QRegExp kGradientShorthandPattern;

} // namespace Qvx
