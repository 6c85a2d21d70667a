/*
 * Carries out the project commands of the File menu: new, open, close, save, save as template,
 * clean and the recent files. The core application object holds the project and its state, and the
 * commands test that state (closed, loaded or locked) before they act. Opening another project
 * first goes through closeProject, which may ask and save, and continues only if the core is then
 * closed. Saves of the project meet in save(), which locks it while writing. Recent files and last
 * used folders are kept in QSettings. Command line values must be set before the start-up call of
 * newDefaultProject, which reads them.
 */
#include "k7paint/src/ProjectManagement.h"

#include "archive/src/AbstractArchive.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7paint/src/NewProjectDialog.h"
#include "k7paint/src/ProjectTemplates.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7widgets/src/MessageBox.h"
#include "log/src/LogManager.h"
#include "utils/src/FilePaths.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("Project management");
const QString kTemplateChannel = QStringLiteral("Project Template");
const QString kProjectExtension = QStringLiteral("tlp");
const QString kTemplateExtension = QStringLiteral("tlt");
// Differs from the older key below by a single letter; recentFiles() decides between the two.
const QString kRecentFilesKey = QStringLiteral("project_management/recent_files_list");
// Written by earlier versions; only ever read.
const QString kLegacyRecentFilesKey = QStringLiteral("project_management/recent_file_list");
const QString kLoadFolderKey = QStringLiteral("project_management/project_file_location/load");
const QString kSaveFolderKey = QStringLiteral("project_management/project_file_location/save");
const QString kSamplesPageKey = QStringLiteral("project_management/samples_page");
const QString kDefaultSampleKey = QStringLiteral("project_management/default_sample");
// Limits the stored list and also sets the number of menu actions, so each stored file has an
// action to show it.
constexpr int kRecentFilesCount = 15;
// The built-in project's mesh and its baked maps, in the order the mesh import takes them.
const QString kDefaultMesh = QStringLiteral("qt:///k7paint/samples/default_mesh");
const char* const kDefaultMapEndings[] = { "_ambient_occlusion.png", "_curvature.png", "_position.png",
    "_world_space_normals.png", "_thickness.png", "_id.png", "_normal_base.png" };

// Translations are looked up by context and text together, so the context here must match the one
// closeProject spells out for its plural text.
QString translated(const char* text)
{
    return QCoreApplication::translate("Qvx::ProjectManagement", text);
}

using App = K7CoreApplication_;

App::State projectState()
{
    return App::instance()->state();
}

// Null when there is no GUI application or it has no main widget; the dialogs then open without a
// parent.
QWidget* mainWidget()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    return gui ? gui->mainWidget() : nullptr;
}

QString documentsFolder()
{
    // value(0) gives an empty string when the system reports no documents folder, where indexing
    // the list would be invalid.
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

} // namespace

// A QObject, so that actions can be connected to it and newDefaultProject can be invoked by name.
// As it is declared in a .cpp file, its meta-object code comes from the .moc include at the end.
class ProjectManagement::Impl_ : public QObject
{
    Q_OBJECT

public:
    enum class OpenSource
    {
        Browse,
        Sample,
        Recent,
    };

    explicit Impl_(ProjectManagement* owner)
        : owner_(owner)
    {
    }

    ProjectManagement* owner_;
    // Has no parent widget, so this pointer is its only owner.
    std::unique_ptr<QMenu> recentMenu;
    // Owned by the outer object. The actions are created once and refilled by
    // updateRecentFilesMenu, which shows the first file in the first action and so on.
    QList<QAction*> recentActions;
    // These stay null until the outer constructor fills them. setProjectActionsEnabled uses them
    // unchecked, so it must not run earlier.
    QAction* saveAction = nullptr;
    QAction* saveCompactAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* saveAsCopyAction = nullptr;
    QAction* saveAsOldAction = nullptr;
    QAction* saveAsTemplateAction = nullptr;
    QAction* cleanAction = nullptr;
    QAction* closeAction = nullptr;
    ProjectSettings defaultSettings;
    // Used in place of the default settings when it has a mesh or when the command line's project
    // file exists.
    ProjectSettings commandLineSettings;
    QUrl commandLineProjectUrl;
    bool useDefaultProject = false;

public slots:
    void newProject(const QUrl& mesh_url = QUrl());
    void newDefaultProject();
    void openProject() { openProjectFrom(OpenSource::Browse); }
    void openSampleProject() { openProjectFrom(OpenSource::Sample); }
    void openDefaultSampleProject();
    void getMoreSamples();
    void openRecentProject() { openProjectFrom(OpenSource::Recent); }
    bool closeProject();
    void saveProject() { save(false, false, true, std::nullopt); }
    // Differs from saveProject only in the mode, which save() passes on to the core unchanged.
    void saveCompactProject() { save(false, false, true, 1); }
    void saveAsProject() { save(true, false, true, std::nullopt); }
    void saveAsProjectCopy() { save(true, true, true, std::nullopt); }
    // What saving for an older version would write is not decided: the debug command does nothing.
    void saveAsOldProject() { }
    void saveAsTemplate();
    void cleanProject();
    void clearRecentFilesList();
    void onProjectAboutToClose() { setProjectActionsEnabled(false); }
    void onProjectOpened() { setProjectActionsEnabled(true); }
    // Queued, so that the other receivers of the start signal finish first. The slot is found by
    // its name, so renaming it means changing the string too.
    void onApplicationStarted() { QMetaObject::invokeMethod(this, "newDefaultProject", Qt::QueuedConnection); }

public:
    void openProjectFrom(OpenSource source);
    bool openProjectFile(const QString& path);
    bool openProjectUrl(const QUrl& url) { return openProjectFile(url.toLocalFile()); }
    void addRecentFile(const QString& path);
    static QStringList recentFiles(const QSettings& settings);
    void updateRecentFilesMenu();
    void setProjectActionsEnabled(bool enabled);
    QString samplesFolder();
    bool save(bool saveAs, bool copy, bool keepOpen, std::optional<int> mode);
    QString askSaveProjectPath();
    QString askTemplatePath();

private:
    // No value means not looked up yet; an empty string means looked up and no folder found.
    std::optional<QString> samplesFolder_;
};

// The dialog comes before the closing, so cancelling it leaves the current project untouched. A
// cancelled or failed save in closeProject ends the command as well.
void ProjectManagement::Impl_::newProject(const QUrl& mesh_url)
{
    const QString meshPath = mesh_url.isValid() ? mesh_url.toLocalFile() : QString();
    NewProjectDialog dialog(meshPath, mainWidget());
    if (dialog.exec() != QDialog::Accepted || !closeProject())
        return;
    // Done only once the old project is out of the way, because the dialog works on the core
    // itself; its result is the template createProject needs.
    const QString templatePath = dialog.apply(App::instance());
    App::instance()->createProject(templatePath);
}

// Picks the start-up project. With no mesh and no existing project file, the built-in one is made
// if `useDefaultProject` asks for it. A mesh alone makes a new project from it, an existing
// project file is opened, and a mesh with a project path that does not exist yet makes a new
// project to be saved there.
void ProjectManagement::Impl_::newDefaultProject()
{
    App* core = App::instance();
    const QString projectPath = commandLineProjectUrl.toLocalFile();
    const bool projectExists = fileExists(projectPath);
    const bool hasMesh = commandLineSettings.meshUrl.has_value();
    const bool fromDefault = !hasMesh && !projectExists;
    // This call arrives queued, so a project may have been opened in the meantime; it must not be
    // replaced.
    if ((fromDefault && !useDefaultProject) || core->state() != App::PROJECT_CLOSED)
        return;
    // Has to precede createProject, which is given only a template path and no settings.
    core->setProjectSettings(fromDefault ? defaultSettings : commandLineSettings);
    if (commandLineProjectUrl.isEmpty()) {
        core->createProject(QString());
    } else if (!projectExists && hasMesh) {
        // The first Save goes to the path the command line named.
        commandLineSettings.projectUrl = commandLineProjectUrl;
        // Set a second time because the project path has just been added; save() reads it from the
        // core's pending settings instead of asking.
        core->setProjectSettings(commandLineSettings);
        core->createProject(QString());
    } else {
        openProjectUrl(commandLineProjectUrl);
    }
}

void ProjectManagement::Impl_::openDefaultSampleProject()
{
    if (projectState() == App::PROJECT_LOADED && !closeProject())
        return;
    // Covers the states the first test lets through, such as a locked project, which closeProject
    // would not close.
    if (projectState() != App::PROJECT_CLOSED)
        return;
    const QString name = QSettings().value(kDefaultSampleKey, QStringLiteral("default_sample.tlp")).toString();
    openProjectFile(samplesFolder() + QLatin1Char('/') + name);
}

void ProjectManagement::Impl_::getMoreSamples()
{
    // The address follows the application's organization domain unless a setting replaces it.
    const QString page = QSettings()
                             .value(kSamplesPageKey,
                                 QStringLiteral("https://www.%1/samples").arg(QCoreApplication::organizationDomain()))
                             .toString();
    QDesktopServices::openUrl(QUrl(page));
}

// Returns whether the caller may go on, not whether something was closed: a locked project gives
// true and stays as it is. A caller that needs a closed project therefore tests the state
// afterwards, as openProjectFrom does.
bool ProjectManagement::Impl_::closeProject()
{
    App* core = App::instance();
    if (core->state() != App::PROJECT_LOADED)
        return true;
    QStringList names;
    if (!core->isProjectModified(&names)) {
        // Closing is requested from the locked state, here as in the discard branch and in
        // save()'s guard.
        core->doAction(App::LOCK_PROJECT);
        core->doAction(App::CLOSE_PROJECT);
        return true;
    }
    QMessageBox box(mainWidget());
    box.setObjectName(QStringLiteral("k7paint_project_modified_message_box"));
    box.setWindowTitle(productDisplayName());
    box.setIcon(QMessageBox::Warning);
    box.setText(translated("The project has been modified."));
    box.setInformativeText(translated("Do you want to save your changes?"));
    // Calls translate directly because "%n" needs the count, which translated() cannot take. For
    // two names the text starts with "2 modification(s):" and lists one name on each line.
    box.setDetailedText(QCoreApplication::translate(
        "Qvx::ProjectManagement", "%n modification(s):\n%1", nullptr, static_cast<int>(names.size()))
                            .arg(names.join(QLatin1Char('\n'))));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // With `keepOpen` false a successful save also closes the project. If it fails or the user
        // cancels, the result is false and the project stays open.
        return save(false, false, false, std::nullopt);
    case QMessageBox::Discard:
        core->doAction(App::LOCK_PROJECT);
        core->doAction(App::CLOSE_PROJECT);
        return true;
    // Cancel, which is also what Escape or closing the box amounts to.
    default:
        return false;
    }
}

// The loaded project is closed before a file is chosen, so cancelling the file dialog leaves no
// project open. closeProject's result is not needed: if the user cancels there, the state is still
// loaded and the next test returns.
void ProjectManagement::Impl_::openProjectFrom(OpenSource source)
{
    if (projectState() == App::PROJECT_LOADED)
        closeProject();
    if (projectState() != App::PROJECT_CLOSED)
        return;
    QString path;
    switch (source) {
    case OpenSource::Browse: {
        QSettings settings;
        path = QFileDialog::getOpenFileName(mainWidget(), translated("Open project"),
            settings.value(kLoadFolderKey, documentsFolder()).toString(),
            QStringLiteral("*.toc *.%1").arg(kProjectExtension));
        // Remembered only when a file was chosen, and apart from the folder used for saving.
        if (!path.isEmpty())
            settings.setValue(kLoadFolderKey, QFileInfo(path).absolutePath());
        break;
    }
    case OpenSource::Sample:
        path = QFileDialog::getOpenFileName(
            mainWidget(), translated("Open project"), samplesFolder(), QStringLiteral("*.%1").arg(kProjectExtension));
        break;
    case OpenSource::Recent: {
        // sender() is set only while a signal is calling the slot, so this branch works from a
        // menu action and returns at once when called directly.
        auto* action = qobject_cast<QAction*>(sender());
        if (!action || !action->data().isValid())
            return;
        path = action->data().toString();
        break;
    }
    }
    if (!path.isEmpty())
        openProjectFile(path);
}

// Expects that no project is open; the callers check this. A missing file is only logged, while a
// failed load is also shown in a message box.
bool ProjectManagement::Impl_::openProjectFile(const QString& path)
{
    if (!fileExists(path)) {
        logError(kChannel, translated("The selected location '%1' doesn't exist!").arg(path));
        return false;
    }
    App* core = App::instance();
    if (!core->loadProject(path)) {
        const QString why = core->openFailure();
        // Path and reason go into one arg() call, so a "%2" inside the path is not mistaken for
        // the place of the reason.
        const QString text = why.isEmpty() ? translated("Failed to open project '%1'").arg(path)
                                           : translated("Failed to open project '%1': %2").arg(path, why);
        logError(kChannel, text);
        showMessageBox(MessageBoxKind::Critical, mainWidget(), QStringLiteral("k7paint_open_failed_message_box"),
            productDisplayName(), text, QMessageBox::Ok);
        return false;
    }
    // Added only after a successful load, so a file that cannot be opened does not enter the list
    // here.
    addRecentFile(path);
    // A damaged project still counts as opened and the result stays true. Entries "a" and "b" are
    // shown as 'a', 'b': the separator supplies the inner quotes and the text the outer ones.
    const QStringList damaged = core->project() ? core->project()->damagedEntries() : QStringList();
    if (!damaged.isEmpty())
        showMessageBox(MessageBoxKind::Warning, mainWidget(), QStringLiteral("k7paint_damaged_project_message_box"),
            productDisplayName(),
            translated("The project '%1' is damaged: '%2' cannot be read.\n\nIt is opened read only. Save As keeps "
                       "your work in another file, where the damaged entries stay marked as damaged.")
                .arg(path, damaged.join(QStringLiteral("', '"))),
            QMessageBox::Ok);
    return true;
}

QStringList ProjectManagement::Impl_::recentFiles(const QSettings& settings)
{
    // Tests whether the key exists, not whether the list is empty: a cleared list must not bring
    // the older one back.
    const QStringList files = settings.contains(kRecentFilesKey) ? settings.value(kRecentFilesKey).toStringList()
                                                                 : settings.value(kLegacyRecentFilesKey).toStringList();
    return files.mid(0, kRecentFilesCount);
}

// Moves `path` to the front without duplicates: adding C to A, B, C gives C, A, B. With 15 files
// stored, a new one makes 16 and the last is dropped.
void ProjectManagement::Impl_::addRecentFile(const QString& path)
{
    if (path.isEmpty())
        return;
    QSettings settings;
    QStringList files = recentFiles(settings);
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFilesCount)
        files.removeLast();
    // Goes to the current key even if the files were read from the older one, which is ignored
    // from then on.
    settings.setValue(kRecentFilesKey, files);
    updateRecentFilesMenu();
}

void ProjectManagement::Impl_::clearRecentFilesList()
{
    // Stores an empty list instead of removing the key, since without the key recentFiles() would
    // fall back to the older list.
    QSettings().setValue(kRecentFilesKey, QStringList());
    updateRecentFilesMenu();
}

void ProjectManagement::Impl_::updateRecentFilesMenu()
{
    const QStringList files = recentFiles(QSettings());
    for (int i = 0; i < recentActions.size(); ++i) {
        QAction* action = recentActions[i];
        const bool used = i < files.size();
        action->setText(used ? files[i] : QString());
        // The path to open is taken from the data; an invalid value marks an unused action, which
        // openProjectFrom rejects.
        action->setData(used ? QVariant(files[i]) : QVariant());
        action->setVisible(used);
    }
    recentMenu->setEnabled(!files.isEmpty());
}

void ProjectManagement::Impl_::setProjectActionsEnabled(bool enabled)
{
    // Only the commands that need a project; new, open and the samples stay available without one.
    for (QAction* action : { closeAction, saveAction, saveCompactAction, saveAsAction, saveAsCopyAction,
             saveAsOldAction, saveAsTemplateAction, cleanAction })
        action->setEnabled(enabled);
}

QString ProjectManagement::Impl_::samplesFolder()
{
    // Looked up once and kept, the installed folder before the one set at build time. A folder
    // that appears later is not noticed.
    if (!samplesFolder_) {
        const QString installed = resourcesFilePath(QStringLiteral("samples"));
        const QString built = QStringLiteral(LIMNEX_SAMPLES_FOLDER);
        samplesFolder_ = QFileInfo(installed).isDir()        ? installed
            : (!built.isEmpty() && QFileInfo(built).isDir()) ? built
                                                             : QString();
    }
    return *samplesFolder_;
}

// Returns true only if the project was written; a cancelled file dialog gives false. `copy`
// selects the core's copy function, `keepOpen` false closes the project after success, and `mode`
// is handed through to the core.
bool ProjectManagement::Impl_::save(bool saveAs, bool copy, bool keepOpen, std::optional<int> mode)
{
    App* core = App::instance();
    if (core->state() != App::PROJECT_LOADED)
        return false;
    QString destination;
    // A project that has its own file is saved with an empty `destination`. One without a file
    // takes the path from the pending settings, or asks if there is none.
    const bool inPlace = !saveAs && !copy && core->project() && core->project()->hasFile();
    if (saveAs || copy) {
        // Always the user's choice, whatever path the command line gave.
        destination = askSaveProjectPath();
        if (destination.isEmpty())
            return false;
    } else if (!inPlace) {
        const ProjectSettings* pending = core->projectSettings();
        destination = pending->projectUrl ? pending->projectUrl->toLocalFile() : askSaveProjectPath();
        if (destination.isEmpty())
            return false;
    }
    bool saved = false;
    {
        K7GuiApplication_* gui = K7GuiApplication_::instance();
        const int task = gui ? gui->addStatusIndicator(translated("Saving project ...")) : -1;
        // The entry shows before the save holds the main thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // While locked, a nested save() or saveAsTemplate() returns at its own state test.
        core->doAction(App::LOCK_PROJECT);
        // Unlocks, or closes after a save that closes, on every way out, an escaping exception too.
        struct Guard
        {
            App* core;
            K7GuiApplication_* gui;
            int task;
            // A reference, because the guard is built before the save has run and its destructor
            // needs the final result. The variable is declared outside the block so that it
            // outlives the guard.
            const bool& saved;
            bool keepOpen;
            ~Guard()
            {
                // A failed save always unlocks, even with `keepOpen` false, so unsaved work is not
                // closed. Only `saved` true with `keepOpen` false leads to closing.
                if (core->state() == App::PROJECT_LOCKED)
                    core->doAction(!saved || keepOpen ? App::UNLOCK_PROJECT : App::CLOSE_PROJECT);
                // The GUI object may have gone away during the save, so the stored pointer is used
                // only if it is still the current instance.
                if (gui && K7GuiApplication_::instance() == gui)
                    gui->removeStatusIndicator(task);
            }
        } guard { core, gui, task, saved, keepOpen };
        saved = copy ? core->saveProjectCopy(destination, mode) : core->saveProject(destination, mode);
    }
    if (saved) {
        // The guard has already unlocked or closed the project here. After a save in place
        // `destination` is empty, and addRecentFile ignores it.
        addRecentFile(destination);
        logInfo(kChannel, translated("Save successfull"));
        return true;
    }
    logError(kChannel, translated("Save failed - this is unusual, check previous messages for more information"));
    if (core->state() != App::PROJECT_LOADED)
        return false;
    // The project is still open and unsaved: the user hears why and may choose another file.
    const QString cause = core->project() ? core->project()->lastSaveError() : QString();
    // A failed save in place has no `destination`, so the message names the project's own file.
    const QString where = destination.isEmpty() && core->project() ? core->project()->filePath() : destination;
    bool again = false;
    {
        // Gone before the dialog of the next save opens, so that the main window is active again afterwards.
        QMessageBox box(mainWidget());
        box.setObjectName(QStringLiteral("k7paint_save_failed_message_box"));
        box.setWindowTitle(productDisplayName());
        box.setIcon(QMessageBox::Critical);
        box.setText(translated("The project could not be saved to '%1'.").arg(where));
        box.setInformativeText(cause.isEmpty()
                ? translated("Do you want to save it under another name?")
                : translated("%1\n\nDo you want to save it under another name?").arg(cause));
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Cancel);
        // Only the label changes; the button still reports QMessageBox::Save, which the test below
        // relies on.
        box.button(QMessageBox::Save)->setText(copy ? translated("Save As Copy...") : translated("Save As..."));
        box.setDefaultButton(QMessageBox::Save);
        again = box.exec() == QMessageBox::Save;
    }
    if (!again)
        return false;
    // `saveAs` is now true, so the user picks a path instead of the same one failing again. The
    // other arguments are kept, so a save made for closing still closes. Each failure goes one
    // call deeper, until a save succeeds or the user cancels.
    return save(true, copy, keepOpen, mode);
}

// Gives an absolute path, or an empty one when the user cancels, which save() treats as giving up.
QString ProjectManagement::Impl_::askSaveProjectPath()
{
    QSettings settings;
    const QString folder
        = settings.value(kSaveFolderKey, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
              .toString();
    const QString chosen = QFileDialog::getSaveFileName(
        mainWidget(), translated("Save project"), folder, QStringLiteral("*.%1").arg(kProjectExtension));
    if (chosen.isEmpty())
        return QString();
    QString path = QFileInfo(chosen).absoluteFilePath();
    // "robot" becomes "robot.tlp", and "robot.v2" becomes "robot.v2.tlp", because its suffix is
    // "v2".
    if (QFileInfo(path).suffix() != kProjectExtension)
        path = QStringLiteral("%1.%2").arg(path, kProjectExtension);
    settings.setValue(kSaveFolderKey, QFileInfo(path).absolutePath());
    return path;
}

// Gives the chosen path, or an empty one when the user cancels or the place is read only.
QString ProjectManagement::Impl_::askTemplatePath()
{
    QString folder = templateShelves().defaultShelfFolder();
    if (!folder.isEmpty()) {
        folder += QStringLiteral("/templates");
        // Created beforehand so that the dialog can start in it; without a default shelf folder
        // the start is left to the dialog.
        QDir().mkpath(folder);
    }
    const QString chosen = QFileDialog::getSaveFileName(
        mainWidget(), translated("Save template"), folder, QStringLiteral("*.%1").arg(kTemplateExtension));
    if (chosen.isEmpty())
        return QString();
    const QUrl url = QUrl::fromLocalFile(QFileInfo(chosen).absoluteFilePath());
    AbstractArchive* archive = AbstractArchive::archiveForUrl(url);
    // Where no archive handles the URL nothing is tested, and a write problem shows only when the
    // template is saved.
    if (archive && !archive->isWritable(url)) {
        logError(kTemplateChannel, translated("Can't save template: the path '%1' is in read only").arg(chosen));
        return QString();
    }
    QString path = chosen;
    if (QFileInfo(path).suffix() != kTemplateExtension)
        path += QLatin1Char('.') + kTemplateExtension;
    // An existing template stays until the new one is written in its place: a failed save keeps it.
    return path;
}

void ProjectManagement::Impl_::saveAsTemplate()
{
    App* core = App::instance();
    if (core->state() != App::PROJECT_LOADED)
        return;
    // Asked before locking, so cancelling leaves the project's state untouched.
    const QString path = askTemplatePath();
    if (path.isEmpty())
        return;
    core->doAction(App::LOCK_PROJECT);
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    const int task = gui ? gui->addStatusIndicator(translated("Saving template ...")) : -1;
    // askTemplatePath returns the path as chosen, so it is made absolute here.
    const bool saved = core->saveTemplate(absolutePath(path), K7AppState::instance()->editedMaterial());
    if (gui)
        gui->removeStatusIndicator(task);
    core->doAction(App::UNLOCK_PROJECT);
    if (saved)
        logInfo(kChannel, translated("Template successfully saved."));
    else
        logError(kChannel,
            translated("Template save failed - this is unusual, check previous messages for more information"));
}

void ProjectManagement::Impl_::cleanProject()
{
    const QMessageBox::StandardButton answer = showMessageBox(MessageBoxKind::Information, nullptr,
        QStringLiteral("k7paint_clean_project_message_box"), translated("Clean project"),
        translated(
            "Cleaning project will remove all resources not used in your project.\n\n\nDo you want to continue?"),
        QMessageBox::Ok, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    // Looked up only after the answer, and it may be null if no project is there.
    if (K7PaintProject* project = App::instance()->project())
        project->clean();
}

// Creates the actions with or without a GUI and adds them to the File menu only when there is one.
// The connections to the core come last, because their slots use the actions and the recent files
// menu.
ProjectManagement::ProjectManagement(bool useDefaultProject, bool showDebugActions)
    : impl_(std::make_unique<Impl_>(this))
{
    Impl_* d = impl_.get();
    d->defaultSettings = defaultProjectSettings();
    d->useDefaultProject = useDefaultProject;
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    if (gui)
        gui->setCloseListener(this);

    // Actions that need a project start disabled and wait for projectOpened. They belong to the
    // outer object, while their slots run on the inner one.
    const auto makeAction = [this](const char* text, const char* name, bool needsProject, auto slot) {
        auto* action = new QAction(translated(text), this);
        // Has to come before the shortcut lookup, which goes by this name.
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(!needsProject);
        connect(action, &QAction::triggered, impl_.get(), slot);
        // The table of defaults knows which of them have a key.
        if (actionShortcutDefault(action->objectName()))
            registerDefaultShortcut(action);
        return action;
    };
    QAction* open = makeAction("Open...", "OPEN_PROJECT", false, &Impl_::openProject);
    QAction* openSample = makeAction("Open Sample...", "OPEN_SAMPLE_PROJECT", false, &Impl_::openSampleProject);
    QAction* moreSamples = makeAction("Get More Samples", "MORE_SAMPLES_PROJECT", false, &Impl_::getMoreSamples);
    d->closeAction = makeAction("Close", "CLOSE_PROJECT", true, &Impl_::closeProject);
    d->saveAction = makeAction("Save", "SAVE_PROJECT", true, &Impl_::saveProject);
    d->saveCompactAction = makeAction("Save And Compact", "SAVE_COMPACT_PROJECT", true, &Impl_::saveCompactProject);
    d->saveAsAction = makeAction("Save As...", "SAVE_AS_PROJECT", true, &Impl_::saveAsProject);
    d->saveAsCopyAction = makeAction("Save As Copy...", "SAVE_AS_PROJECT_COPY", true, &Impl_::saveAsProjectCopy);
    d->saveAsOldAction = makeAction("Save as old project...", "SAVE_AS_OLD_PROJECT", true, &Impl_::saveAsOldProject);
    d->saveAsTemplateAction = makeAction("Save As Template...", "SAVE_AS_TEMPLATE", true, &Impl_::saveAsTemplate);
    d->cleanAction = makeAction("Clean...", "CLEAN_PROJECT", true, &Impl_::cleanProject);
    // Needs a lambda: `triggered` passes a bool, which is no QUrl, and a direct connection would
    // not use newProject's default argument.
    QAction* newAction = makeAction("New...", "NEW_PROJECT", false, [d] { d->newProject(); });

    d->recentMenu = std::make_unique<QMenu>(translated("Recent Files"));
    d->recentMenu->setObjectName(QStringLiteral("RECENT_FILES"));
    // All the actions are made now and shown as needed, so later changes to the list only refill
    // them.
    for (int i = 0; i < kRecentFilesCount; ++i) {
        auto* action = new QAction(this);
        connect(action, &QAction::triggered, d, &Impl_::openRecentProject);
        d->recentMenu->addAction(action);
        d->recentActions << action;
    }
    d->recentMenu->addSeparator();
    QAction* clear = d->recentMenu->addAction(translated("Clear"));
    connect(clear, &QAction::triggered, d, &Impl_::clearRecentFilesList);

    if (gui) {
        // Before the menu's closing entry ("Quit"), so that what other modules add later lands there too.
        const auto add = [gui](QAction* action) {
            gui->addActionToMenu(K7GuiApplication_::FILE_MENU, action, K7GuiApplication_::INSERT);
        };
        const auto separator = [&add, this] {
            auto* line = new QAction(this);
            line->setSeparator(true);
            add(line);
        };
        add(newAction);
        add(open);
        add(d->recentMenu->menuAction());
        separator();
        add(openSample);
        add(moreSamples);
        separator();
        add(d->closeAction);
        separator();
        for (QAction* action : { d->saveAction, d->saveCompactAction, d->saveAsAction, d->saveAsCopyAction })
            add(action);
        // Without debug actions it is left out of the menu but still exists, so
        // setProjectActionsEnabled needs no special case.
        if (showDebugActions)
            add(d->saveAsOldAction);
        add(d->saveAsTemplateAction);
        add(d->cleanAction);
        separator();
    }

    App* core = App::instance();
    connect(core, &App::projectOpened, d, &Impl_::onProjectOpened);
    connect(core, &App::projectAboutToClose, d, &Impl_::onProjectAboutToClose);
    d->updateRecentFilesMenu();
    connect(core, &App::applicationStarted, d, &Impl_::onApplicationStarted);
    // A project opened before these connections were made has already sent its signal, so the
    // actions are enabled here.
    if (core->state() != App::PROJECT_CLOSED)
        d->setProjectActionsEnabled(true);
}

ProjectManagement::~ProjectManagement()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    // Withdraws only its own registration; another listener set in the meantime stays.
    if (gui && gui->mainWindow()->closeListener() == this)
        gui->setCloseListener(nullptr);
}

// Only stores a copy; nothing happens until newDefaultProject reads it, so a later call has no
// effect on the start-up project.
void ProjectManagement::setCommandLineSettings(const ProjectSettings& settings)
{
    impl_->commandLineSettings = settings;
}

void ProjectManagement::setCommandLineProjectUrl(const QUrl& url)
{
    impl_->commandLineProjectUrl = url;
}

// More than a question: it closes the project when the user agrees, and a cancelled or failed save
// answers false.
bool ProjectManagement::canClose()
{
    return impl_->closeProject();
}

// The addresses share one stem: "default_mesh" with ".fbx" is the mesh, with "_id.png" one of its
// seven maps. Normal map format 0 is the value the project form lists as "OpenGL".
ProjectSettings ProjectManagement::defaultProjectSettings()
{
    ProjectSettings settings;
    settings.meshUrl = QUrl(kDefaultMesh + QStringLiteral(".fbx"));
    QList<QUrl> maps;
    for (const char* ending : kDefaultMapEndings)
        maps << QUrl(kDefaultMesh + QLatin1String(ending));
    settings.meshMaps = maps;
    settings.normalMapFormat = 0;
    settings.tangentSpaceMode = 0;
    return settings;
}

void ProjectManagement::openProject(const QUrl& projectUrl)
{
    impl_->closeProject();
    // Testing the state covers both a cancelled closing and a locked project; in either case the
    // file is not opened.
    if (projectState() == App::PROJECT_CLOSED)
        impl_->openProjectFile(projectUrl.toLocalFile());
}

// Despite its name the parameter is the mesh for the new project, and it prefills the dialog.
void ProjectManagement::newProject(const QUrl& projectUrl)
{
    impl_->newProject(projectUrl);
}

void ProjectManagement::onOpenSamples()
{
    impl_->openDefaultSampleProject();
}

} // namespace Qvx

#include "ProjectManagement.moc"
