// The File menu's commands on the real window: the unsaved-changes question, saves in place and elsewhere,
// failed saves, the recent files and the start-up project, with every box answered as the user would.
#include "k7paint/src/ProjectManagement.h"

#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ResourcesDoc.h"
#include "k7paint/src/ApplicationSettings.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/SceneDoc.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7paint/tests/CubeObjFixture.h"
#include "k7paint/tests/ModalAnswers.h"
#include "log/src/LogManager.h"
#include "log/tests/RecordingDelegate.h"
#include "resources/src/ResourceScene.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// Builds a real application around a temporary folder and checks File menu actions by their
// visible results: application state, files on disk, stored settings and log lines. SetUp() makes
// the log recorder, the archives, the cube mesh files and the window; a test then calls start(),
// because the ProjectManagement object that owns the actions does not exist before that. The usual
// path is newProjectFromCube(), a ModalAnswers filled with the replies in the order the windows
// appear, then trigger(). Settings, application state and log manager are process-wide, so SetUp()
// and TearDown() both reset settings and state to keep tests independent.
class ProjectManagementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp() at once and skips the test body, but TearDown() still
        // runs, so it has to cope with members that were never created.
        ASSERT_TRUE(dir.isValid());
        initApplicationStateResources();
        registerStyleSearchPaths();
        // Stored settings outlive a test, so a recent files list left by an earlier run would
        // change the menu; they are cleared before ApplicationSettings and ProjectManagement are
        // built.
        QSettings().clear();
        App::destroyInstance();
        K7AppState::resetInstance();
        // Another test may have ended the process-wide log manager.
        LogManager_::createInstance();
        recorder = std::make_unique<GlobalRecorder>();
        files = std::make_unique<FileSystemArchive>(QUrl("file:///"), AbstractArchive::ReadWrite);
        ASSERT_TRUE(files->mount());
        // The built-in project lives in the application's resources.
        initK7PaintResources();
        resources = std::make_unique<QtResourceArchive>(QUrl("qt:///"));
        ASSERT_TRUE(resources->mount());
        write("cube.obj", kCubeObj);
        write("cube.mtl", kCubeMtl);
        settings = std::make_unique<ApplicationSettings>();
        gui = std::make_unique<K7GuiApplication_>();
        settings->attach(*gui);
        gui->mainWindow()->show();
        meshImport = std::make_unique<MeshImport>();
        // The viewport's part: the published scene is loaded.
        QObject::connect(K7AppState::instance(), &K7AppState::sceneUrlChanged, [this](const QString&) {
            // The handler is connected without a context object and is still connected when
            // TearDown() drops meshImport, hence the test for null before the document and its
            // scene are reached.
            if (ResourceScene* scene
                = meshImport && meshImport->sceneDocument() ? meshImport->sceneDocument()->scene() : nullptr)
                if (!scene->isLoaded() && scene->tryLockForWrite()) {
                    // Loading needs the write lock. When tryLockForWrite() fails, the scene is
                    // left as it is, and unlock() runs only after a lock that was obtained.
                    scene->load();
                    scene->unlock();
                }
        });
    }
    // Kept apart from SetUp() so that a test can put values into QSettings first, or pick the
    // flags: defaultProject opens the built-in project at start-up, debug adds SAVE_AS_OLD_PROJECT
    // to the menu.
    void start(bool defaultProject = false, bool debug = false)
    {
        management = std::make_unique<ProjectManagement>(defaultProject, debug);
    }
    void TearDown() override
    {
        // The instance may be null here if SetUp() stopped early, so it is tested before use.
        App* core = App::existingInstance();
        if (core && core->project()) {
            // Closing goes through the locked state: a loaded project is locked first, while one
            // in another state goes straight to the close. Using doAction() also avoids the
            // unsaved-changes box, which nobody would answer here.
            if (core->state() == App::PROJECT_LOADED)
                core->doAction(App::LOCK_PROJECT);
            core->doAction(App::CLOSE_PROJECT);
        }
        // The project is already closed at this point. The objects then go roughly in reverse
        // order of creation, and the archives are dropped last, after the application that reads
        // through them.
        management.reset();
        meshImport.reset();
        gui.reset();
        settings.reset();
        K7AppState::resetInstance();
        recorder.reset();
        App::destroyInstance();
        resources.reset();
        files.reset();
        QSettings().clear();
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Finds an action by its object name among the children of management, so it needs start()
    // first and gives null for an unknown name. An action that is not shown in the menu is found
    // as well.
    QAction* action(const QString& name) const { return management->findChild<QAction*>(name); }
    void newProjectFromCube()
    {
        // Only the mesh is set, with no projectUrl, so the new project has no file and its first
        // Save must ask for one. It also counts as modified from the start.
        ProjectSettings project;
        project.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
        App::instance()->setProjectSettings(project);
        ASSERT_TRUE(App::instance()->createProject(QString()));
    }
    // Triggers `name` and answers its modal windows with `answers`.
    void trigger(const QString& name, ModalAnswers& answers)
    {
        QAction* command = action(name);
        ASSERT_NE(command, nullptr) << name.toStdString();
        // trigger() returns only after the command has ended, modal windows included, so the
        // answers must be prepared by the caller beforehand.
        command->trigger();
        answers.finish();
        // Two separate checks: done() fails when a planned window never appeared, and the
        // unexpected list fails when a window appeared that was not planned. An empty ModalAnswers
        // therefore asserts that the command asks nothing.
        EXPECT_TRUE(answers.done()) << name.toStdString() << ": answered " << answers.seen.join(',').toStdString();
        EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(',').toStdString();
    }
    // The lines of `channel` at `severity` logged since the last call; the others are dropped.
    QStringList lines(const QString& channel, LogSeverity severity)
    {
        return linesIn(recorder->recorder->taken(), channel, severity);
    }
    // Filters a batch already taken from the recorder. A test that needs two channels from the
    // same step must take the lines once and filter them twice, since a second call of lines()
    // would find them gone.
    static QStringList linesIn(const std::vector<Recorded>& logged, const QString& channel, LogSeverity severity)
    {
        QStringList found;
        for (const Recorded& line : logged)
            if (line.channel == channel && line.severity == severity)
                found << line.message;
        return found;
    }
    // Reads the stored list rather than the menu, so a match shows that the list was really
    // written to the settings.
    QStringList recentFiles() const { return QSettings().value("project_management/recent_files_list").toStringList(); }

    // Declared first and so destroyed last, which keeps the folder in place until the objects
    // working on its files are gone.
    QTemporaryDir dir;
    std::unique_ptr<GlobalRecorder> recorder;
    std::unique_ptr<FileSystemArchive> files;
    std::unique_ptr<QtResourceArchive> resources;
    std::unique_ptr<ApplicationSettings> settings;
    std::unique_ptr<K7GuiApplication_> gui;
    std::unique_ptr<MeshImport> meshImport;
    std::unique_ptr<ProjectManagement> management;
};

TEST_F(ProjectManagementTest, TheFileMenuHoldsTheCommandsInOrderAndEnablesThemWithTheProject)
{
    start(false, false);
    QStringList names;
    // Separators become "-", a submenu is named by its text and a command by its object name, so
    // that one list comparison covers both order and grouping.
    for (QAction* entry : gui->menu(K7GuiApplication_::FILE_MENU)->actions())
        names << (entry->isSeparator() ? QStringLiteral("-") : entry->menu() ? entry->text() : entry->objectName());
    EXPECT_EQ(names,
        QStringList({ "NEW_PROJECT", "OPEN_PROJECT", "Recent Files", "-", "OPEN_SAMPLE_PROJECT", "MORE_SAMPLES_PROJECT",
            "-", "CLOSE_PROJECT", "-", "SAVE_PROJECT", "SAVE_COMPACT_PROJECT", "SAVE_AS_PROJECT",
            "SAVE_AS_PROJECT_COPY", "SAVE_AS_TEMPLATE", "CLEAN_PROJECT", "-", "QUIT" }));
    EXPECT_EQ(action("NEW_PROJECT")->text(), "New...");
    EXPECT_EQ(action("NEW_PROJECT")->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(action("SAVE_PROJECT")->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(action("CLOSE_PROJECT")->shortcut(), QKeySequence(QKeySequence::Close));
    EXPECT_EQ(action("OPEN_PROJECT")->shortcut(), QKeySequence(QKeySequence::Open));
    // SAVE_AS_OLD_PROJECT belongs here although the menu above lacks it: the action exists without
    // the debug flag and is enabled with the others. enabled() walks this list in order, so the
    // two lists compare equal when all are on.
    const QStringList projectActions = { "CLOSE_PROJECT", "SAVE_PROJECT", "SAVE_COMPACT_PROJECT", "SAVE_AS_PROJECT",
        "SAVE_AS_PROJECT_COPY", "SAVE_AS_OLD_PROJECT", "SAVE_AS_TEMPLATE", "CLEAN_PROJECT" };
    const auto enabled = [&] {
        QStringList on;
        for (const QString& name : projectActions)
            if (action(name)->isEnabled())
                on << name;
        return on;
    };
    EXPECT_EQ(enabled(), QStringList());
    EXPECT_TRUE(action("NEW_PROJECT")->isEnabled());
    const auto recentMenu = [this] {
        for (QAction* entry : gui->menu(K7GuiApplication_::FILE_MENU)->actions())
            if (entry->menu())
                return entry->menu();
        // The cast gives both return statements the type QMenu*, which the deduced return type of
        // the lambda requires.
        return static_cast<QMenu*>(nullptr);
    };
    ASSERT_NE(recentMenu(), nullptr);
    EXPECT_FALSE(recentMenu()->isEnabled()) << "an empty list";
    EXPECT_EQ(recentMenu()->actions().size(), 17); // 15 files, a separator, "Clear"

    newProjectFromCube();
    EXPECT_EQ(enabled(), projectActions);
    App::instance()->doAction(App::LOCK_PROJECT);
    App::instance()->doAction(App::CLOSE_PROJECT);
    EXPECT_EQ(enabled(), QStringList());
}

// The second flag puts the action into the menu. An empty ModalAnswers shows that it opens no
// window, and the project staying loaded and modified shows that nothing was saved.
TEST_F(ProjectManagementTest, SaveAsOldProjectIsOnlyInTheDebugMenuAndChangesNothing)
{
    start(false, true);
    QStringList names;
    for (QAction* entry : gui->menu(K7GuiApplication_::FILE_MENU)->actions())
        names << entry->objectName();
    EXPECT_TRUE(names.contains("SAVE_AS_OLD_PROJECT"));
    newProjectFromCube();
    ModalAnswers none;
    trigger("SAVE_AS_OLD_PROJECT", none);
    EXPECT_EQ(App::instance()->state(), App::PROJECT_LOADED);
    EXPECT_TRUE(App::instance()->isProjectModified(nullptr));
}

// A never-saved project: Save asks for a path, a name without suffix gets ".tlp"; a second Save writes in place
// without a question and leaves the recent files alone; Close on an unmodified project asks nothing.
TEST_F(ProjectManagementTest, SaveAsksForAPathOnceThenSavesInPlace)
{
    start();
    newProjectFromCube();
    ModalAnswers answers;
    // The name goes in without a suffix, so "painted" must come out as "painted.tlp" both on disk
    // and in the recent files.
    answers.thenFile(dir.filePath("painted"));
    trigger("SAVE_PROJECT", answers);
    const QString file = dir.filePath("painted.tlp");
    EXPECT_TRUE(QFileInfo(file).isFile())
        << QDir(dir.path()).entryList().join(',').toStdString() << " / " << recentFiles().join(',').toStdString();
    EXPECT_EQ(lines("Project management", LogSeverity::Info), QStringList({ "Save successfull" }));
    EXPECT_EQ(App::instance()->state(), App::PROJECT_LOADED);
    EXPECT_EQ(recentFiles(), QStringList({ file }));
    EXPECT_FALSE(App::instance()->isProjectModified(nullptr));
    // The folder of the chosen file is stored under a key for saving, apart from the file list.
    EXPECT_EQ(
        QSettings().value("project_management/project_file_location/save").toString(), QDir(dir.path()).absolutePath());

    // The first save cleared the modified state, as checked above, so the second one is given a
    // change to write.
    meshImport->sceneDocument()->setState(SceneDoc::NewOrReplaced); // modified again
    ModalAnswers inPlace;
    trigger("SAVE_PROJECT", inPlace);
    // The earlier call of lines() emptied the recorder, so this single line comes from the second
    // save and not from the first.
    EXPECT_EQ(lines("Project management", LogSeverity::Info), QStringList({ "Save successfull" }));
    EXPECT_EQ(recentFiles(), QStringList({ file }));

    // With no answers planned, an unsaved-changes question would count as an unexpected window, so
    // this also shows that the save in place cleared the modified state.
    ModalAnswers close;
    trigger("CLOSE_PROJECT", close);
    EXPECT_EQ(App::instance()->state(), App::PROJECT_CLOSED);

    // Opening it again puts it at the head of the recent files, once.
    management->openProject(QUrl::fromLocalFile(file));
    // openProject() is called directly, so no file dialog needs an answer. The file is already in
    // the list from its save, and opening it must not add a second entry.
    EXPECT_EQ(App::instance()->state(), App::PROJECT_LOADED);
    EXPECT_EQ(recentFiles(), QStringList({ file }));
}

// The unsaved-changes question, through every command that closes the project.
TEST_F(ProjectManagementTest, TheModifiedBoxDecidesWhetherTheProjectCloses)
{
    start();
    const QString box = QStringLiteral("k7paint_project_modified_message_box");
    // Each case plans the boxes first and then, if fileDialog is set, the save dialog. An empty
    // file with fileDialog set means that the dialog is cancelled, which must stop the close just
    // as Cancel in the box does.
    const struct
    {
        const char* command;
        std::vector<std::pair<QString, QMessageBox::StandardButton>> boxes;
        QString file; // answered in the save dialog, after the boxes
        bool fileDialog;
        App::State after;
        bool saved;
    } cases[] = {
        { "CLOSE_PROJECT", { { box, QMessageBox::Cancel } }, {}, false, App::PROJECT_LOADED, false },
        { "CLOSE_PROJECT", { { box, QMessageBox::Discard } }, {}, false, App::PROJECT_CLOSED, false },
        // Save on a never-saved project asks for a path; cancelling it keeps the project.
        { "CLOSE_PROJECT", { { box, QMessageBox::Save } }, {}, true, App::PROJECT_LOADED, false },
        { "CLOSE_PROJECT", { { box, QMessageBox::Save } }, "closed", true, App::PROJECT_CLOSED, true },
        // Cancel during Open... shows no file dialog.
        { "OPEN_PROJECT", { { box, QMessageBox::Cancel } }, {}, false, App::PROJECT_LOADED, false },
        { "QUIT", { { box, QMessageBox::Cancel } }, {}, false, App::PROJECT_LOADED, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Every case starts from a fresh, never-saved project, which is modified and so brings up
        // the question.
        newProjectFromCube();
        ModalAnswers answers;
        for (const auto& [name, button] : c.boxes)
            answers.thenBox(name, button);
        if (c.fileDialog)
            answers.thenFile(c.file.isEmpty() ? QString() : dir.filePath(c.file));
        // The quit action is taken from ApplicationSettings, while trigger() looks only among the
        // children of management. The answers are still checked by the done() test below.
        if (QString(c.command) == "QUIT")
            settings->quitAction()->trigger();
        else
            trigger(c.command, answers);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(App::instance()->state(), c.after);
        // With "closed" the path is "closed.tlp", which must exist after the save. With an empty
        // name it is just ".tlp" in the temporary folder, which no case creates, so false is
        // expected.
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.file + ".tlp")), c.saved);
        EXPECT_TRUE(gui->mainWindow()->isVisible());
        // Cases that keep the project open must close it before the next round creates another.
        // Going through doAction() closes it without asking the question again.
        if (App::instance()->state() == App::PROJECT_LOADED) {
            App::instance()->doAction(App::LOCK_PROJECT);
            App::instance()->doAction(App::CLOSE_PROJECT);
        }
    }
}

// A save that cannot write says so in a box with the reason, keeps the project open, unlocked and modified,
// and keeps the file that was there; the box's "Save As..." asks for another file, and saves there. The question
// a closing asks then closes only once a save succeeded.
TEST_F(ProjectManagementTest, AFailedSaveSaysWhyAndOffersSaveAs)
{
    start();
    const QString folder = dir.filePath("taken.tlp");
    // A folder that carries the project's name and is not empty cannot be replaced by a file. The
    // inner folder is looked for afterwards to show that the failed save removed nothing.
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    ProjectSettings project;
    project.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
    project.projectUrl = QUrl::fromLocalFile(folder); // where the first Save goes, a folder here
    App::instance()->setProjectSettings(project);
    ASSERT_TRUE(App::instance()->createProject(QString()));
    const QString failedBox = QStringLiteral("k7paint_save_failed_message_box");
    QStringList told;
    const auto answerFailure = [&told](ModalAnswers& answers, const QString& name, QMessageBox::StandardButton button) {
        // The handler runs later, while trigger() is showing the box, so button is captured by
        // value: the parameter is gone by then. told lives in the test body and may be captured by
        // reference.
        answers.then(name, [&told, button](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // Text, reason and the label of the Save button are joined with line breaks, so one
            // comparison covers the whole box. The label matters because the standard Save button
            // reads "Save As..." here.
            told << box->text() + '\n' + box->informativeText() + '\n' + box->button(QMessageBox::Save)->text();
            box->button(button)->click();
        });
    };

    ModalAnswers refused;
    answerFailure(refused, failedBox, QMessageBox::Cancel);
    trigger("SAVE_PROJECT", refused);
    // An ASSERT, because the next check reads told[0], which would be out of range if the box had
    // not come up.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0],
        QStringLiteral("The project could not be saved to '%1'.\n'%1' is a folder\n\nDo you want to save it under "
                       "another name?\nSave As...")
            .arg(folder));
    // Taken once and filtered twice below: the same failure is logged with its reason in "Project"
    // and as a general line in "Project management".
    const std::vector<Recorded> logged = recorder->recorder->taken();
    EXPECT_EQ(linesIn(logged, "Project", LogSeverity::Error),
        QStringList({ QStringLiteral("Failed to save project to '%1'").arg(folder),
            QStringLiteral("'%1' is a folder").arg(folder) }));
    EXPECT_EQ(linesIn(logged, "Project management", LogSeverity::Error),
        QStringList({ "Save failed - this is unusual, check previous messages for more information" }));
    EXPECT_EQ(App::instance()->state(), App::PROJECT_LOADED);
    EXPECT_TRUE(App::instance()->isProjectModified(nullptr));
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_TRUE(recentFiles().isEmpty());

    // Closing: the save the question asks for fails as well; cancelling the box keeps the project.
    ModalAnswers kept;
    // Two windows in a row are expected, first the unsaved-changes question and then the failure
    // box. The project is still the one from the refused save and still points at the folder, so
    // this save fails the same way.
    kept.thenBox("k7paint_project_modified_message_box", QMessageBox::Save);
    answerFailure(kept, failedBox, QMessageBox::Cancel);
    trigger("CLOSE_PROJECT", kept);
    EXPECT_EQ(App::instance()->state(), App::PROJECT_LOADED);

    // "Save As..." in the box: the file dialog, a save there, and the project closes as asked.
    ModalAnswers rescued;
    rescued.thenBox("k7paint_project_modified_message_box", QMessageBox::Save);
    answerFailure(rescued, failedBox, QMessageBox::Save);
    rescued.thenFile(dir.filePath("rescued"));
    trigger("CLOSE_PROJECT", rescued);
    EXPECT_EQ(App::instance()->state(), App::PROJECT_CLOSED);
    EXPECT_TRUE(QFileInfo(dir.filePath("rescued.tlp")).isFile());
    // Only the file that was really written is listed; the folder that refused three saves never
    // got into the recent files.
    EXPECT_EQ(recentFiles(), QStringList({ dir.filePath("rescued.tlp") }));
}

// Started with a mesh and a path no one can write (not even root): Ctrl+S goes there and fails with the reason in
// a box, whose Save As saves elsewhere; Save As and Save As Copy always ask for the file, and a copy on a
// writable path is written beside the project, which stays on its own file.
TEST_F(ProjectManagementTest, SaveAsAndSaveAsCopyAlwaysAsk)
{
    start();
    const QString unwritable = QStringLiteral("/sys/devices/system/cpu/limnex-new.tlp");
    ProjectSettings project;
    project.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
    project.projectUrl = QUrl::fromLocalFile(unwritable);
    App::instance()->setProjectSettings(project);
    ASSERT_TRUE(App::instance()->createProject(QString()));

    ModalAnswers cancelled;
    // An empty name stands for cancelling the file dialog. That the dialog appears at all shows
    // that a copy does not go to the path the project was given.
    cancelled.thenFile(QString());
    trigger("SAVE_AS_PROJECT_COPY", cancelled);
    EXPECT_EQ(lines("Project", LogSeverity::Error), QStringList()) << "no save was tried";

    QString told;
    ModalAnswers saved;
    saved.then("k7paint_save_failed_message_box", [&told](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        told = box->informativeText();
        box->button(QMessageBox::Save)->click();
    });
    // The planned order is the failure box first, then the file dialog that its Save button opens.
    saved.thenFile(dir.filePath("first"));
    trigger("SAVE_PROJECT", saved);
    // Only the beginning is compared, so that further text after the path does not matter.
    EXPECT_TRUE(told.startsWith(QStringLiteral("can't create the lock file of '%1'").arg(unwritable)))
        << told.toStdString();
    const QString first = dir.filePath("first.tlp");
    // Saving under another name after the failure moves the project to that file, so filePath() no
    // longer gives the path that could not be written.
    EXPECT_EQ(App::instance()->project()->filePath(), first);
    EXPECT_TRUE(App::instance()->project()->hasFile());

    ModalAnswers copy;
    copy.thenFile(dir.filePath("copy"));
    trigger("SAVE_AS_PROJECT_COPY", copy);
    EXPECT_TRUE(QFileInfo(dir.filePath("copy.tlp")).isFile());
    EXPECT_EQ(App::instance()->project()->filePath(), first) << "a copy leaves the project on its own file";

    ModalAnswers moved;
    moved.thenFile(dir.filePath("moved"));
    trigger("SAVE_AS_PROJECT", moved);
    EXPECT_EQ(App::instance()->project()->filePath(), dir.filePath("moved.tlp"));
    // Newest first: moved, then copy, then first. A copy enters the list although the project does
    // not move to it, and the path that failed is absent.
    EXPECT_EQ(recentFiles(), QStringList({ dir.filePath("moved.tlp"), dir.filePath("copy.tlp"), first }));
    EXPECT_EQ(lines("Project management", LogSeverity::Error),
        QStringList({ "Save failed - this is unusual, check previous messages for more information" }))
        << "only the first save failed";
}

// The datasets of a container as an outside reader (h5py) finds them, with whether each checksum holds.
QJsonObject inspected(const QString& file)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data/read_container.py"), QStringLiteral("inspect"),
            file });
    // Waits up to 60 seconds. A reader that does not start or finish gives an empty object, and so
    // does output that is not JSON; callers see this as missing datasets.
    if (!reader.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("datasets").toObject();
}

qint64 datasetOffset(const QString& file, const QString& entry)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data/read_container.py"), QStringLiteral("offset"), file,
            entry });
    if (!reader.waitForFinished(60000))
        return -1;
    // Read as a 64-bit number, since a position in a file can go beyond the range of an int.
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("offset").toVariant().toLongLong();
}

// An open that fails says why, in the log and in a box; a file with a damaged entry, for every entry of a saved
// project, is refused (the resources table) or opens read only, the entry named in a box; its Save asks for
// another file, and h5py finds the entry failing its checksum in the damaged file and in the one saved.
TEST_F(ProjectManagementTest, OpensSayWhyTheyFailAndDamagedProjectsOpenReadOnly)
{
    start();
    newProjectFromCube();
    const QString file = dir.filePath("cube.tlp");
    App::instance()->doAction(App::LOCK_PROJECT);
    ASSERT_TRUE(App::instance()->saveProject(file));
    App::instance()->doAction(App::CLOSE_PROJECT);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // The intact bytes are kept in memory, and each bad file below is made from them, so damage
    // from one round does not carry over into the next.
    const QByteArray whole = read.readAll();
    read.close();
    const auto writeFile = [](const QString& name, const QByteArray& bytes) {
        QFile out(name);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    // Answers the open dialog with the given name, then stores the text of the expected box and
    // presses Ok. A box with another name than the one given fails inside trigger().
    const auto opened = [&](const QString& name, const QString& box, QString* told) {
        ModalAnswers answers;
        answers.thenFile(name);
        answers.then(box, [told](QWidget* widget) {
            *told = qobject_cast<QMessageBox*>(widget)->text();
            qobject_cast<QMessageBox*>(widget)->button(QMessageBox::Ok)->click();
        });
        trigger("OPEN_PROJECT", answers);
    };

    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } failures[] = {
        { "cut.tlp", whole.left(whole.size() / 2), "the file is cut short" },
        { "notes.tlp", QByteArray("a text file, not a project"), "not a project file" },
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        const QString name = dir.filePath(failure.name);
        ASSERT_TRUE(writeFile(name, failure.bytes));
        QString told;
        opened(name, QStringLiteral("k7paint_open_failed_message_box"), &told);
        // The same sentence is expected in the box and in the log, so it is built once and
        // compared with both.
        const QString expected = QStringLiteral("Failed to open project '%1': %2").arg(name, failure.reason);
        EXPECT_EQ(told, expected);
        EXPECT_EQ(lines("Project management", LogSeverity::Error), QStringList({ expected }));
        EXPECT_EQ(App::instance()->state(), App::PROJECT_CLOSED);
    }

    const QJsonObject datasets = inspected(file);
    // Also guards the loop below: if the Python reader failed, the object would be empty, the loop
    // would run zero times and the test would pass without checking anything.
    ASSERT_TRUE(datasets.contains("paint/scene.assbin")) << QJsonDocument(datasets).toJson().toStdString();
    ASSERT_TRUE(datasets.contains("resources.toc"));
    for (const QString& entry : datasets.keys()) {
        const int size = datasets.value(entry).toObject().value("size").toInt();
        // An empty dataset has no byte that could be damaged.
        if (size == 0)
            continue;
        SCOPED_TRACE(entry.toStdString());
        const QString damaged = dir.filePath("damaged.tlp");
        const QString saved = dir.filePath("saved.tlp");
        // The save of the previous round used the same name; removing it makes sure that the file
        // inspected later comes from this round.
        QFile::remove(saved);
        QByteArray bytes = whole;
        // Aims at the middle of the entry's data: an entry of 100 bytes at offset 2048 is hit at
        // byte 2098.
        const qint64 at = datasetOffset(file, entry) + size / 2;
        ASSERT_GT(at, 0);
        // Flips a single bit and keeps the length, so the container can still be read and only the
        // content of this entry no longer matches its checksum.
        bytes[int(at)] = char(bytes[int(at)] ^ 0x04);
        ASSERT_TRUE(writeFile(damaged, bytes));
        // Without the resources table the project cannot be opened at all, so this entry leads to
        // the open-failed box, while the others lead to the damaged-project box.
        const bool required = entry == "resources.toc";
        QString told;
        opened(damaged,
            required ? QStringLiteral("k7paint_open_failed_message_box")
                     : QStringLiteral("k7paint_damaged_project_message_box"),
            &told);
        EXPECT_TRUE(told.contains(QStringLiteral("'%1'").arg(entry))) << told.toStdString();
        if (required) {
            EXPECT_EQ(App::instance()->state(), App::PROJECT_CLOSED);
        } else {
            ASSERT_EQ(App::instance()->state(), App::PROJECT_LOADED);
            // The project is loaded but not tied to the damaged file, which is why the Save below
            // brings up a file dialog instead of writing in place.
            EXPECT_FALSE(App::instance()->project()->hasFile());
            EXPECT_EQ(lines("Project", LogSeverity::Error).filter("It is opened read only.").size(), 1);
            ModalAnswers saving;
            saving.thenFile(saved);
            trigger("SAVE_PROJECT", saving);
            EXPECT_EQ(App::instance()->project()->filePath(), saved);
            // The checksum must still fail in the new file. A fresh checksum over the damaged
            // bytes would make the damage look like valid data.
            EXPECT_EQ(inspected(saved).value(entry).toObject().value("checksum_ok"), QJsonValue(false));
            App::instance()->doAction(App::LOCK_PROJECT);
            App::instance()->doAction(App::CLOSE_PROJECT);
        }
        QFile kept(damaged);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll() == bytes) << "the damaged file is never written";
        EXPECT_EQ(inspected(damaged).value(entry).toObject().value("checksum_ok"), QJsonValue(false));
        // Drops what is left in the recorder, so that the next round counts only its own read-only
        // message.
        recorder->recorder->taken();
    }
}

// Starts from a list under the older key, recent_file_list, while the test's recentFiles() reads
// recent_files_list; the names differ by one letter.
TEST_F(ProjectManagementTest, RecentFilesKeepFifteenNewestFirstAndReadTheOlderKey)
{
    // Must come before start(), as the menu is filled from the settings when ProjectManagement is
    // created.
    QSettings().setValue("project_management/recent_file_list", QStringList({ "/old/a.tlp", "/old/b.tlp" }));
    start();
    QMenu* recent = nullptr;
    for (QAction* entry : gui->menu(K7GuiApplication_::FILE_MENU)->actions())
        if (entry->menu())
            recent = entry->menu();
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isEnabled());
    EXPECT_EQ(recent->actions().at(0)->text(), "/old/a.tlp");
    EXPECT_TRUE(recent->actions().at(1)->isVisible());
    // The menu keeps a fixed set of fifteen file actions and hides the unused ones; with two
    // stored files the third action, at index 2, is hidden.
    EXPECT_FALSE(recent->actions().at(2)->isVisible());

    // Missing files are reported, not opened, and leave the list as it is.
    recent->actions().at(1)->trigger();
    EXPECT_EQ(lines("Project management", LogSeverity::Error),
        QStringList({ "The selected location '/old/b.tlp' doesn't exist!" }));
    // Neither reading the older key nor the failed open writes the current one; it first appears
    // with a successful save.
    EXPECT_FALSE(QSettings().contains("project_management/recent_files_list"));

    // Saves to sixteen places: the oldest drops, the newest leads, and the current key is the one written.
    newProjectFromCube();
    QStringList saved;
    for (int i = 0; i < 16; ++i) {
        ModalAnswers answers;
        answers.thenFile(dir.filePath(QStringLiteral("copy%1").arg(i)));
        trigger("SAVE_AS_PROJECT_COPY", answers);
        // Prepending builds the expected order, newest first: copy15 down to copy0. The first
        // fifteen are copy15 to copy1, so copy0 has dropped out, and so have the two old entries.
        saved.prepend(dir.filePath(QStringLiteral("copy%1.tlp").arg(i)));
    }
    EXPECT_EQ(recentFiles(), saved.mid(0, 15));
    EXPECT_FALSE(App::instance()->project()->hasFile()) << "a copy leaves the project on its own file";
    // The same menu and actions are used as before the saves, so this shows that they are updated
    // in place.
    EXPECT_EQ(recent->actions().at(0)->data().toString(), saved.first());
    recent->actions().at(16)->trigger(); // "Clear"
    EXPECT_TRUE(recentFiles().isEmpty());
    EXPECT_FALSE(recent->isEnabled());
}

// The start-up project, for each command line: the queued call after applicationStarted decides.
TEST_F(ProjectManagementTest, TheStartUpProjectFollowsTheCommandLine)
{
    const QString existing = dir.filePath("existing.tlp");
    {
        start();
        newProjectFromCube();
        App::instance()->doAction(App::LOCK_PROJECT);
        ASSERT_TRUE(App::instance()->saveProject(existing));
        App::instance()->doAction(App::CLOSE_PROJECT);
        // The object that was there while the file was made is dropped, so that each case below
        // starts with its own.
        management.reset();
    }
    const QUrl mesh = QUrl::fromLocalFile(dir.filePath("cube.obj"));
    // An empty projectPath means that no project was named, and fromFile tells whether the project
    // must end up tied to a file. A new path gives false, as nothing is written until the first
    // Save. In the last case a named file that is missing leaves no project open, even though the
    // default is allowed.
    const struct
    {
        const char* name;
        bool defaultProject;
        bool withMesh;
        QString projectPath;
        App::State state;
        bool fromFile;
    } cases[] = {
        { "nothing", false, false, {}, App::PROJECT_CLOSED, false },
        { "default", true, false, {}, App::PROJECT_LOADED, false },
        { "mesh", false, true, {}, App::PROJECT_LOADED, false },
        { "mesh and a new path", false, true, dir.filePath("new.tlp"), App::PROJECT_LOADED, false },
        { "existing file", false, false, existing, App::PROJECT_LOADED, true },
        { "missing file, default", true, false, dir.filePath("gone.tlp"), App::PROJECT_CLOSED, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.defaultProject);
        ProjectSettings commandLine;
        if (c.withMesh)
            commandLine.meshUrl = mesh;
        // Settings and path must be in place before applicationStarted is emitted, because the
        // call it queues makes its choice from them.
        management->setCommandLineSettings(commandLine);
        management->setCommandLineProjectUrl(c.projectPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(c.projectPath));
        emit App::instance()->applicationStarted();
        // The signal only queues the call, so nothing may be open yet; processEvents() then
        // delivers it.
        EXPECT_EQ(App::instance()->state(), App::PROJECT_CLOSED) << "queued";
        QCoreApplication::processEvents();
        EXPECT_EQ(App::instance()->state(), c.state);
        if (c.state == App::PROJECT_LOADED) {
            EXPECT_EQ(App::instance()->project()->hasFile(), c.fromFile);
            ASSERT_NE(meshImport->sceneDocument()->scene(), nullptr);
            // Loaded by the handler connected in SetUp(), which shows that the start-up project
            // has published its scene.
            EXPECT_TRUE(meshImport->sceneDocument()->scene()->isLoaded());
        }
        if (QString(c.name) == "default") {
            EXPECT_TRUE(meshImport->sceneDocument()->scene()->validateMeshes());
            EXPECT_EQ(App::instance()->project()->resourcesDocument()->resources().size(), 7) << "the seven maps";
        }
        if (QString(c.name) == "mesh and a new path") {
            ModalAnswers none;
            trigger("SAVE_PROJECT", none);
            // The empty ModalAnswers would report a file dialog as unexpected, and the file on
            // disk proves that the path from the command line was used.
            EXPECT_TRUE(QFileInfo(c.projectPath).isFile()) << "the first Save goes there without a dialog";
        }
        if (QString(c.name).startsWith("missing")) {
            EXPECT_EQ(lines("Project management", LogSeverity::Error),
                QStringList({ QStringLiteral("The selected location '%1' doesn't exist!").arg(c.projectPath) }));
        }
        if (App::instance()->state() == App::PROJECT_LOADED) {
            App::instance()->doAction(App::LOCK_PROJECT);
            App::instance()->doAction(App::CLOSE_PROJECT);
        }
        recorder->recorder->taken();
        // Dropped here because start() builds the new object before it replaces the old one, and
        // an object left over would also be connected to applicationStarted.
        management.reset();
    }
    const ProjectSettings builtIn = ProjectManagement::defaultProjectSettings();
    EXPECT_EQ(builtIn.meshUrl->toString(), "qt:///k7paint/samples/default_mesh.fbx");
    // An ASSERT, since the check after it reads index 6, the last of the seven maps.
    ASSERT_EQ(builtIn.meshMaps->size(), 7);
    EXPECT_EQ(builtIn.meshMaps->at(6).toString(), "qt:///k7paint/samples/default_mesh_normal_base.png");
    EXPECT_EQ(builtIn.normalMapFormat, 0);
    EXPECT_EQ(builtIn.tangentSpaceMode, 0);
}

} // namespace
} // namespace Qvx::test
