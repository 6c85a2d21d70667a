/*
 * Drives the settings page for shelf locations through its named child widgets and checks the
 * outcome in three places: the rows on screen, the INI file and the calls the fake agent recorded.
 * The first cases work on the paths widget alone, loading it from and saving it to a settings
 * group in the fixture's folder. The later ones go through the whole page, where loading and
 * saving also bring the agent's shelves in line with the rows. Rows are compared as short strings
 * with marks for their state, so one comparison covers order, default and availability.
 */
#include "shelf/src/ShelfSettings.h"

#include "ShelfTestSupport.h"
#include "shelf/src/ShelfPathWidget.h"
#include "shelf/src/ShelfPathsWidget.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace Qvx::ShelfTest {
namespace {

class ShelfSettingsTest : public ShelfFixture
{
protected:
    // Test mode makes QStandardPaths return separate test locations for the whole process, which
    // keeps the cases off the user's own data.
    ShelfSettingsTest() { QStandardPaths::setTestModeEnabled(true); }

    QString iniFile() const { return path("settings.ini"); }
    // The page's settings group in a file of our own.
    std::unique_ptr<QSettings> store()
    {
        // Every call opens the same file anew inside the "Shelf" group, which becomes the [Shelf]
        // section that crudini() reads.
        auto settings = std::make_unique<QSettings>(iniFile(), QSettings::IniFormat);
        settings->beginGroup("Shelf");
        return settings;
    }
    QString crudini(const QString& key)
    {
        QProcess reader;
        reader.start("crudini", { "--get", iniFile(), "Shelf", key });
        EXPECT_TRUE(reader.waitForFinished(30000));
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }
    // The marks are "*" for the location that takes new resources, "(off)" for a row switched off
    // and "(ro)" for a row whose button to become that location is disabled. For example,
    // "quarvex(off)(ro)" is switched off and cannot be chosen.
    static QStringList rowNames(const ShelfPathsWidget& paths)
    {
        QStringList names;
        for (ShelfPathWidget* row : paths.rows())
            names << row->name() + (row->isWritable() ? "*" : "") + (row->isDisabled() ? "(off)" : "")
                    + (row->writableButton()->isEnabled() ? "" : "(ro)");
        return names;
    }
    // Into an existing folder unless told otherwise (a missing one asks first).
    void addLocation(ShelfPathsWidget& paths, const QString& name, const QString& folder, bool makeFolder = true)
    {
        // A missing folder opens a modal box, which would block a case that has no answer waiting.
        // Pass false only after queueing one.
        if (makeFolder)
            QDir().mkpath(folder);
        paths.findChild<QLineEdit*>("name")->setText(name);
        paths.findChild<QLineEdit*>("path")->setText(folder);
        QTest::mouseClick(paths.findChild<QPushButton*>("add"), Qt::LeftButton);
    }
};

TEST_F(ShelfSettingsTest, DefaultsAreWrittenAsTheSettingsArray)
{
    ShelfPathsWidget paths;
    auto settings = store();
    paths.load(*settings);
    // Nothing is stored yet, so the two built-in locations appear, with "shelf" as the default.
    EXPECT_EQ(rowNames(paths), QStringList({ "shelf*", "quarvex(ro)" }));
    ShelfPathWidget* user = paths.rows().first();
    EXPECT_FALSE(user->removeButton()->isEnabled());
    EXPECT_EQ(user->removeButton()->toolTip(), "Cannot remove the default shelf.");

    const QString added = path("more");
    addLocation(paths, "More", added);
    paths.save(*settings);
    // Another process reads the file next, so pending changes must be on disk first.
    settings->sync();
    EXPECT_EQ(crudini("pathInfos\\size"), "3");
    EXPECT_EQ(crudini("pathInfos\\1\\name"), "shelf");
    // Typed as "More", stored in lower case. The built-in rows are saved as well, which makes this
    // one entry 3.
    EXPECT_EQ(crudini("pathInfos\\3\\name"), "more");
    EXPECT_EQ(crudini("pathInfos\\3\\path"), added);
    EXPECT_EQ(crudini("pathInfos\\2\\disabled"), "false");
    EXPECT_EQ(crudini("writableShelf"), "shelf");

    // Read back: the added location returns, the built-in ones keep their place.
    ShelfPathsWidget again;
    again.load(*settings);
    EXPECT_EQ(rowNames(again), QStringList({ "shelf*", "quarvex(ro)", "more" }));
}

TEST_F(ShelfSettingsTest, NamesAreNormalizedAndMadeFree)
{
    ShelfPathsWidget paths;
    auto* name = paths.findChild<QLineEdit*>("name");
    const struct
    {
        const char* typed;
        const char* shown;
    } rows[] = { { "My Shelf", "my_shelf" }, { "shelf", "shelf_1" } };
    for (const auto& row : rows) {
        name->setText(row.typed);
        // setText() does not emit editingFinished, the signal on which the name is corrected, so
        // the test emits it.
        emit name->editingFinished();
        EXPECT_EQ(name->text(), row.shown);
    }
    // A context in the registry blocks a name just as a listed location does: with "shelf_1" taken
    // too, "shelf" moves on to "shelf_2".
    scope.registry->createContext("shelf_1", nullptr, 1);
    name->setText("shelf");
    emit name->editingFinished();
    EXPECT_EQ(name->text(), "shelf_2");
}

TEST_F(ShelfSettingsTest, RowsSwitchOffAreRemovedAndChooseTheDefault)
{
    ShelfPathsWidget paths;
    auto settings = store();
    // This one key switches off both built-in rows; "shelf" remains marked as the default all the
    // same.
    settings->setValue("standardPathDisable", true);
    paths.load(*settings);
    EXPECT_EQ(rowNames(paths), QStringList({ "shelf*(off)(ro)", "quarvex(off)(ro)" }));
    settings->setValue("standardPathDisable", false);
    // Loading again replaces the rows: adding one location afterwards gives three, not five.
    paths.load(*settings);

    addLocation(paths, "extra", path("extra"));
    ASSERT_EQ(paths.rows().size(), 3);
    ShelfPathWidget* extra = paths.rows()[2];
    QTest::mouseClick(extra->writableButton(), Qt::LeftButton);
    EXPECT_EQ(rowNames(paths), QStringList({ "shelf", "quarvex(ro)", "extra*" }));
    // "shelf" can be removed now that it is no longer the default; the button is disabled while it
    // is.
    EXPECT_TRUE(paths.rows()[0]->removeButton()->isEnabled());

    // A built-in row stays, switched off, and comes back on with "add"; an added one goes.
    QTest::mouseClick(paths.rows()[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(rowNames(paths), QStringList({ "shelf", "quarvex(off)(ro)", "extra*" }));
    QTest::mouseClick(paths.rows()[1]->findChild<QToolButton*>("add"), Qt::LeftButton);
    EXPECT_EQ(rowNames(paths), QStringList({ "shelf", "quarvex(ro)", "extra*" }));
    // Hands the default back to "shelf" before the extra row is removed. The pointer to that row
    // must not be used after the click on its remove button.
    QTest::mouseClick(paths.rows()[0]->writableButton(), Qt::LeftButton);
    QTest::mouseClick(extra->removeButton(), Qt::LeftButton);
    EXPECT_EQ(rowNames(paths), QStringList({ "shelf*", "quarvex(ro)" }));
}

TEST_F(ShelfSettingsTest, AddingAskesForAbsoluteAndExistingFolders)
{
    ShelfPathsWidget paths;
    test::ModalAnswers answers;
    // Answers are queued before the click that opens the box, since the click does not return
    // until the box is closed.
    answers.thenBox("shelf_path_error_message_box", QMessageBox::Ok);
    addLocation(paths, "relative", "some/where", false);
    const QString missing = path("missing/folder");
    answers.thenBox("shelf_path_warning_message_box", QMessageBox::Ok);
    addLocation(paths, "created", missing, false);
    // Cancel only declines to create the folder; the location is added regardless, as the rows
    // below show.
    answers.thenBox("shelf_path_warning_message_box", QMessageBox::Cancel);
    addLocation(paths, "later", path("later"), false);
    answers.finish();
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(", ").toStdString();
    EXPECT_EQ(rowNames(paths), QStringList({ "shelf", "quarvex(ro)", "created", "later" }));
    EXPECT_TRUE(QDir(missing).exists());
    EXPECT_FALSE(QDir(path("later")).exists());
    EXPECT_TRUE(paths.findChild<QLineEdit*>("name")->text().isEmpty());
}

TEST_F(ShelfSettingsTest, ApplyingRegistersTheLocationsWithTheAgent)
{
    ShelfSettings_ page;
    page.widget();
    ShelfPathsWidget* paths = page.pathsWidget();
    ASSERT_TRUE(paths);
    auto settings = store();
    // The agent knows one shelf that is not among the rows and already has "shelf" at the right
    // folder.
    agent.shelves = { { "gone", "/tmp/gone" }, { "shelf", QDir(userShelfDir()).absolutePath() } };
    page.load(*settings);
    // No built-in shelf next to the tests: the source tree's is the built-in one.
    const QString builtIn = QStringLiteral(LIMNEX_SOURCE_DIR "/src/shelfagent/resources/shelf/quarvex");
    ASSERT_EQ(builtInShelfDir(), builtIn);
    // Only the differences reach the agent: "gone" is removed, "quarvex" is added without a crawl,
    // and "shelf" is left as it is. Setting the default comes last.
    EXPECT_EQ(
        agent.calls, QStringList({ "remove gone", QStringLiteral("add quarvex %1").arg(builtIn), "default shelf" }));

    agent.calls.clear();
    addLocation(*paths, "extra", path("extra"));
    addLocation(*paths, "extra", path("extra2")); // the first of a name wins
    EXPECT_TRUE(page.save(*settings));
    // The fake agent remembers what was added, so "quarvex" is not sent again. An added location
    // is crawled, unlike the built-in one.
    EXPECT_EQ(agent.calls, QStringList({ QStringLiteral("add extra %1 crawl").arg(path("extra")), "default shelf" }));

    page.setLocationsEditable(false);
    // The page is never shown, so isVisible() would be false for all of it; isVisibleTo() asks
    // whether the child would appear along with its parent.
    EXPECT_FALSE(paths->findChild<QWidget*>("editionWidget")->isVisibleTo(paths));
    EXPECT_TRUE(paths->findChild<QWidget*>("message")->isVisibleTo(paths));
    EXPECT_FALSE(paths->findChild<QWidget*>("frame")->isEnabled());
    EXPECT_EQ(page.name(), "Shelf");
    EXPECT_EQ(page.title(), "Shelf");
    QDir::setSearchPaths("style", { ":/" });
    EXPECT_FALSE(page.icon().pixmap(16, 16).isNull());
    EXPECT_FALSE(page.warningIcon().pixmap(16, 16).isNull());
}

TEST_F(ShelfSettingsTest, TheBuiltInShelfCanBeMovedByTheEnvironment)
{
    const QString moved = path("elsewhere");
    qputenv("LIMNEX_OVERRIDE_QVX_SHELF_LOCATION", moved.toLocal8Bit());
    // No "quarvex" there yet: the source tree's.
    EXPECT_EQ(builtInShelfDir(), QStringLiteral(LIMNEX_SOURCE_DIR "/src/shelfagent/resources/shelf/quarvex"));
    // The override takes effect only once the folder it names contains a "quarvex" folder.
    QDir().mkpath(moved + "/quarvex");
    EXPECT_EQ(builtInShelfDir(), moved + "/quarvex");
    ShelfSettings_ page;
    page.widget();
    auto settings = store();
    page.load(*settings);
    // The variable belongs to the whole process and would otherwise carry over into later cases.
    // The page has already loaded, so the check below is not affected.
    qunsetenv("LIMNEX_OVERRIDE_QVX_SHELF_LOCATION");
    EXPECT_TRUE(agent.calls.contains(QStringLiteral("add quarvex %1").arg(moved + "/quarvex")))
        << agent.calls.join(", ").toStdString();
}

} // namespace
} // namespace Qvx::ShelfTest
