// The new-project and project configuration dialogs on their real widgets, and the file-open filter.
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/NewProjectDialog.h"
#include "k7paint/src/ProjectEventFilter.h"
#include "k7paint/src/ProjectSettingsDialog.h"
#include "k7paint/src/ProjectTemplates.h"
#include "k7paint/tests/ModalAnswers.h"
#include "k7widgets/src/ElidedLabel.h"
#include "resources/src/ResourceImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileOpenEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// Clicked on its box, where the user clicks: the middle of a stretched check box is no part of it.
void clickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// EXPECT is used because ASSERT returns without a value and so does not fit a function that
// returns one. A wrong object name is therefore reported first, and the null pointer still goes
// back to the caller.
template <typename T> T* child(QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QPushButton* okButton(QWidget* dialog)
{
    return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
}

QStringList itemTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Shelves of a test: folders under a temporary one.
class FolderShelves : public TemplateShelves
{
public:
    // Shelf name to folder path. The name is shown to the user as well: a template a.tlt on the
    // shelf "starter" is listed as "a (starter)".
    QMap<QString, QString> folders;
    QMap<QString, QString> shelfFolders() const override { return folders; }
    QString defaultShelfFolder() const override { return {}; }
};

// The dialogs remember choices in QSettings and hand their results to the application singleton,
// and several hooks are global. Each test therefore starts with empty settings, and TearDown
// undoes whatever a test may have installed, so that the tests can run in any order.
class DialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings().clear();
    }
    void TearDown() override
    {
        setTemplateShelves(nullptr);
        // A test's chooser may hold references to its local variables, which are gone by now, so
        // it must not stay installed.
        detail::setOpenFileDialog(nullptr);
        QSettings().clear();
        // The project settings a dialog handed over are held by this instance; dropping it keeps
        // them out of the next test.
        App::destroyInstance();
    }
    // Makes an empty file with its parent folders and returns the absolute path, the form in which
    // the dialogs' paths are compared. The content stays empty because the tests depend on names
    // and folders; a template made this way also serves as an unreadable one.
    QString touch(const QString& relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(path).absoluteFilePath();
    }
    QTemporaryDir dir;
};

TEST_F(DialogsTest, ANewProjectStartsFromTheRememberedChoicesAndHandsItsSettingsOver)
{
    // Both UDIM choices stored: neither holds.
    QSettings().setValue("new_project/last_split_materials_per_udim", true);
    QSettings().setValue("new_project/last_split_meshes_per_udim", true);
    const QString mesh = touch("mesh/Model.FBX");
    NewProjectDialog dialog(mesh, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "New project");
    auto* resolution = child<QComboBox>(&dialog, "documentResolution");
    EXPECT_EQ(itemTexts(resolution), QStringList({ "128", "256", "512", "1024", "2048", "4096" }));
    EXPECT_EQ(resolution->currentText(), "1024");
    auto* normal = child<QComboBox>(&dialog, "normalMapFormat");
    EXPECT_EQ(itemTexts(normal), QStringList({ "DirectX", "OpenGL" }));
    // The item's data, not its position, is the stored value. DirectX stands first but hands over
    // 1 further down, so the 0 here belongs to OpenGL, the second item.
    EXPECT_EQ(normal->currentData().toInt(), 0);
    auto* templates = child<QComboBox>(&dialog, "templatesList");
    EXPECT_EQ(itemTexts(templates), QStringList({ "Select template..." }));
    EXPECT_FALSE(templates->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&dialog, "materialPerUdimCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dialog, "importCamerasCheckBox")->isChecked());
    // isHidden() asks whether the box itself was hidden, which differs from not being visible
    // because a parent is not shown.
    EXPECT_TRUE(child<QCheckBox>(&dialog, "meshPerUdimCheckBox")->isHidden());
    EXPECT_TRUE(okButton(&dialog)->isEnabled()) << "a mesh suffix in capitals";
    EXPECT_EQ(child<ElidedLabel>(&dialog, "meshFileName")->text(), mesh);

    // The user's gestures: 2048, DirectX, per fragment, per UDIM tile, no cameras.
    resolution->setCurrentIndex(resolution->findText("2048"));
    normal->setCurrentIndex(0);
    // Clicks toggle, so the values expected below depend on the initial states: the cameras box
    // starts checked and this round ends with it off, while the UDIM box starts unchecked and ends
    // on.
    clickBox(child<QCheckBox>(&dialog, "perFragBinormalCheckBox"));
    clickBox(child<QCheckBox>(&dialog, "materialPerUdimCheckBox"));
    clickBox(child<QCheckBox>(&dialog, "importCamerasCheckBox"));
    // Passes the settings to the application, stores the choices for the next dialog and returns
    // the chosen template's path, which is empty while "Select template..." is selected.
    const QString templatePath = dialog.apply(App::instance());
    EXPECT_TRUE(templatePath.isEmpty());
    const ProjectSettings handed = *App::instance()->projectSettings();
    EXPECT_EQ(handed.meshUrl, QUrl::fromLocalFile(mesh));
    // The resolution is handed over as a power of two: 2048 is 2 to the 11th, so 11; the default
    // 1024 would give 10.
    EXPECT_EQ(handed.defaultTextureResolution, 11);
    EXPECT_EQ(handed.normalMapFormat, 1);
    EXPECT_EQ(handed.tangentSpaceMode, 1);
    EXPECT_EQ(handed.splitMaterialsPerUDIM, true);
    EXPECT_EQ(handed.importCameras, false);
    EXPECT_EQ(handed.autoUpdate, true);
    // The field is optional, so "no maps" and "not stated" are different values; a new project has
    // to state its list even when nothing was added.
    ASSERT_TRUE(handed.meshMaps.has_value()) << "set even when empty";
    EXPECT_TRUE(handed.meshMaps->isEmpty());

    // The next dialog starts where this one ended.
    NewProjectDialog again(QString(), nullptr);
    // This dialog is never shown, so the stored choices have to be in the widgets once the
    // constructor returns.
    EXPECT_EQ(child<QComboBox>(&again, "documentResolution")->currentText(), "2048");
    EXPECT_EQ(child<QComboBox>(&again, "normalMapFormat")->currentText(), "DirectX");
    EXPECT_TRUE(child<QCheckBox>(&again, "perFragBinormalCheckBox")->isChecked());
    // Both UDIM choices were stored at the start of the test and cancelled each other out. The box
    // can be checked here only if apply() also replaced the stored per-mesh choice, not just the
    // per-material one.
    EXPECT_TRUE(child<QCheckBox>(&again, "materialPerUdimCheckBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&again, "importCamerasCheckBox")->isChecked());
    EXPECT_FALSE(okButton(&again)->isEnabled()) << "no mesh yet";
}

TEST_F(DialogsTest, TheMeshFileDecidesWhetherOkIsEnabled)
{
    // No file at all disables OK without an error, while a file of the wrong kind also shows the
    // error. The accepted suffix is the last one, in any case: "a.b.Obj" counts as obj.
    // "scene.glb" is refused although "scene.gltf" is accepted.
    const struct
    {
        const char* name;
        bool ok;
        bool error;
    } cases[] = { { "", false, false }, { "notes.txt", false, true }, { "scene.glb", false, true },
        { "scene.gltf", true, false }, { "a.b.Obj", true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QString(c.name).isEmpty() ? QString() : touch(c.name);
        NewProjectDialog dialog(path, nullptr);
        // Needed for the visibility check: isVisible() is false for every child of a window that
        // has not been shown.
        dialog.show();
        EXPECT_EQ(okButton(&dialog)->isEnabled(), c.ok);
        auto* error = child<QLabel>(&dialog, "formatErrorLabel");
        EXPECT_EQ(error->isVisible(), c.error);
        // Text and property are the same in every row, including those where the label is hidden;
        // only its visibility follows the file.
        EXPECT_EQ(error->text(),
            "Unsupported mesh file format. Supported formats are *.fbx *.abc *.obj *.dae *.ply and *.gltf.");
        EXPECT_EQ(error->property("error").toBool(), true);
    }
    // "Select..." asks through the mesh chooser; cancelling it clears the file and disables OK.
    QStringList asked;
    // Stands in for the file dialog, so the click returns at once. It records the folder argument,
    // and its empty return value is what a cancelled dialog gives.
    detail::setOpenFileDialog([&asked](QWidget*, const QString&, const QString& folder, const QString&) {
        asked << folder;
        return QString();
    });
    const QString mesh = touch("cube.obj");
    NewProjectDialog dialog(mesh, nullptr);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "meshSelect"), Qt::LeftButton);
    // The chooser is given the path of the current mesh file itself, not of the folder around it.
    EXPECT_EQ(asked, QStringList({ QUrl::fromLocalFile(mesh).path() }));
    EXPECT_FALSE(okButton(&dialog)->isEnabled());
    EXPECT_TRUE(child<ElidedLabel>(&dialog, "meshFileName")->text().isEmpty());
}

// "Add" asks for images where the last import was; the chosen maps list in order, twice when chosen twice,
// and reach the project's settings; "Clear" empties the list.
TEST_F(DialogsTest, AddListsTheChosenMapsInOrderAndApplyHandsThemOver)
{
    const QString mesh = touch("cube.obj");
    const QString ao = touch("maps/cube_ambient_occlusion.png");
    const QString curvature = touch("maps/cube_curvature.png");
    const QString elsewhere = touch("other/cube_id.png");
    // Seeds the remembered import folder before the dialog opens, so the first chooser has a known
    // place to start.
    QSettings().setValue("resource_import/files_location", QFileInfo(ao).absolutePath());
    NewProjectDialog dialog(mesh, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* add = child<QPushButton>(&dialog, "addMaps");
    auto* list = child<QListView>(&dialog, "maps");
    // Reads the rows through the view's model, so the order compared below is the order the user
    // sees.
    const auto listed = [list] {
        QStringList paths;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            paths << list->model()->index(row, 0).data().toString();
        return paths;
    };
    // The click returns only after the chooser has closed, because the dialog runs its own event
    // loop and the timer of ModalAnswers acts inside it. The answers must therefore be queued
    // before this is called; with none queued, the chooser is closed and reported as unexpected.
    const auto addWith = [add](ModalAnswers& answers) {
        QTest::mouseClick(add, Qt::LeftButton);
        answers.finish();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(',').toStdString();
    };

    QString caption;
    QString folder;
    QStringList filters;
    {
        // Each import has its own block, so the destructor puts the native dialog setting back
        // before the next ModalAnswers reads it.
        ModalAnswers answers;
        // Written out instead of using thenFiles(), because the title, folder and filters have to
        // be read while the chooser is open. Accepting comes last, as it changes the folder and
        // closes the window.
        answers.then("QFileDialog", [&](QWidget* widget) {
            auto* chooser = qobject_cast<QFileDialog*>(widget);
            caption = chooser->windowTitle();
            folder = chooser->directory().absolutePath();
            filters = chooser->nameFilters();
            ModalAnswers::acceptFiles(chooser, { ao, curvature });
        });
        addWith(answers);
    }
    EXPECT_EQ(caption, "Import images");
    EXPECT_EQ(folder, QFileInfo(ao).absolutePath()) << "where the last import was";
    EXPECT_EQ(filters, QStringList({ imageFileFilter() }));
    EXPECT_EQ(listed(), QStringList({ ao, curvature }));

    // A cancelled chooser adds nothing and keeps the folder; one more map, from elsewhere, moves it there.
    {
        ModalAnswers answers;
        answers.thenFile(QString());
        addWith(answers);
    }
    EXPECT_EQ(listed(), QStringList({ ao, curvature }));
    // The folder is remembered only when files were accepted; a cancelled chooser must leave it
    // alone.
    EXPECT_EQ(QSettings().value("resource_import/files_location").toString(), QFileInfo(ao).absolutePath());
    {
        ModalAnswers answers;
        answers.thenFiles({ elsewhere });
        addWith(answers);
    }
    EXPECT_EQ(QSettings().value("resource_import/files_location").toString(), QFileInfo(elsewhere).absolutePath());
    {
        ModalAnswers answers;
        answers.thenFiles({ ao });
        addWith(answers);
    }
    EXPECT_EQ(listed(), QStringList({ ao, curvature, elsewhere, ao })) << "a map chosen twice is listed twice";
    // The latest accepted import decides the folder, even when its file was already in the list:
    // it goes from "maps" to "other" and back to "maps".
    EXPECT_EQ(QSettings().value("resource_import/files_location").toString(), QFileInfo(ao).absolutePath());

    ASSERT_TRUE(okButton(&dialog)->isEnabled());
    dialog.apply(App::instance());
    const auto urls = [](const QStringList& paths) {
        QList<QUrl> all;
        for (const QString& path : paths)
            all << QUrl::fromLocalFile(path);
        return all;
    };
    // Order and repetition both survive the way into the settings: four rows give four addresses,
    // with the first and the last the same.
    EXPECT_EQ(App::instance()->projectSettings()->meshMaps, urls({ ao, curvature, elsewhere, ao }));

    QTest::mouseClick(child<QPushButton>(&dialog, "clearMaps"), Qt::LeftButton);
    EXPECT_TRUE(listed().isEmpty());
    dialog.apply(App::instance());
    // After "Clear", a second apply() has to replace the four maps handed over before. The
    // comparison is with an empty list held by the optional, so an unset value would fail as well.
    EXPECT_EQ(App::instance()->projectSettings()->meshMaps, QList<QUrl>());
}

// Templates count only inside a folder named "templates"; a chosen template's settings show, and choosing
// "Select template..." afterwards keeps them.
TEST_F(DialogsTest, TemplatesComeFromTheShelvesTemplatesFolders)
{
    auto shelves = std::make_shared<FolderShelves>();
    shelves->folders = { { "starter", dir.filePath("starter") }, { "yours", dir.filePath("yours") } };
    touch("starter/root.tlt"); // the shelf root: never a template
    const QString b = touch("starter/templates/b.tlt");
    const QString a = touch("starter/templates/deep/a.tlt");
    touch("starter/other/c.tlt"); // not under "templates"
    touch("yours/templates/readme.txt");
    setTemplateShelves(shelves);
    const QMap<QString, QStringList> found = availableTemplates();
    // The shelf "yours" has a templates folder but only a text file in it, so it gets no entry at
    // all rather than an empty list.
    ASSERT_EQ(found.keys(), QStringList({ "starter" }));
    QStringList paths = found["starter"];
    // The order in which the folders are searched is not part of the test. Sorted by path, b.tlt
    // comes before deep/a.tlt, hence b first below, whereas the dialog lists by name and puts a
    // first.
    paths.sort();
    EXPECT_EQ(paths, QStringList({ b, a }));

    // Points to a file that was never made; the dialog has to fall back to "Select template..."
    // instead of selecting or adding it.
    QSettings().setValue("new_project/last_template", dir.filePath("gone.tlt"));
    NewProjectDialog dialog(QString(), nullptr);
    auto* list = child<QComboBox>(&dialog, "templatesList");
    EXPECT_EQ(itemTexts(list), QStringList({ "Select template...", "a (starter)", "b (starter)" }));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->currentIndex(), 0) << "a remembered template that is gone";
    list->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for the user's own choice, so
    // the signal is sent by hand to complete the gesture.
    emit list->activated(2);
    // Position 2 is "b (starter)". Its file is empty, so there are no settings to show, yet the
    // path is still returned and remembered.
    EXPECT_EQ(dialog.apply(App::instance()), b) << "an unreadable template stays selected";
    EXPECT_EQ(QSettings().value("new_project/last_template").toString(), b);
    EXPECT_EQ(readTemplateSettings(b).isEmpty(), true);
}

TEST_F(DialogsTest, TheConfigurationDialogReportsOnlyWhatChanged)
{
    const QUrl project = QUrl::fromLocalFile(dir.filePath("p.tlp"));
    // The mesh address continues the project's own address, which is how the dialog can tell that
    // the mesh is stored inside the project. Neither file exists on disk.
    const QUrl inside = QUrl(project.toString() + "/paint/scene.assbin");
    {
        // Inside the project: no file name, OK enabled; the import options wait for a new mesh.
        ProjectSettingsDialog dialog(inside, QUrl(), 0, 0, project, false, true, true, false, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), "Project configuration");
        EXPECT_TRUE(child<ElidedLabel>(&dialog, "meshFileName")->text().isEmpty());
        EXPECT_TRUE(okButton(&dialog)->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(&dialog, "materialPerUdimCheckBox")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(&dialog, "materialPerUdimCheckBox")->isChecked()) << "both flags: neither";
        EXPECT_FALSE(child<QCheckBox>(&dialog, "updateMesh")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(&dialog, "updateMesh")->isChecked()) << "nothing to keep strokes with";
        auto* normal = child<QComboBox>(&dialog, "normalMapFormat");
        // The format goes from 0 to 1 and back to 0. The result compares with the initial value,
        // so a choice that was touched but restored is not reported as a change. findData()
        // selects by value, independent of the order of the items.
        normal->setCurrentIndex(normal->findData(1));
        normal->setCurrentIndex(normal->findData(0));
        const ProjectSettingsDialog::Result unchanged = dialog.result();
        EXPECT_FALSE(unchanged.normalMapFormat.has_value()) << "back to the initial value";
        EXPECT_FALSE(unchanged.newMeshUrl.has_value());
        clickBox(child<QCheckBox>(&dialog, "perFragBinormalCheckBox"));
        normal->setCurrentIndex(normal->findData(1));
        const ProjectSettingsDialog::Result changed = dialog.result();
        // The field is optional, and comparing it with 1 fails when it is unset, so this checks
        // both that the change is reported and its value.
        EXPECT_EQ(changed.normalMapFormat, 1);
        EXPECT_EQ(changed.tangentSpaceMode, 1);
    }
    {
        // A proposed ".png": OK disabled and the error shown; a mesh chosen then enables it again.
        const QUrl png = QUrl::fromLocalFile(touch("photo.png"));
        // The second address is the proposed mesh, which the dialog judges at once, without a
        // click on the chooser. The first flag is true here and false in the block above.
        ProjectSettingsDialog dialog(inside, png, 0, 0, project, true, false, false, false, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_FALSE(okButton(&dialog)->isEnabled());
        EXPECT_TRUE(child<QLabel>(&dialog, "formatErrorLabel")->isVisible());
        EXPECT_TRUE(child<QCheckBox>(&dialog, "updateMesh")->isEnabled());
        const QString mesh = touch("new.obj");
        // Captures the path by value, since the hook stays installed until TearDown, after this
        // block's variables are gone.
        detail::setOpenFileDialog([mesh](QWidget*, const QString&, const QString&, const QString&) { return mesh; });
        QTest::mouseClick(child<QPushButton>(&dialog, "meshSelect"), Qt::LeftButton);
        EXPECT_TRUE(okButton(&dialog)->isEnabled());
        EXPECT_FALSE(child<QLabel>(&dialog, "formatErrorLabel")->isVisible());
        EXPECT_EQ(child<ElidedLabel>(&dialog, "meshFileName")->text(), mesh);
        clickBox(child<QCheckBox>(&dialog, "materialPerUdimCheckBox"));
        const ProjectSettingsDialog::Result result = dialog.result();
        EXPECT_EQ(result.newMeshUrl, QUrl::fromLocalFile(mesh));
        // The updateMesh box is never clicked here, so the strokes are kept because of the state
        // the dialog itself gave it.
        EXPECT_TRUE(result.preserveStrokes);
        EXPECT_TRUE(result.splitMaterialsPerUDIM);
        EXPECT_FALSE(result.splitMeshesPerUDIM);
    }
}

// What the filter does with each event, project state and file: synthetic events, as Linux sends no open
// requests.
class Target : public QObject
{
    Q_OBJECT
public:
    // Each call is recorded as slot name and file name. Target is unrelated to the application's
    // classes, so the filter can reach these slots only by name through the meta-object; a slot
    // renamed here or in the filter would no longer be recorded.
    QStringList calls;
public slots:
    void openProject(const QUrl& url) { calls << "openProject " + url.fileName(); }
    void newProject(const QUrl& url) { calls << "newProject " + url.fileName(); }
    void onEditMeshSettings(const QUrl& url) { calls << "onEditMeshSettings " + url.fileName(); }
};

TEST_F(DialogsTest, DroppedAndOpenedFilesGoWhereTheirKindBelongs)
{
    Target meshImport;
    Target management;
    QStringList launched;
    // Records the arguments instead of starting a process, and reports success.
    ProjectEventFilter::setLauncher([&launched](const QString&, const QStringList& arguments) {
        launched << arguments;
        return true;
    });
    // Nothing else in the test installs the filter, so constructing it has to be enough for it to
    // see the events sent to the window.
    ProjectEventFilter filter(&meshImport, &management);
    // Drags reach only windows that take drops, as the main window does.
    QWidget window;
    window.setAcceptDrops(true);
    window.show();
    // Sends one drag or drop to the window and tells whether it was taken, which needs both a true
    // return from sendEvent() and an accepted event.
    const auto drop = [&window](QEvent::Type type, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const bool consumed = [&] {
            if (type == QEvent::Drop) {
                // A drop ends a drag that entered first.
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&window, &enter);
                QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                return QCoreApplication::sendEvent(&window, &event) && event.isAccepted();
            }
            QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            return QCoreApplication::sendEvent(&window, &event) && event.isAccepted();
        }();
        // Delivers calls that were queued rather than made directly, so that they are recorded
        // before the caller compares.
        QCoreApplication::processEvents();
        return consumed;
    };
    // None of these files exists: the kind is judged by the suffix alone, and the capitals check
    // that case does not matter.
    const QUrl project = QUrl::fromLocalFile("/work/Painted.TLP");
    const QUrl mesh = QUrl::fromLocalFile("/work/Model.FBX");
    const QUrl image = QUrl::fromLocalFile("/work/photo.png");
    // No project is open in any row, so a mesh starts a new project. A drag that enters is
    // accepted but calls nothing; only the drop acts. A mesh and a project are each taken alone
    // but refused together.
    const struct
    {
        QList<QUrl> urls;
        QEvent::Type type;
        bool accepted;
        QString call; // on mesh import (m:) or project management (p:), closed project
    } cases[] = {
        { { project }, QEvent::DragEnter, true, {} },
        { { project }, QEvent::Drop, true, "p:openProject Painted.TLP" },
        { { mesh }, QEvent::Drop, true, "p:newProject Model.FBX" },
        { { image }, QEvent::Drop, false, {} },
        { { mesh, project }, QEvent::Drop, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        meshImport.calls.clear();
        management.calls.clear();
        EXPECT_EQ(drop(c.type, c.urls), c.accepted);
        // Cuts off the two-character prefix: "p:newProject Model.FBX" is compared as "newProject
        // Model.FBX". A row without a call is checked against the management target, whose list
        // must then be empty.
        const QStringList expected = c.call.isEmpty() ? QStringList() : QStringList({ c.call.mid(2) });
        EXPECT_EQ(c.call.startsWith("m:") ? meshImport.calls : management.calls, expected);
    }
    // While a modal window is up, nothing is taken.
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QTest::qWait(50);
    // Whether the window has become the active modal one by now depends on the platform, so the
    // check is made only when it has.
    if (QApplication::activeModalWidget() == &modal) {
        EXPECT_FALSE(drop(QEvent::Drop, { project }));
    }
    // Has to go before the next event is sent, as the filter takes nothing while a modal window is
    // up.
    modal.hide();

    // An open request with no project open goes straight to openProject, whatever the file's kind.
    management.calls.clear();
    QFileOpenEvent open(QStringLiteral("/work/anything.txt"));
    EXPECT_TRUE(QCoreApplication::sendEvent(&window, &open));
    // No events are processed between sending and comparing, so this call has to be made directly,
    // while the event is being handled.
    EXPECT_EQ(management.calls, QStringList({ "openProject anything.txt" }));
    // Covers the whole test: with no project open, neither the drops nor the open request may
    // start another process.
    EXPECT_TRUE(launched.isEmpty());
    // The launcher is static and refers to a local list, so it must be removed before the test
    // returns; TearDown does not do it.
    ProjectEventFilter::setLauncher(nullptr);
}

} // namespace
} // namespace Qvx::test

#include "ProjectDialogsTest.moc"
