/*
 * Fills the Help menu with actions whose slots run a dialog, open documentation or a site link, or
 * copy the log to a file the user picks. createAction makes and connects an action, addToHelp
 * hands it to the GUI application, and the three submenus are built from the same pieces. The
 * optional dialogs come in as functions, which the constructor stores first and then tests to
 * decide which entries are enabled. Their slots test them again, because public slots can be
 * called without the menu.
 */
#include "k7paint/src/HelpMenu.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/ProductName.h"
#include "k7paint/src/AboutDialog.h"
#include "k7paint/src/K7PaintConstants.h"
#include "k7paint/src/WelcomeScreen.h"
#include "log/src/LogManager.h"
#include "platform/src/BuildInfo.h"
#include "platform/src/OpenUrl.h"
#include "utils/src/FilePaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace Qvx {

namespace {

const LogChannel kChannel = QStringLiteral("Help menu");

// Null without a GUI application; the dialogs then open without a parent.
QWidget* mainWidget()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    return gui ? gui->mainWidget() : nullptr;
}

// The string-based connect lets a receiver known only as a QObject, such as the update checker,
// name its slot. The name is checked at run time, not by the compiler, so a misspelt slot leaves
// an entry that does nothing. The receiver owns the action, and deleting the receiver removes the
// entry.
QAction* createAction(const QString& text, QObject* receiver, const char* slot)
{
    auto* action = new QAction(text, receiver);
    QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    return action;
}

void addToHelp(QAction* action, int mode)
{
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->addActionToMenu(K7GuiApplication_::HELP_MENU, action, mode);
}

// The installed documentation in the resources folder, else the one the build generated.
void openLocalDocumentation(const QString& name, const QString& builtFolder)
{
    QString folder = resourcesFilePath(name);
    if (!QFileInfo(folder).isDir())
        folder = builtFolder;
    Platform::openUrl(QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("index.html"))));
}

} // namespace

HelpMenu::HelpMenu(QObject* updateChecker, WelcomeScreenPlugin* welcomeScreen, HelpMenuDialogs dialogs)
    : dialogs_(std::move(dialogs))
{
    using G = K7GuiApplication_;
    addToHelp(createAction(tr("About"), this, SLOT(showAboutDialog())), G::INSERT);
    if (updateChecker)
        addToHelp(createAction(tr("Check for Update..."), updateChecker, SLOT(checkForUpdate())), G::INSERT);
    if (welcomeScreen)
        addToHelp(createAction(tr("Welcome Screen"), welcomeScreen, SLOT(displayWelcomeScreen())), G::INSERT);

    // Never deleted before the process ends: the main window's menu holds their actions.
    auto* support = new QMenu(tr("Support"));
    QAction* report = createAction(tr("Report Bug"), this, SLOT(reportBug()));
    // An empty std::function converts to false, which greys the entry out.
    report->setEnabled(bool(dialogs_.reportBug));
    support->addAction(report);
    support->addAction(createAction(tr("Export Log"), this, SLOT(exportLog())));
    support->addAction(createAction(tr("Give Us Feedback"), this, SLOT(feedback())));
    addToHelp(support->menuAction(), G::APPEND);

    auto* documentation = new QMenu(tr("Documentation"));
    documentation->addAction(createAction(tr("Online Reference"), this, SLOT(openOnlineDocumentation())));
    documentation->addAction(createAction(tr("Online Shortcuts List"), this, SLOT(openOnlineShortcutsList())));
    documentation->addAction(createAction(tr("Shader API"), this, SLOT(openCustomShaderDoc())));
    documentation->addAction(createAction(tr("Scripting API"), this, SLOT(openScriptDoc())));
    addToHelp(documentation->menuAction(), G::APPEND);

    auto* partners = new QMenu(tr("Partners"));
    QAction* iray = createAction(tr("About Iray..."), this, SLOT(showIrayAboutDialog()));
    QAction* yebis = createAction(tr("About Yebis..."), this, SLOT(showYebisAboutDialog()));
    iray->setEnabled(bool(dialogs_.irayAbout));
    yebis->setEnabled(bool(dialogs_.yebisAbout));
    for (QAction* action : { iray, yebis }) {
        // Without NoRole, Qt on macOS may take an entry whose text starts with "About" for the
        // application's own About item and move it to the application menu.
        action->setMenuRole(QAction::NoRole);
        partners->addAction(action);
    }
    addToHelp(partners->menuAction(), G::APPEND);
}

HelpMenu::~HelpMenu() = default;

QString HelpMenu::defaultLogFileName()
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the product name
    // would not be replaced by the version. Product "P" and version "1.0" give "Log_P_1.0.txt".
    QString name = QStringLiteral("Log_%1_%2.txt").arg(productDisplayName(), Platform::BuildInfo::fullVersion());
    return sanitizeFileName(name, 0, QStringLiteral("_"));
}

void HelpMenu::showAboutDialog()
{
    // exec() blocks until the dialog is closed, so it can live on the stack.
    AboutDialog dialog(mainWidget());
    dialog.exec();
}

void HelpMenu::showIrayAboutDialog()
{
    if (dialogs_.irayAbout)
        dialogs_.irayAbout(mainWidget());
}

void HelpMenu::showYebisAboutDialog()
{
    if (dialogs_.yebisAbout)
        dialogs_.yebisAbout(mainWidget());
}

void HelpMenu::reportBug()
{
    // The usage statistics count the reports sent once they exist.
    if (dialogs_.reportBug)
        dialogs_.reportBug(mainWidget());
}

void HelpMenu::exportLog()
{
    const QString target
        = QFileDialog::getSaveFileName(mainWidget(), tr("Export log"), defaultLogFileName(), tr("Log files (*.txt)"));
    // A cancelled dialog returns an empty name; the log is left alone.
    if (target.isEmpty())
        return;
    if (K7CoreApplication_* core = K7CoreApplication_::existingInstance())
        exportLogFile(core->logFilePath(), target);
}

void HelpMenu::feedback()
{
    Platform::openUrl(siteLink(QStringLiteral("feedback"), kFeedbackUrl));
}

void HelpMenu::openOnlineDocumentation()
{
    Platform::openUrl(siteLink(QStringLiteral("docs"), kOnlineDocumentationUrl));
}

void HelpMenu::openOnlineShortcutsList()
{
    Platform::openUrl(siteLink(QStringLiteral("docs"), kShortcutsDocumentationUrl));
}

void HelpMenu::openCustomShaderDoc()
{
    openLocalDocumentation(QStringLiteral("shader-doc"), QStringLiteral(LIMNEX_SHADER_DOC_FOLDER));
}

void HelpMenu::openScriptDoc()
{
    openLocalDocumentation(QStringLiteral("javascript-doc"), QStringLiteral(LIMNEX_SCRIPT_DOC_FOLDER));
}

// Each failure logs one warning and returns false. When source and target are the same file, the
// removal is skipped so that the log survives, and the copy then fails because its target exists.
bool exportLogFile(const QString& source, const QString& target)
{
    // The user confirmed replacing an existing file; a copy never replaces one.
    if (QFileInfo::exists(target) && QFileInfo(source) != QFileInfo(target) && !QFile::remove(target)) {
        logWarning(kChannel, HelpMenu::tr("The log could not be exported: '%1' cannot be replaced.").arg(target));
        return false;
    }
    if (!QFile::copy(source, target)) {
        logWarning(kChannel, HelpMenu::tr("The log could not be exported to '%1'.").arg(target));
        return false;
    }
    return true;
}

} // namespace Qvx
