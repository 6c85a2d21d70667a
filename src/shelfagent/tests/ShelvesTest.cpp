/*
 * Follows shelves from the validation of a name and folder, through the crawl of their files, to
 * the resources registered for them. A crawl only fills its storage's result queue;
 * pollCrawlResults then takes the results in limited ticks and registers them, so the tests crawl
 * first and poll afterwards. All of them work on the one Shelves instance, which is why a test
 * calls clear before it counts anew. The first tests crawl on the calling thread, the last one on
 * a worker thread with the poll timer running.
 */
#include "archive/src/FileSystemArchive.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/DataLayers.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourcesContainer.h"
#include "shaders/src/ResourceShader.h"
#include "shelfagent/src/CrawlResultQueue.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/tests/ShelfAgentTestSupport.h"
#include "smartmask/src/SmartMask.h"
#include "toolpreset/src/ResourcePreset.h"
#include "toolpreset/tests/ToolPresetTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <map>
#include <set>

namespace Qvx {
namespace {

using namespace ShelfAgentTest;
using R = AbstractResource;

struct RegistryTest : ShelvesFixture
{
    // Runs the shelf's crawl to its end on the calling thread's crawler.
    void crawl(const QString& name)
    {
        // The fatal check leaves only this helper, so a missing shelf is reported and the calling
        // test carries on.
        ShelfStorage* storage = Shelves::instance()->findStorage(name);
        ASSERT_TRUE(storage);
        storage->crawler()->startCrawl();
    }
    // The shelf is added only if its validation succeeds, and the comma operator then makes the
    // result true whatever addShelf returns.
    bool add(const QString& name, const QString& path)
    {
        return Shelves::instance()->validateShelf(name, QDir(path))
            && (Shelves::instance()->addShelf(1, std::nullopt, false, QDir(path), name), true);
    }
    // The resources each poll tick registered, until one took nothing.
    std::vector<int> ticks()
    {
        std::vector<int> taken;
        // The zero that ends the loop is not recorded: twenty queued textures give 8, 8, 4 and not
        // a fourth entry.
        while (const int count = Shelves::instance()->pollCrawlResults())
            taken.push_back(count);
        return taken;
    }
    // Resources are keyed by name, so two with the same name would count once; the files in these
    // tests therefore have distinct names. The shelf must exist, as the storage is used without a
    // check.
    std::map<QString, R*> registered(const QString& name)
    {
        std::map<QString, R*> resources;
        Shelves::instance()->findStorage(name)->container().forEachResource(
            [&](R* resource) { resources[resource->name()] = resource; });
        return resources;
    }
};

TEST_F(RegistryTest, ValidationRefusesBadNamesAndFoldersWithItsTexts)
{
    const QString taken = folder("taken");
    ASSERT_TRUE(add(QStringLiteral("taken"), taken));
    QDir(dir.path()).mkpath("linked-target");
    // The link resolves to the folder of the existing shelf, so the "via-link" row passes only if
    // folders are compared after following links.
    ASSERT_TRUE(QFile::link(taken, dir.filePath("link")));
    const QString n
        = QStringLiteral("'%1' name is not valid. Shelves names can only contain the following characters:");
    // Each rule is logged as an entry of its own. The loop below joins the entries with a bar, so
    // the expected text carries the bars too.
    const QString rules = QStringLiteral("|    - lowercase letters|    - numbers|    - underscores|    - hyphens");
    struct Row
    {
        QString name;
        QString path;
        // Holds the expected log entries joined by bars; an empty text means that the row must be
        // accepted.
        QString messages;
    };
    // Each row breaks one rule and is otherwise acceptable, so its message names the cause. The
    // rows are only validated and never added, which leaves "taken" as the one shelf they can
    // clash with, whatever their order.
    const Row rows[] = {
        { "taken", folder("other"), "'taken'' name is already used by another shelf." },
        { "Upper", folder("u"), n.arg("Upper") + rules },
        { "a space", folder("s"), n.arg("a space") + rules },
        { "a.dot", folder("d"), n.arg("a.dot") + rules },
        { "fine", dir.filePath("absent"),
            QStringLiteral("'%1' path is not a valid path for shelf 'fine'").arg(dir.filePath("absent")) },
        // An empty path would be the working folder.
        { "empty", QString(), "'' path is not a valid path for shelf 'empty'" },
        { "same", taken, QStringLiteral("'%1' path is already used by the shelf 'taken'.").arg(taken) },
        { "via-link", dir.filePath("link"),
            QStringLiteral("'%1' path is already used by the shelf 'taken'.").arg(dir.filePath("link")) },
        { "inside", folder("taken/sub"),
            QStringLiteral("'%1' path is already included in the shelf 'taken'.").arg(dir.filePath("taken/sub")) },
        { "above", dir.path(), QStringLiteral("'%1' path includes existing shelf 'taken'.").arg(dir.path()) },
        { "ok_name-2", folder("ok"), "" },
    };
    for (const Row& row : rows) {
        // A recorder for each row keeps the messages of one validation apart from those of the row
        // before.
        GlobalRecorder log;
        const bool valid = Shelves::instance()->validateShelf(row.name, QDir(row.path));
        // Validity and silence go together: a refusal has to log something and an accepted shelf
        // must log nothing.
        EXPECT_EQ(valid, row.messages.isEmpty()) << row.name.toStdString();
        QStringList texts;
        for (const Recorded& entry : log.recorder->taken()) {
            EXPECT_EQ(entry.channel, QStringLiteral("Shelf agent"));
            EXPECT_EQ(entry.severity, LogSeverity::Error);
            texts << entry.message;
        }
        EXPECT_EQ(texts.join('|'), row.messages) << row.name.toStdString();
    }
    EXPECT_EQ(Shelves::instance()->removeShelf(QStringLiteral("nothing")), 0);
    // The 1 is the first argument that add gives to addShelf. No row has registered a shelf, so
    // "taken" stands alone under it and 2 has none.
    EXPECT_EQ(Shelves::instance()->shelfNames(1), QStringList { "taken" });
    EXPECT_TRUE(Shelves::instance()->shelfNames(2).isEmpty());
    EXPECT_EQ(Shelves::instance()->removeShelf(QStringLiteral("taken")), 1);
    // Removing the shelf must also take its context out of the manager, not just its name out of
    // the list.
    EXPECT_FALSE(manager->hasContext(QStringLiteral("taken"), false));
}

// A real shelf: PNGs, a shader, a tool preset saved by its kind, the sample package, a dot file, meta-data
// folders, an image in "shaders", and "mdl" folders of both cases.
TEST_F(RegistryTest, ACrawlRegistersTheShelfFilesWithTheirUsagesAndOrigins)
{
    const QString root = folder("lib");
    writePng(root + "/textures/stone.png", 1);
    writePng(root + "/alphas/scratches/line.png", 2);
    writePng(root + "/materials/mine/rust.png", 3);
    // This file and the next three must not turn up among the resources: a dot file, a file in a
    // dot folder, an image where shaders belong, and one directly in the root, under no standard
    // folder.
    writePng(root + "/textures/.hidden.png", 4);
    writePng(root + "/textures/.qvx_meta/ghost.png", 5);
    writePng(root + "/shaders/not-a-shader.png", 6);
    writePng(root + "/loose.png", 7);
    // The folder name is matched by case: what lies in "mdl" is skipped, while "MDL" is walked
    // like any other subfolder.
    writePng(root + "/textures/mdl/skipped.png", 8);
    writePng(root + "/textures/MDL/walked.png", 9);
    writeFile(root + "/shaders/plain.glsl", "void shade(V2F inputs) { diffuseShadingOutput(vec3(1.0)); }\n");
    QDir().mkpath(root + "/procedurals");
    ASSERT_TRUE(QFile::copy(sampleTvar(), root + "/procedurals/shape.tvar"));
    {
        // A preset of each kind, saved by the kind itself.
        ToolPresetTest::registerClasses();
        // The classes are registered before createObject asks for them by name below.
        registerLayersPresetClasses();
        registerSmartMaskClasses();
        DataContext document;
        // The file argument begins with a slash and is appended to the root. The preset is loaded
        // before it is saved, and the folder is made first because some of these subfolders do not
        // exist yet.
        const auto save = [&root](DataPreset& preset, const QString& file) {
            preset.load();
            QDir().mkpath(QFileInfo(root + file).absolutePath());
            preset.saveTo(ResourceUrl(QUrl::fromLocalFile(root + file), nullptr));
            ASSERT_TRUE(QFile::exists(root + file)) << file.toStdString();
        };
        ResourcePreset tool(
            QStringLiteral("soft"), ToolPresetTest::makeTool(document, "DataActionPaint"), ToolPreset, nullptr);
        save(tool, QStringLiteral("/presets/tools/soft.tlpr"));
        Object group = document.createObject("DataLayerGroup");
        group.setPrimitive("label", Primitive(PaintData::ByteArray("Worn")));
        // The group gets a sub-stack with one colour layer, so the smart material saved from it
        // has content to load back.
        Object layers = document.createObject("DataStackLayers");
        layers.appendObject("items", document.createObject("DataLayerColor"));
        group.setObject("subStack", layers);
        ResourceLayersPreset material(QStringLiteral("worn"), group, nullptr);
        save(material, QStringLiteral("/smart-materials/worn.tlsm"));
        Object actions = document.createObject("DataStackActions");
        actions.appendObject("items", document.createObject("DataActionFilterLevels"));
        SmartMask mask(QStringLiteral("edge"), actions, nullptr);
        save(mask, QStringLiteral("/smart-masks/edge.tlmsk"));
    }
    // The presets and their document are gone by the end of the scope above, so the crawl has
    // nothing to work from but the saved files.
    ASSERT_TRUE(add(QStringLiteral("lib"), root));
    QtMessages messages;
    crawl(QStringLiteral("lib"));
    // One crawl must log its start, its duration and its import summary once each, however many
    // files it meets.
    EXPECT_EQ(messages.count(QStringLiteral("Resources crawling started for: ")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Resources crawling duration:")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("[Resource Import ]")), 1);
    // The counts do not matter here, but without these polls the results would stay queued and the
    // container would be empty.
    ticks();

    struct Expected
    {
        // The value -2 is a marker of this test: the loop below then leaves the usage unchecked.
        int usage;
        const char* relative;
        const char* file;
    };
    // The key is the resource's name, which is the file name without its suffix. For "line" the
    // folder part is "/alphas/scratches", with a leading slash, while the file path has none.
    const std::map<QString, Expected> expected = {
        { "stone", { R::TEXTURE, "/textures", "textures/stone.png" } },
        { "line", { R::MASK, "/alphas/scratches", "alphas/scratches/line.png" } },
        { "rust", { R::MATERIAL, "/materials/mine", "materials/mine/rust.png" } },
        { "walked", { R::TEXTURE, "/textures/MDL", "textures/MDL/walked.png" } },
        { "plain", { -2, "/shaders", "shaders/plain.glsl" } },
        { "soft", { -2, "/presets/tools", "presets/tools/soft.tlpr" } },
        { "worn", { -2, "/smart-materials", "smart-materials/worn.tlsm" } },
        { "edge", { -2, "/smart-masks", "smart-masks/edge.tlmsk" } },
        { "shape", { -2, "/procedurals", "procedurals/shape.tvar" } },
    };
    const std::map<QString, R*> resources = registered(QStringLiteral("lib"));
    std::set<QString> names;
    for (const auto& [name, resource] : resources)
        names.insert(name);
    std::set<QString> expectedNames;
    for (const auto& [name, row] : expected)
        expectedNames.insert(name);
    // Comparing whole sets reports missing resources as well as surplus ones, such as "ghost" or
    // "skipped".
    EXPECT_EQ(names, expectedNames);
    for (const auto& [name, row] : expected) {
        const auto it = resources.find(name);
        // A missing name has already failed the set comparison, so it is passed over here instead
        // of being dereferenced.
        if (it == resources.end())
            continue;
        R* resource = it->second;
        if (row.usage != -2) {
            EXPECT_EQ(int(resource->usage()), row.usage) << name.toStdString();
        }
        EXPECT_EQ(resource->metaData(MetaDataKeys::relativeShelfPath()).toString(), QString::fromLatin1(row.relative))
            << name.toStdString();
        EXPECT_EQ(resource->metaData(MetaDataKeys::originUrl()).toString(),
            QUrl::fromLocalFile(root + QLatin1Char('/') + QString::fromLatin1(row.file)).toString())
            << name.toStdString();
        // Being in the shelf's container is not enough; the manager's overall list must hold the
        // same object.
        EXPECT_TRUE(manager->resources().contains(resource)) << name.toStdString();
    }
    EXPECT_EQ(int(resources.at("plain")->usage()), int(R::SHADER));
    // The lower case folder was left out of the image walk but is still recorded as a place for
    // mdl files. The two folders under "shaders" are expected although the test itself never
    // creates them.
    EXPECT_TRUE(ResourceShader::mdlFolders().contains(root + "/textures/mdl"));
    EXPECT_TRUE(ResourceShader::mdlFolders().contains(root + "/shaders/mdl"));
    EXPECT_TRUE(ResourceShader::customUiFolders().contains(root + "/shaders/custom-ui"));

    // A second crawl loads only what is new; the refused image in "shaders" is not tried again.
    writePng(root + "/textures/fresh.png", 10);
    crawl(QStringLiteral("lib"));
    // The resources already registered must not be queued again, so the tick holds just the new
    // texture.
    EXPECT_EQ(ticks(), std::vector<int> { 1 });
    EXPECT_EQ(registered(QStringLiteral("lib")).size(), expected.size() + 1);
}

TEST_F(RegistryTest, TwentyTexturesComeInTicksOfEightAndTwoShelvesShareTheBudget)
{
    const QString big = folder("big");
    for (int i = 0; i < 20; ++i)
        writePng(QStringLiteral("%1/textures/t%2.png").arg(big).arg(i), i);
    ASSERT_TRUE(add(QStringLiteral("big"), big));
    crawl(QStringLiteral("big"));
    // A tick registers at most eight textures: 20 = 8 + 8 + 4.
    EXPECT_EQ(ticks(), (std::vector<int> { 8, 8, 4 }));
    EXPECT_EQ(registered(QStringLiteral("big")).size(), 20u);
    // The first shelf is removed so that the ticks below are shared by the two new shelves alone.
    Shelves::instance()->clear();

    for (const char* name : { "one", "two" }) {
        const QString root = folder(QString::fromLatin1(name));
        for (int i = 0; i < 5; ++i)
            writePng(QStringLiteral("%1/textures/%2-%3.png").arg(root, QString::fromLatin1(name)).arg(i), 20 + i);
        ASSERT_TRUE(add(QString::fromLatin1(name), root));
        crawl(QString::fromLatin1(name));
    }
    // Ten textures wait, five for each shelf, and the limit of eight holds for both together
    // rather than for each.
    EXPECT_EQ(Shelves::instance()->pollCrawlResults(), 8);
    const std::set<size_t> firstTick
        = { registered(QStringLiteral("one")).size(), registered(QStringLiteral("two")).size() };
    // One shelf is emptied and the other gives three. A set is compared because either may come
    // first; an even split would collapse to the single value 4 and fail.
    EXPECT_EQ(firstTick, (std::set<size_t> { 5, 3 }));
    EXPECT_EQ(ticks(), std::vector<int> { 2 });
}

// On the crawl thread, as the application runs it: the poll timer registers everything and stops itself; a
// shelf removed while its crawl was queued ends cleanly.
TEST_F(RegistryTest, CrawlsRunOnTheCrawlThreadAndThePollStopsItself)
{
    QThread thread;
    thread.start();
    const QString root = folder("threaded");
    for (int i = 0; i < 3; ++i)
        writePng(QStringLiteral("%1/textures/t%2.png").arg(root).arg(i), i);
    ASSERT_TRUE(add(QStringLiteral("threaded"), root));
    Shelves::instance()->setCrawlThread(&thread);
    ShelfStorage* storage = Shelves::instance()->findStorage(QStringLiteral("threaded"));
    // The shelf was added before the thread was set, so its crawler has to be moved there. The
    // shelf "later" takes the other way round and must start out on the thread.
    EXPECT_EQ(storage->crawler()->thread(), &thread);
    Shelves::instance()->startAllCrawls();
    EXPECT_TRUE(Shelves::instance()->isPolling());
    // qWaitFor processes this thread's events while it waits, which lets the poll timer fire; a
    // plain sleep would hold the timer up.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Shelves::instance()->isPolling(); }, 60000));
    EXPECT_EQ(registered(QStringLiteral("threaded")).size(), 3u);

    const QString later = folder("later");
    ASSERT_TRUE(add(QStringLiteral("later"), later));
    ShelfStorage* laterStorage = Shelves::instance()->findStorage(QStringLiteral("later"));
    EXPECT_EQ(laterStorage->crawler()->thread(), &thread);
    Shelves::instance()->startCrawl(*laterStorage);
    EXPECT_EQ(Shelves::instance()->removeShelf(QStringLiteral("later")), 1);

    // A stopped crawler crawls no more.
    writePng(root + "/textures/late.png", 9);
    ShelfStorage* threaded = Shelves::instance()->findStorage(QStringLiteral("threaded"));
    threaded->crawler()->stop();
    QtMessages messages;
    // The blocking call returns once startCrawl has finished on the other thread, so the checks
    // below see its final result. It would deadlock if the crawler lived on the calling thread.
    QMetaObject::invokeMethod(threaded->crawler(), "startCrawl", Qt::BlockingQueuedConnection);
    EXPECT_EQ(messages.count(QStringLiteral("Resources crawling")), 0);
    // The file "late.png" is new and would have been queued by a working crawler, so the empty
    // queue shows that nothing was walked.
    EXPECT_TRUE(threaded->resultQueue().empty);
    // The shelves go while the thread of their crawlers still has its event loop. The wait has to
    // follow quit, because destroying a running QThread ends the program.
    Shelves::instance()->clear();
    thread.quit();
    thread.wait();
}

} // namespace
} // namespace Qvx
