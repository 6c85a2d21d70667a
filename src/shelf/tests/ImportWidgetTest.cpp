/*
 * Tests the import form, the dialog around it and the drops that open it, using real files in
 * temporary folders, a real shelf agent and the application's project object. The fixture sets up
 * one writable shelf and a session container, and its helpers write files, read rows and answer
 * menus. Rows load their files in the background, so tests wait for loaded() before they rely on a
 * row's state. Menus and message boxes block the click that opens them, so their answers are
 * prepared before the click.
 */
#include "shelf/src/ImportWidget.h"
#include "shelf/src/ImportDialog.h"
#include "shelf/src/ShelfResourcesviewDelegate.h"

#include "archive/src/FileSystemArchive.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/SessionResourceContainer.h"
#include "k7paint/tests/ModalAnswers.h"
#include "log/tests/RecordingDelegate.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourcesContainer.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "shelfagent/tests/ShelfAgentTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QToolButton>
#include <QtConcurrent>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx {
namespace {

using namespace ShelfAgentTest;

// Item data roles through which the tests read and write the list's rows. They have to agree with
// the ones the widget uses: a differing number would read an empty value instead of failing to
// build.
constexpr int PathRole = Qt::UserRole;
constexpr int DisplayNameRole = Qt::UserRole + 1;
constexpr int PrefixRole = Qt::UserRole + 2;
constexpr int UsageRole = Qt::UserRole + 3;
constexpr int ItemWidgetRole = Qt::UserRole + 4;

// The application's session container: resources written into a container of their own.
class TestSessionContainer final : public SessionResourceContainer
{
public:
    TestSessionContainer(const QString& name, const QString& folder)
        : archive_(QUrl::fromLocalFile(folder), AbstractArchive::ReadWrite)
        , mounted_(archive_.mount())
        , container_(name, 1, &archive_)
    {
    }
    WeakRef<AbstractResource> importResource(Owner<AbstractResource> owner) override
    {
        return container_.add(std::move(owner), ResourcesContainer::SaveIntoContainer);
    }

private:
    // The order of these three members matters: the archive is built and mounted before the
    // container receives its address, and the container is destroyed before the archive it points
    // to.
    FileSystemArchive archive_;
    // Holds the result of mount() so that mounting can take place in the initialiser list, between
    // the other two members.
    bool mounted_;
    ResourcesContainer container_;
};

// Gives each test a fresh application state, an agent whose default shelf is the writable "user",
// and a folder for the files to import. The form itself is built by make(), so a test can arrange
// projects and shelves beforehand.
struct ImportWidgetTest : ShelvesFixture
{
    ImportWidgetTest()
    {
        // With this search path "style:shelf/icons/a.svg" is looked up as ":/shelf/icons/a.svg",
        // among the compiled-in resources.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        // The application reads local files through the archive of the "file:///" scheme.
        EXPECT_TRUE(fileScheme.mount());
        K7AppState::resetInstance();
        shelfRoot = folder(QStringLiteral("user"));
        agent = std::make_unique<ShelfAgent_>();
        EXPECT_TRUE(agent->addShelf(QStringLiteral("user"), QDir(shelfRoot), false));
        agent->setDefaultShelf(QStringLiteral("user"));
        files = folder(QStringLiteral("files"));
        // The session folder is created once, here, and captured by value; each container the
        // factory makes later writes into that same folder.
        K7CoreApplication_::setSessionContainerFactory(
            [session = folder(QStringLiteral("session"))](
                const QString& name) { return std::make_unique<TestSessionContainer>(name, session); });
    }
    // Takes things down from the user interface inwards: the forms first, then the project, the
    // session container and the agent they work with. The factory and the application state are
    // process-wide, so they are reset for the next test.
    ~ImportWidgetTest() override
    {
        widget.reset();
        // A form opened through showImportDialog() is not owned by `widget`. Deleting its window
        // removes the dialog together with the form.
        if (ImportWidget* open = openImportWidget())
            delete open->window();
        closeProject();
        K7CoreApplication_::instance()->releaseApplicationContainer();
        agent.reset();
        K7CoreApplication_::setSessionContainerFactory({});
        K7AppState::resetInstance();
    }

    // Locks the project, closes it and checks that none is left. Does nothing without a project,
    // so it may be called whether or not the test made one.
    static void closeProject()
    {
        K7CoreApplication_* core = K7CoreApplication_::instance();
        if (!core->project())
            return;
        core->doAction(K7CoreApplication_::LOCK_PROJECT);
        core->doAction(K7CoreApplication_::CLOSE_PROJECT);
        EXPECT_FALSE(core->project());
    }
    // Replaces an earlier form, if there is one. The form is shown because isVisible() is false
    // for every child of a hidden window, which would make the visibility checks meaningless.
    ImportWidget& make()
    {
        widget = std::make_unique<ImportWidget>();
        widget->show();
        return *widget;
    }
    template <typename T> T* child(const char* name) const { return widget->findChild<T*>(QString::fromLatin1(name)); }
    QListWidget* list() const { return child<QListWidget>("files"); }
    // The display names in row order, hidden rows included, so a comparison also checks the
    // sorting.
    QStringList names() const
    {
        QStringList shown;
        for (int i = 0; i < list()->count(); ++i)
            shown << list()->item(i)->data(DisplayNameRole).toString();
        return shown;
    }
    QWidget* rowWidget(int index) const
    {
        // The row's widget is stored in the item's data as a QObject pointer, hence the cast back.
        return qobject_cast<QWidget*>(list()->item(index)->data(ItemWidgetRole).value<QObject*>());
    }
    QStringList filterTexts() const
    {
        QStringList texts;
        auto* filters = child<QComboBox>("filters");
        for (int i = 0; i < filters->count(); ++i)
            texts << filters->itemText(i);
        return texts;
    }
    // Every row's load has ended: the loading icon is gone or shows its warning tool tip.
    bool loaded() const
    {
        // An empty list counts as loaded. A row holds the wait up only while it has an icon label
        // whose tool tip is still empty.
        for (int i = 0; i < list()->count(); ++i) {
            auto* icon = rowWidget(i)->findChild<QLabel*>(QStringLiteral("icon"));
            if (icon && icon->toolTip().isEmpty())
                return false;
        }
        return true;
    }
    QString png(const QString& relative, int seed = 1)
    {
        writePng(files + "/" + relative, seed);
        return files + "/" + relative;
    }
    QString text(const QString& relative, const QByteArray& bytes)
    {
        writeFile(files + "/" + relative, bytes);
        return files + "/" + relative;
    }
    QString shader() { return text(QStringLiteral("glow.glsl"), "void shade(V2F inputs) {}\n"); }
    void chooseDestination(int value)
    {
        // Looked up by the entry's data, not its position: the project's entry appears only while
        // a project is open and shifts the shelf's from index 1 to 2. An unknown value gives -1
        // and so clears the choice.
        auto* selector = child<QComboBox>("location_selector");
        selector->setCurrentIndex(selector->findData(value));
    }
    // Picks `entry` from the usage menu the next click opens; an empty entry dismisses it. The entries
    // offered go to `offered`.
    void answerMenu(const QString& entry, QStringList* offered)
    {
        // Must be called before the click, which does not return until the menu has closed; the
        // timer fires inside the menu's own event loop. `offered` is written from there and has to
        // live until then. The widget owns the timer, so one that never met a menu goes with it.
        auto* timer = new QTimer(widget.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, entry, offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the keys are sent, so that one call answers one menu.
            timer->stop();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                *offered << action->text();
                if (action->text() == entry)
                    chosen = action;
            }
            if (chosen) {
                // Return triggers the active action, so the wanted one is made active first.
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        timer->start();
    }

    // Declared before the agent and the form, and so destroyed after both of them.
    FileSystemArchive fileScheme { QUrl(QStringLiteral("file:///")), AbstractArchive::ReadWrite };
    QString shelfRoot;
    QString files;
    std::unique_ptr<ShelfAgent_> agent;
    std::unique_ptr<ImportWidget> widget;
};

// Checks the entries of the destination box in three situations: shelf only, with an open project,
// and with a default shelf that cannot be written. The shelf's entry is listed in the last case
// too, but disabled and with a tool tip that says why.
TEST_F(ImportWidgetTest, FormStartsWithoutDestinationAndOffersAWritableShelfOnly)
{
    struct Case
    {
        bool project;
        bool readOnlyShelf;
        QStringList texts;
        bool shelfEnabled;
    };
    // The read-only case has to come last: it changes the agent's default shelf, and nothing in
    // the loop changes it back.
    const std::vector<Case> cases = {
        { false, false, { "current session", "shelf 'user'" }, true },
        { true, false, { "current session", "project 'Untitled'", "shelf 'user'" }, true },
        { false, true, { "current session", "shelf 'system'" }, false },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.texts.join(QLatin1Char(',')).toStdString());
        if (row.project) {
            ASSERT_TRUE(K7CoreApplication_::instance()->createProject(QString()));
        }
        if (row.readOnlyShelf) {
            // A kernel directory in which no file can be created, even by root, so the shelf is
            // read-only whoever runs the test.
            ASSERT_TRUE(
                agent->addShelf(QStringLiteral("system"), QDir(QStringLiteral("/sys/devices/system/cpu")), false));
            agent->setDefaultShelf(QStringLiteral("system"));
        }
        make();
        EXPECT_EQ(widget->objectName(), QStringLiteral("ImportWidget"));
        EXPECT_EQ(widget->windowTitle(), QStringLiteral("Form"));
        EXPECT_EQ(child<QToolButton>("add_files")->text(), QStringLiteral("Add resources"));
        EXPECT_FALSE(child<QToolButton>("del_files")->isEnabled());
        EXPECT_FALSE(child<QWidget>("import_progress_bar")->isVisible());
        EXPECT_FALSE(child<QWidget>("importing_resources_label")->isVisible());
        auto* selector = child<QComboBox>("location_selector");
        auto* button = child<QPushButton>("import_button");
        // No destination is chosen at first, which keeps the import button disabled until the user
        // picks one.
        EXPECT_EQ(selector->currentIndex(), -1);
        EXPECT_FALSE(button->isEnabled());
        QStringList texts;
        for (int i = 0; i < selector->count(); ++i)
            texts << selector->itemText(i);
        EXPECT_EQ(texts, row.texts);
        auto* model = qobject_cast<QStandardItemModel*>(selector->model());
        // The shelf is the last entry in every case: index 1 of two, or 2 of three when a project
        // is open.
        const QStandardItem* shelf = model->item(selector->count() - 1);
        EXPECT_EQ(shelf->isEnabled(), row.shelfEnabled);
        EXPECT_EQ(shelf->isSelectable(), row.shelfEnabled);
        EXPECT_EQ(shelf->toolTip(),
            row.shelfEnabled
                ? QStringLiteral("Import in the default writable shelf (can be changed in Tavrel Limnex preferences)")
                : QStringLiteral("Import disabled because we can't write in the default shelf. See log for details"));
        selector->setCurrentIndex(0);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(selector->toolTip(),
            QStringLiteral(
                "Import for session only, those resources will be lost at the next launch of Tavrel Limnex"));
        // The form goes before the project, and the project is closed so that the next case starts
        // without one.
        widget.reset();
        closeProject();
    }
}

// Checks that display names are relative to the deepest folder all rows share, that they are
// worked out again when that folder changes, and that a path given twice makes one row.
TEST_F(ImportWidgetTest, RowsShowNamesBelowTheirCommonFolderSortedAndListedOnce)
{
    make();
    const QString x = png(QStringLiteral("a/b/x.png"));
    widget->addPaths({ x });
    // A single file's common folder is its own, a/b, which leaves just the file name.
    EXPECT_EQ(names(), QStringList { "x.png" });
    const QString y = png(QStringLiteral("a/c/y.png"));
    const QString z = png(QStringLiteral("a/b/bz.png"));
    widget->addPaths({ y, z, x, y, text(QStringLiteral("a/notes.txt"), "no resource") });
    // With a/c/y.png added the common folder shrinks to a, so x.png becomes b/x.png. The repeated
    // x and y add no rows, and neither does notes.txt, which is no resource.
    EXPECT_EQ(names(), QStringList({ "b/bz.png", "b/x.png", "c/y.png" }));
    // The full path stays in its own role, whatever the display name has become.
    EXPECT_EQ(list()->item(1)->data(PathRole).toString(), x);
    EXPECT_TRUE(list()->item(1)->text().isEmpty());
    EXPECT_STREQ(rowWidget(0)->metaObject()->className(), "Qvx::ItemWidget");
    // The loads run in the background; the test lets them end before the form is destroyed.
    EXPECT_TRUE(QTest::qWaitFor([this] { return loaded(); }, 30000));
}

TEST_F(ImportWidgetTest, FiltersCountUsagesAndHideOtherRows)
{
    make();
    widget->addPaths({ png(QStringLiteral("one.png"), 1), png(QStringLiteral("two.png"), 2), shader() });
    // A PNG fits several usages and so starts as undefined, while a shader file has one and gets
    // it at once: three rows, one shader, two undefined.
    EXPECT_EQ(filterTexts(), QStringList({ "All imported resources (3)", "shader (1)", "undefined (2)" }));
    list()->selectAll();
    EXPECT_TRUE(child<QToolButton>("del_files")->isEnabled());
    // Index 1 is "shader (1)". All rows were selected before, so this also checks that rows hidden
    // by the filter lose their selection and cannot be edited or removed unseen.
    child<QComboBox>("filters")->setCurrentIndex(1);
    for (int i = 0; i < list()->count(); ++i) {
        const bool isShader = list()->item(i)->data(UsageRole).toString() == QStringLiteral("shader");
        EXPECT_EQ(list()->item(i)->isHidden(), !isShader) << i;
        EXPECT_EQ(list()->item(i)->isSelected(), isShader) << i;
    }
    // A new row keeps the chosen filter.
    widget->addPaths({ png(QStringLiteral("three.png"), 3) });
    // The choice survives although the entries' counts change: three.png raises the total from 3
    // to 4 and undefined from 2 to 3.
    EXPECT_EQ(child<QComboBox>("filters")->currentText(), QStringLiteral("shader (1)"));
    EXPECT_EQ(filterTexts(), QStringList({ "All imported resources (4)", "shader (1)", "undefined (3)" }));
}

// Drops a folder tree, a file of no known kind and a web address, and checks both the list of
// importable paths and what the form does with the events.
TEST_F(ImportWidgetTest, DropsWalkFiveFolderLevelsAndRefuseUnknownKinds)
{
    QStringList expected;
    QString deep = QStringLiteral("drop");
    // Level 0 lies in drop itself, level 4 four folders further down. The sixth file, level 5, is
    // one folder too deep and must not turn up.
    for (int level = 0; level < 6; ++level) {
        const QString path = png(deep + QStringLiteral("/level%1.png").arg(level), level);
        if (level < 5)
            expected << path;
        deep += QStringLiteral("/sub");
    }
    // Neither this file in a hidden folder nor the text file beside it is added to `expected`, so
    // finding either one fails the comparison.
    png(QStringLiteral("drop/.hidden/skipped.png"));
    text(QStringLiteral("drop/readme.txt"), "text");
    const QString unknown = text(QStringLiteral("other.txt"), "text");

    struct Case
    {
        QList<QUrl> urls;
        QStringList paths;
    };
    const std::vector<Case> cases = {
        { { QUrl::fromLocalFile(files + "/drop") }, expected },
        { { QUrl::fromLocalFile(unknown) }, {} },
        { { QUrl(QStringLiteral("https://example.invalid/x.png")) }, {} },
    };
    make();
    for (const Case& row : cases) {
        QMimeData mime;
        mime.setUrls(row.urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Cleared beforehand, so that an accepted event afterwards can only be the form's doing.
        enter.setAccepted(false);
        EXPECT_EQ(ImportWidget::importablePaths(&enter), row.paths);
        // The filter returns true for refused drags as well: the event is used up either way, and
        // only its accepted flag tells the outcome.
        EXPECT_TRUE(widget->eventFilter(widget.get(), &enter));
        EXPECT_EQ(enter.isAccepted(), !row.paths.isEmpty());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        EXPECT_TRUE(widget->eventFilter(widget.get(), &drop));
    }
    // The five images of the folder tree; the other two cases added no rows.
    EXPECT_EQ(list()->count(), 5);
    EXPECT_TRUE(QTest::qWaitFor([this] { return loaded(); }, 30000));
}

TEST_F(ImportWidgetTest, RowsStartWithTheirOnlyUsageAndWarnWhenTheFileCannotBeRead)
{
    make();
    const QString gone = png(QStringLiteral("gone.png"));
    const QString fake = text(QStringLiteral("fake.png"), "not an image");
    // The file disappears before its row's load can start: every thread of the pool is held meanwhile.
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore started;
    QSemaphore release;
    // One blocking task for each pool thread. Once all of them have reported through `started`, a
    // load queued now cannot begin until `release` is raised.
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        QtConcurrent::run(pool, [&] {
            started.release();
            release.acquire();
        });
    started.acquire(pool->maxThreadCount());
    widget->addPaths({ shader(), png(QStringLiteral("fine.png")), fake, gone });
    // Removed after its row was added but before any load could run, so the row exists and its
    // load finds no file.
    QFile::remove(gone);
    release.release(pool->maxThreadCount());
    EXPECT_TRUE(QTest::qWaitFor([this] { return loaded(); }, 30000));
    QMap<QString, QPair<QString, QString>> byName;
    for (int i = 0; i < list()->count(); ++i) {
        auto* icon = rowWidget(i)->findChild<QLabel*>(QStringLiteral("icon"));
        // Records the usage shown on the row's button and the icon's state; a row without an icon
        // label has loaded successfully.
        byName[list()->item(i)->data(DisplayNameRole).toString()]
            = { rowWidget(i)->findChild<QPushButton*>()->text(), icon ? icon->toolTip() : QStringLiteral("loaded") };
    }
    const QString warning = QStringLiteral("An error occurred while opening this resource. It can't be imported");
    EXPECT_EQ(byName.value("glow.glsl"), qMakePair(QStringLiteral("shader"), QStringLiteral("loaded")));
    EXPECT_EQ(byName.value("fine.png"), qMakePair(QStringLiteral("undefined"), QStringLiteral("loaded")));
    // Rows are accepted by file name, so text in a .png gets a row; the wrong content shows only
    // when the load fails.
    EXPECT_EQ(byName.value("fake.png"), qMakePair(QStringLiteral("undefined"), warning));
    EXPECT_EQ(byName.value("gone.png"), qMakePair(QStringLiteral("undefined"), warning));
}

// Follows one list of four rows through prefix typing, usage menus and removal. Each step builds
// on the selection and the usages the one before it left behind.
TEST_F(ImportWidgetTest, PrefixAndUsageEditTheWholeSelection)
{
    make();
    widget->addPaths({ png(QStringLiteral("a.png"), 1), png(QStringLiteral("b.png"), 2),
        png(QStringLiteral("c.png"), 3), shader() });
    EXPECT_TRUE(QTest::qWaitFor([this] { return loaded(); }, 30000));
    // Rows: a.png, b.png, c.png, glow.glsl.
    for (int i = 0; i < 3; ++i)
        list()->item(i)->setSelected(true);
    auto* field = rowWidget(1)->findChild<QLineEdit*>();
    // The signal is named by its text because the row is known here only as a plain QWidget.
    QSignalSpy edited(rowWidget(1), SIGNAL(prefixEdited(QString)));
    QTest::keyClicks(field, QStringLiteral("wood"));
    // One signal for each typed character of "wood".
    EXPECT_EQ(edited.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list()->item(i)->data(PrefixRole).toString(), QStringLiteral("wood")) << i;
    }
    // Writing the new prefix to all selected rows must not disturb the field being typed in: the
    // cursor is still behind the fourth character.
    EXPECT_EQ(field->cursorPosition(), 4);
    EXPECT_TRUE(field->property("highlighted").toBool());
    // The shader's row was not selected and keeps its empty prefix.
    EXPECT_TRUE(list()->item(3)->data(PrefixRole).toString().isEmpty());

    // Two images offer the image usages; the choice goes to both.
    list()->item(2)->setSelected(false);
    QStringList offered;
    // Prepared before the click, which returns only after the menu has been answered.
    answerMenu(QStringLiteral("texture"), &offered);
    QTest::mouseClick(rowWidget(0)->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(offered, QStringList({ "alpha", "colorlut", "environment", "texture" }));
    EXPECT_EQ(list()->item(0)->data(UsageRole).toString(), QStringLiteral("texture"));
    EXPECT_EQ(list()->item(1)->data(UsageRole).toString(), QStringLiteral("texture"));
    EXPECT_TRUE(list()->item(2)->data(UsageRole).toString().isEmpty());
    // a.png and b.png are now textures, c.png is still undefined and glow.glsl is a shader: 2 + 1
    // + 1 = 4.
    EXPECT_EQ(
        filterTexts(), QStringList({ "All imported resources (4)", "shader (1)", "texture (2)", "undefined (1)" }));

    // An image and a shader share no usage: an empty menu.
    list()->clearSelection();
    list()->item(2)->setSelected(true);
    list()->item(3)->setSelected(true);
    offered.clear();
    answerMenu(QString(), &offered);
    QTest::mouseClick(rowWidget(2)->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(offered.isEmpty());

    // The usage button of an unselected row selects it alone.
    offered.clear();
    answerMenu(QString(), &offered);
    QTest::mouseClick(rowWidget(0)->findChild<QPushButton*>(), Qt::LeftButton);
    // Rows 2 and 3 were selected until the click on row 0, whose button replaces the selection.
    EXPECT_EQ(list()->selectedItems(), QList<QListWidgetItem*> { list()->item(0) });

    // Removing rows waits for their loads and drops them from the filters.
    list()->item(3)->setSelected(true);
    QTest::mouseClick(child<QToolButton>("del_files"), Qt::LeftButton);
    EXPECT_EQ(names(), QStringList({ "b.png", "c.png" }));
    // Rows 0 and 3, a.png and glow.glsl, are gone. That leaves the texture b.png and the undefined
    // c.png, and the shader entry disappears with its last row.
    EXPECT_EQ(filterTexts(), QStringList({ "All imported resources (2)", "texture (1)", "undefined (1)" }));
}

// The resources the import asks the application state to select, one list per event.
struct SelectionEvents
{
    SelectionEvents()
    {
        // Connected without a context object, so Qt cannot end the connection by itself; the
        // destructor has to, or a later event would reach a destroyed recorder. The pointers are
        // copied out while the signal runs, as the event need not outlive it.
        connection = QObject::connect(K7AppState::instance(), &K7AppState::eventPosted, [this](const K7Event* event) {
            if (auto* select = dynamic_cast<const SelectResourcesEvent*>(event)) {
                QList<AbstractResource*> resources;
                for (AbstractResource* resource : select->resources)
                    resources << resource;
                events << resources;
            }
        });
    }
    ~SelectionEvents() { QObject::disconnect(connection); }
    QList<QList<AbstractResource*>> events;
    QMetaObject::Connection connection;
};

// Imports the same three kinds of row to the session (0), the project (1) and the shelf (2): an
// image with a usage, a text file posing as an image, and an image left undefined. Only the first
// may arrive; the second must be logged as an error.
TEST_F(ImportWidgetTest, ImportHandsEachRowToItsDestination)
{
    struct Case
    {
        int destination;
        QString prefix;
        QString shelfFile; // written below the shelf, empty when nothing is
        QString relativePath; // the imported resource's meta datum
    };
    // The session and the project put the prefix directly below the root, so "wood" gives "/wood".
    // The shelf puts the usage's folder in front: "wood/oak" as a texture gives
    // "/textures/wood/oak".
    const std::vector<Case> cases = {
        { 0, QString(), QString(), QStringLiteral("/") },
        { 1, QStringLiteral("wood"), QString(), QStringLiteral("/wood") },
        { 2, QStringLiteral("wood/oak"), QStringLiteral("textures/wood/oak/bark2.png"),
            QStringLiteral("/textures/wood/oak") },
    };
    ASSERT_TRUE(K7CoreApplication_::instance()->createProject(QString()));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.destination);
        make();
        // The destination's number goes into names and seeds, 10 to 12 here and 20 to 22 below, so
        // no case reuses another's file.
        const QString bark = png(QStringLiteral("bark%1.png").arg(row.destination), 10 + row.destination);
        widget->addPaths({ bark, png(QStringLiteral("undefined%1.png").arg(row.destination), 20 + row.destination),
            text(QStringLiteral("fake%1.png").arg(row.destination), "text") });
        EXPECT_TRUE(QTest::qWaitFor([this] { return loaded(); }, 30000));
        // Rows: bark, fake, undefined. The image gets a usage and a prefix; the fake one too.
        rowWidget(0)->findChild<QLineEdit*>()->setText(row.prefix);
        // The role is set as well, since QLineEdit sends no textEdited signal for a text set by
        // code.
        list()->item(0)->setData(PrefixRole, row.prefix);
        list()->item(0)->setData(UsageRole, QStringLiteral("texture"));
        // With a usage the fake image is not counted as undefined, so it gets as far as the import
        // and fails there.
        list()->item(1)->setData(UsageRole, QStringLiteral("texture"));
        chooseDestination(row.destination);

        QSignalSpy started(widget.get(), &ImportWidget::importStarted);
        QSignalSpy finished(widget.get(), &ImportWidget::importFinished);
        SelectionEvents selections;
        GlobalRecorder recording;
        {
            test::ModalAnswers answers;
            // The undefined row raises this question. Cancelling must leave everything untouched:
            // no start, no finish and no selection, with the form ready for the second click.
            answers.thenBox(QStringLiteral("import_warning_undefined_message_box"), QMessageBox::Cancel);
            QTest::mouseClick(child<QPushButton>("import_button"), Qt::LeftButton);
            EXPECT_TRUE(answers.done());
        }
        EXPECT_EQ(started.size(), 0);
        EXPECT_EQ(finished.size(), 0);
        EXPECT_TRUE(selections.events.isEmpty());
        {
            test::ModalAnswers answers;
            answers.thenBox(QStringLiteral("import_warning_undefined_message_box"), QMessageBox::Yes);
            QTest::mouseClick(child<QPushButton>("import_button"), Qt::LeftButton);
            EXPECT_TRUE(answers.done());
            EXPECT_TRUE(answers.unexpected.isEmpty());
        }
        QStringList errors;
        for (const Recorded& entry : recording.recorder->taken())
            errors << entry.message;
        SCOPED_TRACE(errors.join('\n').toStdString());
        EXPECT_EQ(started.size(), 1);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_TRUE(child<QProgressBar>("import_progress_bar")->isVisible());
        // One event for the whole import, holding one resource: neither the failed row nor the
        // undefined one is selected.
        ASSERT_EQ(selections.events.size(), 1);
        ASSERT_EQ(selections.events.first().size(), 1);
        AbstractResource* imported = selections.events.first().first();
        EXPECT_EQ(imported->metaData(MetaDataKeys::relativeShelfPath()).toString(), row.relativePath);
        // Exactly one message for the fake file; other log entries are allowed, and all of them
        // are printed on failure.
        EXPECT_EQ(errors
                      .filter(QStringLiteral("\"%1\" cannot be imported as 'texture'.")
                                  .arg(files + "/fake" + QString::number(row.destination) + ".png"))
                      .size(),
            1)
            << errors.join('\n').toStdString();
        if (row.shelfFile.isEmpty()) {
            // This holds for the first two cases because the shelf case, which creates the folder,
            // runs last.
            EXPECT_FALSE(QFileInfo::exists(shelfRoot + "/textures"));
        } else {
            EXPECT_TRUE(QFileInfo::exists(shelfRoot + "/" + row.shelfFile));
        }
        widget.reset();
    }
}

// Follows the shared import dialog from the menu entry through added paths and a drop to its
// closing, and checks that a new one is built afterwards.
TEST_F(ImportWidgetTest, OneImportDialogAtATimeTakesLaterPathsAndDrops)
{
    // Counts visible dialogs only, because a closed one can remain among the top-level widgets
    // until its deletion is carried out.
    const auto dialogs = [] {
        QList<QDialog*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                shown << dialog;
        return shown;
    };
    // Looks the form up on each call, so it also works for the second dialog; a form must be open.
    const auto rowCount = [] { return openImportWidget()->findChild<QListWidget*>(QStringLiteral("files"))->count(); };
    // The File menu's entry opens it empty.
    QObject owner;
    QAction* action = addImportResourcesAction(&owner);
    EXPECT_EQ(action->text(), QStringLiteral("Import resources..."));
    EXPECT_EQ(action->parent(), &owner);
    action->trigger();
    ASSERT_TRUE(openImportWidget());
    ASSERT_EQ(dialogs().size(), 1);
    QDialog* dialog = dialogs().first();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import resources"));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(openImportWidget()->window(), dialog);
    EXPECT_EQ(rowCount(), 0);

    // Later requests add to the open dialog.
    showImportDialog({ png(QStringLiteral("one.png"), 1) });
    showImportDialog({ shader() });
    // Compares the pointer itself, so a replacement dialog would fail as well as an additional
    // one.
    EXPECT_EQ(dialogs(), QList<QDialog*> { dialog });
    EXPECT_EQ(rowCount(), 2);

    // Files dropped anywhere on the dialog become rows too.
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(png(QStringLiteral("two.png"), 2)) });
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    // Sent to the dialog and not to the form inside it, to show that the whole window takes drops.
    QApplication::sendEvent(dialog, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &drop);
    EXPECT_EQ(rowCount(), 3);

    // Cancel closes and deletes it; the next request builds a fresh, empty one.
    QPointer<QDialog> closed(dialog);
    QTest::mouseClick(openImportWidget()->findChild<QPushButton*>(QStringLiteral("cancel_button")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The dialog is hidden at once but deleted later from the event loop, so the test has to let
    // events run until the guarded pointer turns null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 5000));
    EXPECT_FALSE(openImportWidget());
    showImportDialog({});
    ASSERT_TRUE(openImportWidget());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(dialogs().size(), 1);
}

// Drives the delegate directly with made-up events. The view is needed only as an argument:
// dragEnter() and drop() do not look at it.
TEST_F(ImportWidgetTest, ShelfViewsAcceptDragsOfImportableFilesAndTheirDropsOpenTheImportDialog)
{
    png(QStringLiteral("folder/inside/deep.png"), 3);
    struct Case
    {
        const char* name;
        QList<QUrl> urls; // none: a text drag
        bool accepted;
    };
    // The entries are evaluated in order, so the last one can use notes.txt, which the second has
    // written. One importable file is enough for a drag to be accepted, even beside others that
    // are not.
    const std::vector<Case> cases = {
        { "a text", {}, false },
        { "a file of no resource kind", { QUrl::fromLocalFile(text(QStringLiteral("notes.txt"), "x")) }, false },
        { "an empty folder", { QUrl::fromLocalFile(folder(QStringLiteral("empty"))) }, false },
        { "an image", { QUrl::fromLocalFile(png(QStringLiteral("one.png"), 1)) }, true },
        { "a folder holding an image", { QUrl::fromLocalFile(files + "/folder") }, true },
        { "an image beside another file",
            { QUrl::fromLocalFile(files + "/notes.txt"), QUrl::fromLocalFile(shader()) }, true },
    };
    QUndoStack undoStack;
    ResourcesView view(ResourcesFilter(QStringLiteral("All"), QString(), AbstractResource::Usages(AbstractResource::TEXTURE)));
    ShelfResourcesviewDelegate delegate(&undoStack);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QMimeData mime;
        if (row.urls.isEmpty())
            mime.setText(QStringLiteral("just text"));
        else
            mime.setUrls(row.urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        delegate.dragEnter(&view, &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted);
    }
    // Accepting a drag does not open the dialog; only a drop does.
    EXPECT_FALSE(openImportWidget());

    // The drop takes the files of the accepted drag: the drag's data is not read again.
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(files + "/one.png"), QUrl::fromLocalFile(files + "/folder") });
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    delegate.dragEnter(&view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // The data is changed between drag and drop. Had the drop read it again, the single shader
    // would appear instead of the two images.
    mime.setUrls({ QUrl::fromLocalFile(files + "/glow.glsl") });
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    delegate.drop(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(openImportWidget());
    EXPECT_EQ(openImportWidget()->window()->windowTitle(), QStringLiteral("Import resources"));
    auto* rows = openImportWidget()->findChild<QListWidget*>(QStringLiteral("files"));
    // one.png, and deep.png found inside the folder.
    EXPECT_EQ(rows->count(), 2);
    // A later drop with no drag kept reads its own files, into the same dialog.
    QDropEvent second(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The first drop used up the kept files, so this one reads glow.glsl from its data: 2 + 1 = 3
    // rows.
    delegate.drop(&view, &second);
    EXPECT_EQ(rows->count(), 3);
    // A drop without files opens nothing new and adds nothing.
    QMimeData plain;
    plain.setText(QStringLiteral("just text"));
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    textDrop.setAccepted(false);
    // With no kept files and no URLs the delegate returns before accepting the event, so the drop
    // stays refused.
    delegate.drop(&view, &textDrop);
    EXPECT_FALSE(textDrop.isAccepted());
    EXPECT_EQ(rows->count(), 3);
    // The same condition as loaded(), written out because that helper reads the fixture's own
    // form, which this test never makes. The dialog is left open for the fixture's destructor to
    // delete.
    EXPECT_TRUE(QTest::qWaitFor([rows] {
        for (int i = 0; i < rows->count(); ++i) {
            auto* row = qobject_cast<QWidget*>(rows->item(i)->data(ItemWidgetRole).value<QObject*>());
            auto* icon = row->findChild<QLabel*>(QStringLiteral("icon"));
            if (icon && icon->toolTip().isEmpty())
                return false;
        }
        return true;
    }, 30000));
}

} // namespace
} // namespace Qvx
