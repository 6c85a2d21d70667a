/*
 * Checks how shelf folders are located, how the agent manages its shelves, and the constant names
 * the module relies on. The location test steers the lookup through an environment variable that
 * is restored on scope exit. The agent tests use the shared fixture: shelves are registered
 * through the agent and then looked up both there and in the global registry, and one test crawls
 * on a separate thread that has to outlive the agent.
 */
#include "log/tests/RecordingDelegate.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesContainer.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfLocations.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/tests/ShelfAgentTestSupport.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

namespace Qvx {
namespace {

using namespace ShelfAgentTest;

// Sets an environment variable for one scope.
struct ScopedEnvironment
{
    // The old state is read in the initialiser list, before the body overwrites the variable.
    // `had` is kept apart from the value because qgetenv returns an empty array both for an unset
    // and for an empty variable.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name(name)
        , had(qEnvironmentVariableIsSet(name))
        , previous(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // Puts an existing value back, but removes a variable that was not set before, so later
        // tests do not find an empty one.
        if (had)
            qputenv(name, previous);
        else
            qunsetenv(name);
    }
    // Only the pointer is kept and it is used again in the destructor, so the string has to
    // outlive the object; the literals passed here do.
    const char* name;
    bool had;
    QByteArray previous;
};

TEST(ShelfLocations, TheBuiltInShelfIsTheOverrideThenTheInstalledThenTheSourceOne)
{
    const QString source = QDir(buildTimeShelfFolder()).absoluteFilePath(QStringLiteral("quarvex"));
    QTemporaryDir overrideParent;
    {
        // An empty value is treated like no override at all.
        ScopedEnvironment unset("LIMNEX_OVERRIDE_QVX_SHELF_LOCATION", QByteArray());
        // No "resources/shelf" beside the test executable.
        EXPECT_EQ(builtInShelfLocation().absolutePath(), source);
    }
    {
        // A folder without "quarvex" falls back silently.
        ScopedEnvironment set("LIMNEX_OVERRIDE_QVX_SHELF_LOCATION", overrideParent.path().toLocal8Bit());
        EXPECT_EQ(builtInShelfLocation().absolutePath(), source);
        QDir(overrideParent.path()).mkdir(QStringLiteral("quarvex"));
        // The variable has not changed since the previous check, only the folder now exists, so
        // the lookup must examine the disk on each call and not remember its first answer.
        EXPECT_EQ(builtInShelfLocation().absolutePath(), overrideParent.filePath(QStringLiteral("quarvex")));
    }
    // Qt turns an empty path into ".", which is an existing folder, yet it has to count as no
    // location.
    EXPECT_TRUE(isEmptyLocation(QDir(QString())));
    EXPECT_FALSE(isEmptyLocation(QDir(source)));
    const QString user = userShelfLocation().absolutePath();
    EXPECT_EQ(user,
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .absoluteFilePath(QStringLiteral("Quarvex/Tavrel Limnex/shelf")));
    // The test does not create this folder itself; it must exist once userShelfLocation has
    // returned.
    EXPECT_TRUE(QDir(user).exists());
    EXPECT_EQ(defaultShelfLocation().absolutePath(), user);
}

// Adds nothing to the shared fixture except a suite name for the agent tests.
struct AgentTest : ShelvesFixture
{
};

TEST_F(AgentTest, TheAgentInstallsItselfAndWarnsOncePerChangeOfAReadOnlyDefaultShelf)
{
    auto agent = std::make_unique<ShelfAgent_>();
    EXPECT_EQ(shelfAgent(), agent.get());
    EXPECT_EQ(ShelfAgent_::instance(), agent.get());
    // The lookup goes by the registered text, so this string has to match the registration
    // exactly.
    EXPECT_TRUE(QMetaType::type("ShelfAgent_*") != QMetaType::UnknownType);
    ASSERT_TRUE(agent->addShelf(QStringLiteral("system"), QDir(QStringLiteral("/sys/devices/system/cpu")), false));
    // An empty path is refused, so no shelf named "empty" appears in the lists below.
    EXPECT_FALSE(agent->addShelf(QStringLiteral("empty"), QString(), false));
    const QString plugged = folder("plugged");
    // The plugin's name comes first and the shelf's second, as the pluginName check below
    // confirms.
    ASSERT_TRUE(agent->addPluginShelf(QStringLiteral("mine"), QStringLiteral("plugged"), QDir(plugged), false));
    // Kind 1 lists the shelf added through addShelf and kind 2 the one added for a plugin.
    EXPECT_EQ(agent->shelfNames(1), QStringList { "system" });
    EXPECT_EQ(agent->userShelfNames(2), QStringList { "plugged" });
    const std::optional<ShelfInfo> info = agent->shelfInfo(QStringLiteral("plugged"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->path, plugged);
    EXPECT_EQ(info->kind, 2);
    EXPECT_EQ(info->pluginName, QStringLiteral("mine"));
    {
        GlobalRecorder log;
        // Both calls name the same shelf, yet a single pair of warnings is expected: the second
        // call must not repeat the first one's message.
        agent->setWritableShelf(QStringLiteral("system"));
        agent->setDefaultShelf(QStringLiteral("system"));
        QStringList warnings;
        for (const Recorded& entry : log.recorder->taken())
            if (entry.severity == LogSeverity::Warning)
                warnings << entry.message;
        EXPECT_EQ(warnings,
            QStringList({ QStringLiteral("The default shelf 'system' (/sys/devices/system/cpu) is only available in "
                                         "read only so you won't have access to write operations such as "
                                         "create/edit/delete presets."),
                QStringLiteral("This is because you don't have write permissions on the folder.") }));
    }
    // Being read-only does not stop a shelf from being the default; it just makes
    // isDefaultShelfWritable false.
    EXPECT_EQ(agent->defaultShelf(), QStringLiteral("system"));
    EXPECT_FALSE(agent->isDefaultShelfWritable());
    // Removing the shelf empties the reported default, while the chosen name is kept for a later
    // registration.
    agent->removeShelf(QStringLiteral("system"));
    EXPECT_TRUE(agent->defaultShelf().isEmpty());
    // The stored name makes a shelf registered again the default again.
    ASSERT_TRUE(agent->addShelf(QStringLiteral("system"), QDir(QStringLiteral("/sys/devices/system/cpu")), false));
    EXPECT_EQ(agent->defaultShelf(), QStringLiteral("system"));
    // Not built yet: refused, nothing written.
    EXPECT_FALSE(agent->deletePreset(nullptr));
    // Destroying the agent both uninstalls it as the global instance and empties the registry of
    // its shelves.
    agent.reset();
    EXPECT_EQ(shelfAgent(), nullptr);
    EXPECT_TRUE(Shelves::instance()->shelfNames(-1).isEmpty());
}

// The obsolete copy of the built-in shelf goes when it holds "VERSION.txt"; then every shelf crawls on the crawl
// thread and its results reach the registry.
TEST_F(AgentTest, StartCrawlingRemovesTheOldBuiltInCopyAndCrawlsEveryShelf)
{
    // Declared outside the agent's scope, so the thread is still running while the agent and its
    // crawlers are taken down.
    QThread thread;
    thread.start();
    const QString user = userShelfLocation().absolutePath();
    writeFile(user + "/quarvex/VERSION.txt", "1");
    writeFile(user + "/quarvex/textures/old.png", "");
    {
        auto agent = std::make_unique<ShelfAgent_>();
        // Set before the shelf is added; the crawler of "lib" is then expected to belong to this
        // thread.
        agent->setCrawlThread(&thread);
        const QString root = folder("lib");
        writePng(root + "/textures/a.png", 1);
        ASSERT_TRUE(agent->addShelf(QStringLiteral("lib"), QDir(root), false));
        EXPECT_EQ(Shelves::instance()->findStorage(QStringLiteral("lib"))->crawler()->thread(), &thread);
        // Recording begins after the shelf is set up, so that the first entry is the first line
        // startCrawling logs.
        GlobalRecorder log;
        agent->startCrawling();
        // Checked straight after the call, so the old copy has to be removed before startCrawling
        // returns.
        EXPECT_FALSE(QDir(user + "/quarvex").exists());
        const std::vector<Recorded> entries = log.recorder->taken();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0].message, QStringLiteral("Old Quarvex shelf successfully removed"));
        // qWaitFor runs the event loop while it waits, which lets results from the crawl thread be
        // taken in. It gives up with false after 60 seconds.
        EXPECT_TRUE(QTest::qWaitFor([] { return !Shelves::instance()->isPolling(); }, 60000));
        int registered = 0;
        Shelves::instance()->findStorage(QStringLiteral("lib"))->container().forEachResource([&](AbstractResource*) {
            ++registered;
        });
        // The one resource is textures/a.png.
        EXPECT_EQ(registered, 1);
        // Without "VERSION.txt" a user's "quarvex" stays.
        writeFile(user + "/quarvex/mine.txt", "");
        agent->startCrawling();
        EXPECT_TRUE(QDir(user + "/quarvex").exists());
        // Lets the second crawl finish before the agent is destroyed at the end of this scope.
        EXPECT_TRUE(QTest::qWaitFor([] { return !Shelves::instance()->isPolling(); }, 60000));
    }
    // The user shelf lies outside the fixture's temporary folder, so the test has to clean up
    // there itself.
    QDir(user + "/quarvex").removeRecursively();
    // The event loop is ended and the thread joined before its object goes, since destroying a
    // running QThread aborts the program.
    thread.quit();
    thread.wait();
}

TEST(ShelfConstants, TheModuleTablesHoldTheirValues)
{
    // The crawl channel differs from "Resource Import" by its trailing space alone; trimming it
    // would merge the two.
    const std::pair<QString, const char*> channels[] = {
        { ShelfConstants::kScene3DLog, "Scene 3D" },
        { ShelfConstants::kResourceImportLog, "Resource Import" },
        { ShelfConstants::kShelfLog, "Shelf" },
        { ShelfConstants::kShelfAgentLog, "Shelf agent" },
        { ShelfConstants::kResourceImportCrawlLog, "Resource Import " },
        { ShelfConstants::kShelfLockFileName, "shelf.lock" },
    };
    for (const auto& [value, text] : channels)
        EXPECT_EQ(value, QString::fromLatin1(text));
    // The accessors return references, so the table can hold the addresses of the keys themselves
    // and copies none.
    const std::pair<const ResourceMetaData::Key*, const char*> keys[] = {
        { &SceneKeys::importCameras(), "IMPORT_CAMERAS" },
        { &SceneKeys::oldSceneCenter(), "OLD_SCENE_BB_CENTER" },
        { &SceneKeys::oldSceneRadius(), "OLD_SCENE_BB_RADIUS" },
        { &SceneKeys::preNormalizationCenter(), "PRE_NORMALIZATION_SCENE_CENTER" },
        { &SceneKeys::preNormalizationRadius(), "PRE_NORMALIZATION_SCENE_RADIUS" },
        { &SceneKeys::splitMaterialsPerUdim(), "SPLIT_MATERIALS_PER_UDIM" },
        { &SceneKeys::splitMeshesPerUdim(), "SPLIT_MESHES_PER_UDIM" },
    };
    for (const auto& [key, name] : keys) {
        EXPECT_EQ(key->name(), QString::fromLatin1(name));
        // These keys share versioning 1 and version -1; the name is printed on failure to tell
        // which row broke.
        EXPECT_EQ(key->versioning(), 1) << name;
        EXPECT_EQ(key->version(), -1) << name;
    }
}

} // namespace
} // namespace Qvx
