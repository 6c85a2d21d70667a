/*
 * Follows plug-ins from folders on disk to running QML items: the manager finds, installs, orders,
 * loads and reloads them and builds their menus, while each root item relays application events,
 * ticks and runs a JSON server. The fixture's tests write small plug-ins, create a manager and
 * compare its menu, root items and log lines. They share the user plug-ins folder and one settings
 * group, which are cleared around each test. A manager stores the enabled states when it is
 * destroyed, so tests that read them end its scope first. The port tests also share an environment
 * variable, which a guard restores.
 */
#include "k7script/src/Plugins.h"

#include "datautils/tests/TextureSetDocument.h"
#include "export/src/MapExporter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7script/src/HttpJsonServer.h"
#include "k7script/src/PluginItem.h"
#include "k7script/src/ProjectService.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptServices.h"
#include "k7script/src/VersionNumber.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qvx;
using Qvx::test::takeLogged;

namespace {

// Missing parent folders are created and an existing file is replaced. A failed assertion leaves
// only this helper, so the test goes on without the file.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file that cannot be opened reads as empty, the same as a file without content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plug-in whose start is seen in the log; `extra` goes inside its root item.
QByteArray pluginQml(const QByteArray& extra = QByteArray())
{
    // The logged text has to start with "loaded ", since that prefix is how loadedLines picks
    // these lines out of the log.
    return "import QtQuick 2.2\nimport Limnex 1.0\nLimnexPlugin {\n"
           "  Component.onCompleted: qvx.log.info('loaded ' + qvx_.plugin_name)\n"
        + extra + "\n}\n";
}

// The user plug-ins folder and the settings group start empty for each test.
class PluginsTest : public ::testing::Test
{
public:
    // Cleaning up beforehand matters when an earlier run was cut short and left its plug-ins
    // behind. Removing the folder takes the folder itself too, so it is made again.
    PluginsTest()
    {
        QDir(Plugins::userPluginsFolder()).removeRecursively();
        QDir().mkpath(Plugins::userPluginsFolder());
        QSettings().remove(QStringLiteral("plugins"));
    }
    // This runs after the test body's own objects are gone, so the states a manager stored on its
    // way out are removed as well.
    ~PluginsTest() override
    {
        QDir(Plugins::userPluginsFolder()).removeRecursively();
        QSettings().remove(QStringLiteral("plugins"));
    }
    QString userPlugin(const QString& name) const { return Plugins::userPluginsFolder() + "/" + name; }
    // Without JSON no plugin.json is written at all, which is the case of a plug-in without
    // metadata.
    void addUserPlugin(const QString& name, const QByteArray& qml = pluginQml(), const QByteArray& json = QByteArray())
    {
        writeFile(userPlugin(name) + "/main.qml", qml);
        if (!json.isEmpty())
            writeFile(userPlugin(name) + "/plugin.json", json);
    }
    // Separators become a bar, so one list comparison covers the names, their order and where the
    // fixed entries begin.
    QStringList subMenus(const Plugins& plugins) const
    {
        QStringList out;
        for (QAction* action : plugins.menu()->actions())
            out << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return out;
    }
    // Taking the records empties the recorder, including lines that are filtered out here, so any
    // other check of the same log has to come first.
    QStringList loadedLines()
    {
        QStringList out;
        for (const Recorded& r : recorder.recorder->taken())
            if (r.message.startsWith("loaded "))
                out << r.channel + ": " + r.message;
        return out;
    }

    GlobalRecorder recorder;
    // Stands for the folder of plug-ins shipped with the application, and is empty unless a test
    // fills it.
    QTemporaryDir applicationFolder { testTempDir() + "/app-plugins-XXXXXX" };
};

} // namespace

TEST_F(PluginsTest, FolderPluginsLoadInNameOrderWithSortedMenus)
{
    addUserPlugin("beta");
    // This one has a configure handler and metadata while beta has neither, so the two sub-menus
    // can be compared entry by entry below.
    addUserPlugin("Alpha", pluginQml("onConfigure: {}"), R"({"version": "2.0", "description": "d"})");
    addUserPlugin("alpha"); // the same name ignoring case: made, then dropped
    writeFile(userPlugin("nomain") + "/readme.txt", "not a plug-in");
    addUserPlugin("broken", "import QtQuick 2.2\nItem {}\n"); // not a plug-in root item
    {
        Plugins plugins(applicationFolder.path());
        // The folder without a main.qml and the dropped duplicate get no sub-menu, while the
        // plug-in that failed to load keeps one.
        EXPECT_EQ(subMenus(plugins),
            QStringList({ "Alpha", "beta", "broken", "|", "Get Plugins", "Plugins Folder", "Reload Plugins Folder" }));
        EXPECT_EQ(loadedLines(),
            QStringList(
                { "Plugin - Alpha: loaded Alpha", "Plugin - alpha: loaded alpha", "Plugin - beta: loaded beta" }));
        // Lookup ignores case too, which is why two names differing only in case cannot both stay.
        ASSERT_NE(plugins.rootItem("ALPHA"), nullptr);
        EXPECT_EQ(plugins.rootItem("broken"), nullptr);

        // In each sub-menu, position 0 switches the plug-in on or off, 2 is configure and 3 is
        // about.
        const QList<QAction*> alpha = plugins.menu()->actions().at(0)->menu()->actions();
        const QList<QAction*> beta = plugins.menu()->actions().at(1)->menu()->actions();
        EXPECT_TRUE(plugins.menu()->actions().at(2)->isChecked()) << "the requested state, though it failed";
        EXPECT_EQ(alpha.at(0)->text(), "disable");
        EXPECT_TRUE(alpha.at(2)->isEnabled()) << "configure: it has a handler";
        EXPECT_FALSE(beta.at(2)->isEnabled()) << "configure: no handler";
        EXPECT_TRUE(alpha.at(3)->isEnabled()) << "about: metadata";
        EXPECT_FALSE(beta.at(3)->isEnabled()) << "about: no plugin.json";
        QSignalSpy configure(plugins.rootItem("Alpha"), &PluginItem::configure);
        alpha.at(2)->trigger();
        EXPECT_EQ(configure.count(), 1);

        // Toggling off unloads at once; the state is stored when the manager goes.
        beta.at(0)->trigger();
        EXPECT_EQ(plugins.rootItem("beta"), nullptr);
        EXPECT_EQ(beta.at(0)->text(), "enable");
        // The service is there as long as the manager lives; the check after this block shows that
        // the whole registry goes with it.
        EXPECT_FALSE(ScriptServices::service<ProjectService>() == nullptr);
    }
    EXPECT_FALSE(ScriptServices::exists());
    QSettings settings;
    settings.beginGroup("plugins");
    // States are stored under the URL of each main.qml. The fallback passed to value is the
    // opposite of what is expected, so a key that was never written fails the check.
    EXPECT_FALSE(settings.value(QUrl::fromLocalFile(userPlugin("beta") + "/main.qml").toString(), true).toBool());
    EXPECT_TRUE(settings.value(QUrl::fromLocalFile(userPlugin("Alpha") + "/main.qml").toString(), false).toBool());
    // The stored state is false although the menu entry was checked while the manager ran.
    EXPECT_FALSE(settings.value(QUrl::fromLocalFile(userPlugin("broken") + "/main.qml").toString(), true).toBool());

    // The next start creates the disabled one unloaded.
    recorder.recorder->taken();
    Plugins again(applicationFolder.path());
    // The stored state is applied on start: beta keeps its place in the menu but has no root item,
    // and its first entry offers to enable it.
    EXPECT_EQ(again.rootItem("beta"), nullptr);
    EXPECT_EQ(again.menu()->actions().at(1)->menu()->actions().at(0)->text(), "enable");
    EXPECT_FALSE(again.menu()->actions().at(1)->isChecked());
}

// In the main window the "Plugins" menu stands in front of Help, its plug-ins' sub-menus above the fixed entries.
TEST_F(PluginsTest, ThePluginsMenuStandsBeforeHelp)
{
    addUserPlugin("shown");
    // The application with its main window comes before the manager, so that there is a menu bar
    // to put the menu in.
    auto gui = std::make_unique<K7GuiApplication_>();
    {
        Plugins plugins(applicationFolder.path());
        QStringList titles;
        for (QAction* action : gui->mainWindow()->menuBar()->actions())
            titles << action->text();
        const int at = titles.indexOf("Plugins");
        ASSERT_GE(at, 0) << titles.join(',').toStdString();
        // Reading one past the end with value gives an empty string instead of an error, so a menu
        // standing last simply fails the comparison.
        EXPECT_EQ(titles.value(at + 1), "Help");
        EXPECT_EQ(plugins.menu()->objectName(), "plugins");
        EXPECT_EQ(subMenus(plugins).first(), "shown");
        EXPECT_TRUE(plugins.menu()->toolTipsVisible());
        EXPECT_EQ(plugins.menu()->actions().last()->toolTip(),
            "All plugins will be reloaded.\nDetect added/removed plugins in the plugins folder.");
    }
    // By now the manager has gone at the end of its block, before the window whose menu bar held
    // its menu.
    gui.reset();
}

TEST_F(PluginsTest, TheApiVersionAPluginRequires)
{
    const struct
    {
        const char* json;
        bool accepted;
    } rows[] = {
        { R"({"min_api_version": "1.2"})", false },
        { R"({"min_api_version": "1.1.7.1"})", false },
        { R"({"min_api_version": "1.1.7"})", true },
        { R"({"min_api_version": "1.1"})", true },
        { R"({"min_api_version": "1"})", true },
        { R"({"min_api_version": "0.9"})", true },
        { R"({"min_api_version": ""})", true },
        { R"({"min_api_version": "abc"})", true },
        { R"({"min_api_version": 3})", true },
        { R"({not json)", true },
    };
    int index = 0;
    for (const auto& row : rows)
        addUserPlugin(QStringLiteral("p%1").arg(index++), pluginQml(), row.json);
    Plugins plugins(applicationFolder.path());
    const QStringList errors = takeLogged(*recorder.recorder, "Plugins");
    // Counting starts again so that the names match the rows they were made from: p0 is the first
    // row and p9 the one with broken JSON.
    index = 0;
    for (const auto& row : rows) {
        const QString name = QStringLiteral("p%1").arg(index++);
        EXPECT_EQ(plugins.rootItem(name) != nullptr, row.accepted) << row.json;
    }
    EXPECT_TRUE(errors.contains(
        "p0 plugin requires 1.2 API version or higher while current version is 1.1.7. Please upgrade your Tavrel "
        "Limnex version to use this plugin."))
        << errors.join('\n').toStdString();
    // Read when the entry is made and again when it loads.
    EXPECT_EQ(errors.filter(QRegularExpression("^can't parse '.*p9/plugin.json' \\(.+\\)$")).size(), 2)
        << errors.join('\n').toStdString();
    // A refused plug-in gets no sub-menu, unlike one whose QML fails to load.
    EXPECT_FALSE(subMenus(plugins).contains("p0"));
}

TEST_F(PluginsTest, ApplicationPluginsInstallByVersionKeepingTheUsersSettings)
{
    const QString shipped = applicationFolder.filePath("tool");
    writeFile(shipped + "/main.qml", pluginQml());
    // Versions compare part by part as numbers: 1.10 is newer than the user's 1.9 since 10 is
    // greater than 9, while a text comparison would put it first and skip the installation.
    writeFile(shipped + "/plugin.json", R"({"version": "1.10"})");
    writeFile(shipped + "/settings.ini", "[shipped]\n");
    writeFile(applicationFolder.filePath("unversioned/main.qml"), pluginQml());
    // The metadata has no version, and without one a shipped plug-in is not installed, as the last
    // check of the block below shows.
    writeFile(applicationFolder.filePath("unversioned/plugin.json"), "{}");
    addUserPlugin("tool", pluginQml(), R"({"version": "1.9"})");
    // The two settings files differ, so it can be seen afterwards whose copy was kept.
    writeFile(userPlugin("tool") + "/settings.ini", "[user]\nkey=1\n");
    writeFile(userPlugin("tool") + "/old.txt", "only the old copy");
    {
        Plugins plugins(applicationFolder.path());
        EXPECT_TRUE(takeLogged(*recorder.recorder, "Plugins").contains("Installing plugin tool 1.10"));
        EXPECT_NE(plugins.rootItem("tool"), nullptr);
    }
    EXPECT_EQ(readPluginVersion(userPlugin("tool") + "/plugin.json").text, "1.10");
    EXPECT_EQ(readFile(userPlugin("tool") + "/settings.ini"), "[user]\nkey=1\n");
    // The old folder is replaced and not merged into: a file that only the old copy had is gone,
    // and the user's settings.ini is the exception.
    EXPECT_FALSE(QFileInfo::exists(userPlugin("tool") + "/old.txt"));
    EXPECT_FALSE(QFileInfo::exists(userPlugin("unversioned")));

    // Installed at the same version: nothing happens again.
    Plugins again(applicationFolder.path());
    EXPECT_FALSE(takeLogged(*recorder.recorder, "Plugins").contains("Installing plugin tool 1.10"));
}

TEST_F(PluginsTest, ReloadingTheFolderKeepsPluginsAddedByUrl)
{
    addUserPlugin("stay");
    addUserPlugin("leave");
    Plugins plugins(applicationFolder.path());
    writeFile(applicationFolder.filePath("remote/main.qml"), pluginQml());
    // The plug-in is added under an empty name, which is also how its root item is looked up here
    // and after the reload.
    plugins.addPlugin(QUrl::fromLocalFile(applicationFolder.filePath("remote/main.qml")), QString());
    PluginItem* remote = plugins.rootItem(QString());
    ASSERT_NE(remote, nullptr);
    // Kept only to compare addresses afterwards. The reload destroys this item, so the pointer
    // must not be followed from then on.
    PluginItem* stay = plugins.rootItem("stay");
    QDir(userPlugin("leave")).removeRecursively();
    addUserPlugin("new");
    // Discards the lines logged while the plug-ins were first loaded.
    recorder.recorder->taken();
    plugins.reloadPluginsFolder();
    EXPECT_EQ(plugins.rootItem(QString()), remote) << "untouched";
    EXPECT_NE(plugins.rootItem("stay"), nullptr);
    EXPECT_NE(plugins.rootItem("stay"), stay) << "reloaded from scratch";
    EXPECT_EQ(plugins.rootItem("leave"), nullptr);
    EXPECT_NE(plugins.rootItem("new"), nullptr);
    // Only the folder's plug-ins stand above the separator; the one added by URL has no sub-menu
    // there.
    EXPECT_EQ(subMenus(plugins).mid(0, 3), QStringList({ "new", "stay", "|" }));
}

TEST(PluginAbout, TheRichTextOfTheAboutBox)
{
    QJsonObject metadata;
    // The expected text has three paragraphs: the title, the version and the homepage, where the
    // address serves as both link target and link text. Details absent from the metadata get no
    // paragraph.
    metadata.insert("version", "1.2");
    metadata.insert("url", "https://x.example");
    metadata.insert("license", 5); // not a string: left out
    EXPECT_EQ(pluginAboutText("Tool", metadata),
        "\n\t\t\t<p>\n\t\t\t\t<b><font color='#1a8dff'>Tool</font></b> Tavrel Limnex plugin.\n\t\t\t</p>\n\t\t"
        "\n\t\t\t<p>\n\t\t\t\tVersion <b><font color='#1a8dff'>1.2</font></b>\n\t\t\t</p>\n\t\t"
        "\n\t\t\t<p>\n\t\t\t\t<b>Project homepage:</b>\n\t\t\t\t<br>\n\t\t\t\t<a "
        "href=\"https://x.example\">https://x.example</a>\n\t\t\t</p>\n\t\t");
}

TEST(PluginItem, RelaysTheApplicationsEvents)
{
    PluginItem item;
    QSignalSpy created(&item, &PluginItem::newProjectCreated);
    QSignalSpy opened(&item, &PluginItem::projectOpened);
    QSignalSpy saving(&item, &PluginItem::projectAboutToSave);
    QSignalSpy started(&item, &PluginItem::applicationStarted);
    QSignalSpy computing(&item, &PluginItem::computationStatusChanged);
    // Separate spies cannot show the order between two signals, so both handlers write into one
    // list.
    QStringList order;
    QObject::connect(&item, &PluginItem::newProjectCreated, [&order] { order << "created"; });
    QObject::connect(&item, &PluginItem::projectOpened, [&order] { order << "opened"; });
    K7CoreApplication_* core = K7CoreApplication_::instance();
    // An argument of 0 announces a new project and then an opened one, while 1 announces only the
    // opening. Together they give created, opened, opened.
    emit core->projectOpened(0);
    emit core->projectOpened(1);
    EXPECT_EQ(order, QStringList({ "created", "opened", "opened" }));
    emit core->projectAboutToSave("file:///a.spp");
    ASSERT_EQ(saving.count(), 1);
    EXPECT_EQ(saving.at(0).at(0).toString(), "file:///a.spp");
    emit core->applicationStarted();
    EXPECT_EQ(started.count(), 1);
    PaintEngineStatusEvent busy(true);
    // The signal is counted below without running an event loop, so the event is handled before
    // this call returns. That is what allows it to live on the stack.
    K7AppState::instance()->postEvent(&busy);
    // An event of another kind must not be relayed as a computation status, so the count stays at
    // one.
    PickColorEvent other;
    K7AppState::instance()->postEvent(&other);
    ASSERT_EQ(computing.count(), 1);
    EXPECT_TRUE(computing.at(0).at(0).toBool());
    EXPECT_FALSE(item.hasConfigureReceiver());
    EXPECT_TRUE(PluginItem::exportMapsToVariant({}).isEmpty());
}

// Export maps reach plug-ins keyed by the stack's display name, with the maps that have an output path.
TEST(PluginItem, ExportMapsByStackName)
{
    DataUtilsTest::TextureSetDocument doc;
    // Covers a stack with one written map and one without an output path, a stack with a single
    // map, and a stack with no maps. The last still gets its key, with an empty list.
    const QMap<Object, ExportedMaps> maps = {
        { doc.stack, { { "/out/Body_color.png", "color" }, { QString(), "skipped" } } },
        { doc.second, { { "/out/Body_Mask_mask.png", "mask" } } },
        { doc.otherStack, {} },
    };
    PluginItem item;
    QSignalSpy finished(&item, &PluginItem::exportFinished);
    QSignalSpy starting(&item, &PluginItem::exportAboutToStart);
    // Both signals carry the same maps, so one expected value serves both; the first argument of
    // the finished signal is passed on as it is.
    emit MapExporter::instance()->exportAboutToStart(maps);
    emit MapExporter::instance()->exportFinished(3, maps);
    const QVariantMap expected = {
        { "Body", QVariantList { "/out/Body_color.png" } },
        { "Body/Mask", QVariantList { "/out/Body_Mask_mask.png" } },
        { "Arm", QVariantList {} },
    };
    ASSERT_EQ(starting.count(), 1);
    EXPECT_EQ(starting.at(0).at(0).toMap(), expected);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 3);
    EXPECT_EQ(finished.at(0).at(1).toMap(), expected);
}

TEST(PluginItem, TicksOnlyWhileAnIntervalIsSet)
{
    PluginItem item;
    QSignalSpy ticks(&item, &PluginItem::tick);
    item.setTickIntervalMS(50);
    item.setTickIntervalMS(50); // one timer, not two
    // At 50 ms about five ticks fit into 280 ms. The limits of 2 and 7 leave room for a slow
    // machine, yet a second timer would give around ten and fail.
    QTest::qWait(280);
    const int counted = ticks.count();
    EXPECT_GE(counted, 2);
    EXPECT_LE(counted, 7);
    item.setTickIntervalMS(-1);
    // Earlier ticks are dropped so that the next check covers only the time after stopping, in
    // which about three would have come.
    ticks.clear();
    QTest::qWait(150);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(item.tickIntervalMS(), -1);
}

namespace {
// Puts back the test-run port variable as it was.
struct ScopedPortVariable
{
    // Doing this in a destructor restores the variable also when an assertion leaves the test
    // early.
    ~ScopedPortVariable()
    {
        if (wasSet)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }
    static constexpr const char* name = "LIMNEX_REMOTE_SCRIPTING_PORT";
    // Read when the guard is created, so the guard has to come before the first change to the
    // variable. An unset variable also reads as empty, which is why the flag below is kept
    // separately.
    const QByteArray saved = qgetenv(name);
    const bool wasSet = qEnvironmentVariableIsSet(name);
};
} // namespace

// The variable is the test runs' own: anything but a port leaves the application on its default.
TEST(PluginItem, TheRemoteScriptingPortIs60041UnlessATestRunGivesOne)
{
    const ScopedPortVariable variable;
    // The limits are tested on both sides: 1 and 65535 are taken, while 0 and 65536 fall back to
    // 60041, as do empty, negative and non-numeric text.
    const struct
    {
        const char* value; // null: unset
        int port;
    } cases[] = { { nullptr, 60041 }, { "61234", 61234 }, { "1", 1 }, { "65535", 65535 }, { "", 60041 }, { "0", 60041 },
        { "65536", 60041 }, { "-5", 60041 }, { "port", 60041 } };
    for (const auto& c : cases) {
        if (c.value)
            qputenv("LIMNEX_REMOTE_SCRIPTING_PORT", c.value);
        else
            qunsetenv("LIMNEX_REMOTE_SCRIPTING_PORT");
        // The variable changes between rounds within one process, so the port has to be read again
        // on each call and not remembered from the first.
        EXPECT_EQ(PluginItem::remoteScriptingPort(), c.port) << (c.value ? c.value : "unset");
    }
}

// The shipped server plug-in listens where the test run says, so that test runs side by side never meet.
TEST(PluginItem, TheDefaultServerPluginListensOnTheGivenPort)
{
    QTcpServer probe;
    // Listening on port 0 lets the system choose a free port. The probe is closed once the number
    // is known, so that the plug-in can listen there.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const ScopedPortVariable variable;
    // Set before the plug-in's object is created, because the server starts with the port it finds
    // at that moment.
    qputenv("LIMNEX_REMOTE_SCRIPTING_PORT", QByteArray::number(port));
    const QUrl url(QStringLiteral("qrc:/plugins/defaultjsonserver.qml"));
    ScriptEngine engine;
    engine.setupModules(url, QString());
    // The created object belongs to the test and, being declared after the engine, is destroyed
    // before it.
    std::unique_ptr<QObject> root(engine.createObject(url));
    auto* item = qobject_cast<PluginItem*>(root.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->jsonServerPort(), port);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(client.waitForConnected(5000)) << client.errorString().toStdString();
}

TEST(PluginItem, APortInUseIsLoggedAndMinusOneStopsTheServer)
{
    GlobalRecorder recorder;
    ScopedMessageHandler handler;
    // Keeps listening for the whole test, so the item's server cannot get the port.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    PluginItem item;
    item.setJsonServerPort(busy.serverPort());
    // The property keeps the requested port even though the server could not start on it.
    EXPECT_EQ(item.jsonServerPort(), busy.serverPort());
    QStringList messages;
    // Taking the records empties the log, so the last check sees only what stopping the server
    // adds, which is nothing.
    for (const Recorded& r : recorder.recorder->taken())
        messages << r.message;
    const QString expected = QStringLiteral("JSON server failed to start on port %1; please check if the port is not "
                                            "already used by an other plugin or an other program.")
                                 .arg(busy.serverPort());
    EXPECT_EQ(messages.filter(expected).size(), 1) << messages.join('\n').toStdString();
    item.setJsonServerPort(-1);
    EXPECT_TRUE(recorder.recorder->taken().empty());
}

namespace {

// A port that nothing listens on at the moment.
int freePort()
{
    // The system picks the port, and the probe stops listening when the function returns, which
    // leaves the port free for the caller.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST_F(PluginsTest, ARemoteScriptThatMovesItsPluginsServerIsAnswered)
{
    const int first = freePort();
    int second = freePort();
    // The two ports must differ, or the step that expects the old port to refuse would reach the
    // new server.
    while (second == first)
        second = freePort();
    // The port is set in the plug-in's own QML, so its server already listens on the first port
    // once the plug-in is loaded.
    writeFile(applicationFolder.filePath("remote/main.qml"),
        "import QtQuick 2.2\nimport Limnex 1.0\nLimnexPlugin { jsonServerPort: " + QByteArray::number(first) + " }\n");
    Plugins plugins(applicationFolder.path());
    plugins.addPlugin(QUrl::fromLocalFile(applicationFolder.filePath("remote/main.qml")), QString());
    PluginItem* item = plugins.rootItem(QString());
    ASSERT_NE(item, nullptr);

    QNetworkAccessManager manager;
    // Requests go straight to the local server whatever proxy the machine has configured.
    manager.setProxy(QNetworkProxy::NoProxy);
    // The answer's text, or "refused" when nothing listens on the port.
    const auto post = [&](int port, const QByteArray& script) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/run.json").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The script travels as base64 inside the JSON body, so it needs no escaping.
        std::unique_ptr<QNetworkReply> reply(manager.post(request, "{\"js\":\"" + script.toBase64() + "\"}"));
        // The server runs in this same process, so the event loop has to keep turning while the
        // answer is awaited; a blocking wait would leave the request unanswered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        if (reply->error() == QNetworkReply::ConnectionRefusedError)
            return QString("refused");
        return QString::fromUtf8(reply->readAll()).trimmed();
    };
    // The steps depend on their order, as each leaves the port for the next: the server moves from
    // the first port to the second, is set to the second again, and is stopped with -1. The answer
    // is the value of the script's last expression.
    const struct
    {
        const char* name;
        int port;
        QByteArray script;
        QString answer;
    } steps[] = {
        { "the server is moved by the script it runs", first, "jsonServerPort = " + QByteArray::number(second),
            QString::number(second) },
        { "the new server answers", second, "jsonServerPort", QString::number(second) },
        { "the old one listens no more", first, "jsonServerPort", "refused" },
        { "moved onto the port it serves", second,
            "jsonServerPort = " + QByteArray::number(second) + "; jsonServerPort", QString::number(second) },
        { "and answers there", second, "1+1", "2" },
        { "stopped by the script it runs", second, "jsonServerPort = -1", "-1" },
        { "then none listens", second, "1+1", "refused" },
    };
    for (const auto& step : steps) {
        // Adds the step's name to any failure, including those raised inside the post helper.
        SCOPED_TRACE(step.name);
        EXPECT_EQ(post(step.port, step.script).toStdString(), step.answer.toStdString());
    }
    // A server replaced by a script still has to send that script's answer, so it cannot be
    // destroyed on the spot. As the last step stopped the server, in the end no server may be left
    // among the item's children.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->findChildren<NetUtils::HttpJsonServer*>().isEmpty(); }, 5000))
        << "the replaced servers go once they answered";
}
