/*
 * Checks how a package file turns into one package resource plus a child resource for each graph
 * with an image output, and how those graphs rely on the package for their lock, loading, metadata
 * and saving. Tests build package bytes from a description XML, write them into a temporary folder
 * archive and create the package from there. Once its side file is saved, a create with the same
 * version takes the graphs from that and leaves the package file unopened; several tests swap the
 * file's content in between to tell the two sources apart. References returned by graphs() hold
 * their graph, so they are dropped before the package is released.
 */
#include "resources/src/ResourceTavrelPackage.h"

#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "TavrelTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "log/tests/RecordingDelegate.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/TavrelMetaDataUpgrade.h"
#include "resources/src/TavrelPackageLookup.h"
#include "tavrelair/src/PackageDesc.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace Qvx::ResourcesTest {
namespace {

// Errors and warnings are captured on this channel; the debug lines arrive on the channel "Qt" and
// need a capture of their own.
const QString kChannel = QStringLiteral("TavrelResource");

// Only the first graph has an image output, so "mean" must be skipped. The keywords mix both
// separators, a leading space and an empty part to pin down how they are split.
std::vector<GraphSpec> woodAndMean()
{
    return { { "pkg://wood", "Oak Wood", "Wood", "wood; floor,,tile", true, { "$time", "stampIndex" } },
        { "pkg://mean", "Mean", "Wood", "", false, {} } };
}

// Both graphs have image outputs and their categories differ. Tests that index graphs() count on
// this order: wood is 0 and stone is 1.
std::vector<GraphSpec> woodAndStone()
{
    return { { "pkg://wood", "Oak Wood", "Wood", "wood", true, {} },
        { "pkg://stone", "Grey Stone", "Stone", "stone", true, {} } };
}

// The archive is declared after the registry scope and so is destroyed before it; the temporary
// folder goes last.
struct TavrelFixture : ::testing::Test
{
    TavrelFixture()
    {
        // Mounted for writing as well, because side files are stored in the same folder as the
        // packages.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        shelf = scope.registry->createContext(QStringLiteral("shelf"), folder.get());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A failed assertion here ends this helper but not the calling test, which carries on with the
    // file missing.
    void put(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(writeFile(path(name), bytes)); }
    // The resource is named "p" whatever the file is called, so graph names start with "p/" for
    // each file. Passing the same version twice is what lets a saved side file stand in for the
    // package file.
    Owner<ResourceTavrelPackage> package(const QString& file, const QByteArray& version = "v1")
    {
        return ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QLatin1Char('/') + file), shelf, version);
    }
    // Builds the address in the form the log messages quote it, to compare whole messages.
    QString archiveText(const QString& file) const
    {
        return ResourceUrl(QUrl(QLatin1Char('/') + file), shelf).toArchiveUrl().toString();
    }
    // Writes the package's side file, then replaces the package file: what a later create reads shows whether
    // it opened the file.
    void saveSideFileThenReplace(Owner<ResourceTavrelPackage>& owner, const QString& file, const QByteArray& bytes)
    {
        // The order matters: the metadata can be saved only while the package exists, and the
        // package is released before its file changes, so that a later create starts anew.
        owner->saveMetaData();
        owner.reset();
        put(file, bytes);
    }

    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
};

TEST_F(TavrelFixture, EveryGraphWithAnImageOutputBecomesARegisteredGraphResource)
{
    put(QStringLiteral("p.tvar"), packageWith(descriptionXml(woodAndMean())));
    LogCapture log(kChannel);
    Owner<ResourceTavrelPackage> owner = package(QStringLiteral("p.tvar"));
    ASSERT_TRUE(owner);
    // Comparing the whole list also proves that "wood" caused no warning.
    EXPECT_EQ(log.messages(LogSeverity::Warning),
        QStringList { QStringLiteral("Graph 'mean' without any image outputs skipped in tavrel ")
            + archiveText(QStringLiteral("p.tvar")) });

    std::vector<LockedRef<ResourceTavrel>> graphs = owner->graphs();
    ASSERT_EQ(graphs.size(), 1u);
    ResourceTavrel* wood = graphs[0].get();
    ASSERT_TRUE(wood);
    // The name joins the package's name and the graph's identifier: "p" and "wood" give "p/wood".
    // The label is separate and comes from the description.
    EXPECT_EQ(wood->name(), QStringLiteral("p/wood"));
    EXPECT_EQ(wood->identifier(), QStringLiteral("wood"));
    EXPECT_EQ(wood->label(), QStringLiteral("Oak Wood"));
    EXPECT_EQ(wood->version(), QByteArray("v1"));
    EXPECT_EQ(wood->context(), shelf);
    EXPECT_EQ(wood->parent(), owner.get());
    EXPECT_EQ(wood->package(), owner.get());
    // A graph answers with its package as self() and shares the package's lock, so locking a graph
    // locks the package and its other graphs too.
    EXPECT_EQ(wood->self(), owner.get());
    EXPECT_EQ(wood->readWriteLock(), owner->readWriteLock());
    // The slash inside the name is escaped in the URL, which keeps "p/wood" apart from a path of
    // two segments.
    EXPECT_TRUE(wood->resourceUrl().url().toString(QUrl::FullyEncoded).contains(QStringLiteral("p%2Fwood")));

    EXPECT_TRUE(owner->qt_metacast("Qvx::ResourceTavrelPackage"));
    // qt_metacast() compares class names as text, so the template base has to answer to exactly
    // this spelling, without a namespace.
    EXPECT_TRUE(owner->qt_metacast("FromFileResource<ResourceTavrelPackage>"));
    EXPECT_TRUE(wood->qt_metacast("Qvx::ResourceTavrel"));
    EXPECT_EQ(ResourceTavrelPackage::fileExtensions(), QStringList { QStringLiteral("tvar") });
    // Usages belong to the graphs; the package itself reports none.
    EXPECT_EQ(int(owner->usage()), 0);
    EXPECT_EQ(int(wood->usage()), 0x8139);

    const QList<AbstractResource*> registered = scope.registry->resources();
    EXPECT_TRUE(registered.contains(owner.get()));
    EXPECT_TRUE(registered.contains(wood));

    // Keywords are split, not trimmed, and carry the inputs' tags; the shared category is the package's.
    EXPECT_EQ(wood->metaData(MetaDataKeys::resourceKeywords()).toStringList(),
        QStringList({ "wood", " floor", "tile", "dynamicstroke" }));
    EXPECT_EQ(wood->metaData(MetaDataKeys::resourceCategory()).toString(), QStringLiteral("Wood"));
    EXPECT_EQ(owner->metaData(MetaDataKeys::resourceCategory()).toString(), QStringLiteral("Wood"));

    // A graph that goes away while held stays until the reference is dropped; after that it locks as null.
    graphs.clear();
    owner.reset();
    // The graphs are owned by the package, so releasing it takes them out of the registry as well.
    EXPECT_TRUE(scope.registry->resources().isEmpty());
}

TEST_F(TavrelFixture, GraphEntriesLiveInThePackagesSideFileAndACurrentOneSparesTheFile)
{
    put(QStringLiteral("p.tvar"), packageWith(descriptionXml(woodAndStone())));
    Owner<ResourceTavrelPackage> owner = package(QStringLiteral("p.tvar"));
    ASSERT_TRUE(owner);
    std::vector<LockedRef<ResourceTavrel>> graphs = owner->graphs();
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(graphs[0]->name(), QStringLiteral("p/wood"));
    EXPECT_EQ(graphs[1]->name(), QStringLiteral("p/stone"));
    graphs[0]->setUsage(AbstractResource::MATERIAL);
    graphs[1]->setUsage(AbstractResource::ENVIRONMENT);
    EXPECT_EQ(int(graphs[1]->usage()), 0); // not a usage a graph may have
    // The reverse of the order in the file, so the order found after the next create shows which
    // source it came from.
    owner->setMetaData(TavrelMetaDataKeys::graphIdList(), QStringList({ "stone", "wood" }));
    // The references are dropped first because the helper below releases the package that the
    // graphs belong to.
    graphs.clear();
    saveSideFileThenReplace(owner, QStringLiteral("p.tvar"), QByteArray("not a package"));

    // Read by PyQt5's QDataStream: the graph's usage is the package's entry under the graph's identity.
    const QString side = QDir(dir.path()).filePath(QStringLiteral(".qvx_meta/p.tvar"));
    // Each output line holds key, type and value separated by tabs. The key is built from
    // "graph-id-", the graph's name and the entry's name, as in graph-id-p/wood-resource_usage.
    const QStringList lines = runTool(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/meta_data.py"), QStringLiteral("read"), side })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("graph-id-p/wood-resource_usage\tint\t1")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("graph-id-p/wood-GuiName\tstr\tOak Wood")));
    EXPECT_TRUE(lines.contains(QStringLiteral("graph-id_list\tlist\tstone,wood")));

    // The file is no package any more: a create that read it would fail. The list's order is kept.
    Owner<ResourceTavrelPackage> again = package(QStringLiteral("p.tvar"));
    ASSERT_TRUE(again);
    graphs = again->graphs();
    ASSERT_EQ(graphs.size(), 2u);
    // The reversed order, the label and the usage set earlier can all come only from the side file
    // now.
    EXPECT_EQ(graphs[0]->name(), QStringLiteral("p/stone"));
    EXPECT_EQ(graphs[1]->label(), QStringLiteral("Oak Wood"));
    EXPECT_EQ(int(graphs[1]->usage()), int(AbstractResource::MATERIAL));

    // A new file version reads the file again: this one is no package, so there is no package either.
    graphs.clear();
    LogCapture log(kChannel);
    // The side file was saved for v1, so with v2 it no longer counts. The create goes to the file,
    // fails there and returns an empty owner.
    EXPECT_FALSE(package(QStringLiteral("p.tvar"), "v2"));
    EXPECT_EQ(log.messages(LogSeverity::Error),
        QStringList { QStringLiteral("Failed to load tavrel: XML decompression.\n") + archiveText("p.tvar") });
}

TEST_F(TavrelFixture, FilesWithoutAReadableDescriptionMakeNoPackage)
{
    const std::string xml = descriptionXml(woodAndStone());
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
        const char* debugLine; // how the debug line starts
    };
    // The first case fails while the entries are being counted. The second is a proper archive of
    // three near misses: wrong folder, upper-case extension and a trailing .bak, so folder, case
    // and ending must all match. The third has no debug line, which also tells the loop to write
    // no file.
    const Case cases[] = {
        { "not 7z", QByteArray("plain text, no archive at all"), "XML decompression",
            "XML decompression failed when getting file count" },
        { "description elsewhere",
            sevenZip({ { "assemblies/p.xml", xml }, { "assemblies/content/p.XML", xml },
                { "assemblies/content/p.xml.bak", xml } }),
            "XML decompression", "XML decompression failed after decompressing 3 files" },
        { "missing", QByteArray(), "Can't open the file", nullptr },
    };
    ScopedMessageHandler qtMessages; // debug lines reach the log on the channel "Qt"
    for (const Case& c : cases) {
        // The case's name becomes a file name, so "not 7z" is stored as not_7z.tvar and the cases
        // do not touch each other's files.
        const QString file = QString::fromLatin1(c.name).replace(' ', '_') + QStringLiteral(".tvar");
        if (c.debugLine)
            put(file, c.bytes);
        // Created anew for each case, so that the comparisons below see the messages of this one
        // alone.
        LogCapture log(kChannel);
        LogCapture debug(QStringLiteral("Qt"));
        EXPECT_FALSE(package(file)) << c.name;
        EXPECT_EQ(log.messages(LogSeverity::Error),
            QStringList { QStringLiteral("Failed to load tavrel: %1.\n%2").arg(c.reason, archiveText(file)) })
            << c.name;
        const QStringList debugLines = debug.all();
        if (c.debugLine) {
            // Fatal on purpose: the next line indexes the list and needs its one element.
            ASSERT_EQ(debugLines.size(), 1) << c.name;
            EXPECT_EQ(debugLines[0], QStringLiteral("\"[DBG ERROR][TavrelResource]\" ") + c.debugLine) << c.name;
        } else {
            EXPECT_TRUE(debugLines.isEmpty()) << c.name;
        }
    }
}

TEST_F(TavrelFixture, TheLastMatchingDescriptionEntryIsTheOneRead)
{
    const std::string first = descriptionXml({ { "pkg://wood", "First", "", "", true, {} } });
    const std::string second = descriptionXml({ { "pkg://wood", "Second", "", "", true, {} } });
    // Both description entries match and differ only in the label, which reveals the one that was
    // used. The graph file is included so that skipping it can be observed.
    put(QStringLiteral("two.tvar"),
        sevenZip({ { "assemblies/content/a.xml", first }, { "assemblies/content/b.xml", second },
            { "assemblies/graph.tvg", graphFileText() } }));
    std::unique_ptr<TavrelAir::PackageDesc> description = ResourceTavrelPackage::readDescription(
        ResourceUrl(QStringLiteral("/two.tvar"), shelf), ResourceTavrelPackage::XmlOnly);
    ASSERT_TRUE(description);
    ASSERT_EQ(description->graphs.size(), 1u);
    EXPECT_EQ(description->graphs[0].label, "Second");
    // XmlOnly stops at the description: the graph file is in the archive, yet its content is not
    // handed over.
    EXPECT_TRUE(!description->linkData || description->linkData->assembly.empty());

    Owner<ResourceTavrelPackage> owner
        = ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QStringLiteral("/two.tvar")), shelf, "v1");
    ASSERT_TRUE(owner);
    // Creating the package goes by the same entry as reading the description directly.
    EXPECT_EQ(owner->graphs()[0]->label(), QStringLiteral("Second"));
}

TEST_F(TavrelFixture, GraphsLoadThroughTheirPackageAndAPinnedGraphOutlivesItsUnload)
{
    const QByteArray bytes = packageWith(descriptionXml(woodAndStone()));
    put(QStringLiteral("p.tvar"), bytes);
    Owner<ResourceTavrelPackage> owner = package(QStringLiteral("p.tvar"));
    ASSERT_TRUE(owner);
    // The temporary references end with these statements. The plain pointers stay valid because
    // the package owns its graphs, and they do not hold anything that could hinder an unload.
    ResourceTavrel* wood = owner->graphs()[0].get();
    ResourceTavrel* stone = owner->graphs()[1].get();
    // Creating a package reads its description but does not count as loading it.
    EXPECT_FALSE(owner->isLoaded());
    {
        // Locking a graph for reading loads it and, on the way, its package; the sibling graph
        // stays unloaded.
        ResourceLockGuard guard(ResourceLockGuard::Read, wood);
        ASSERT_TRUE(guard.isLocked());
        EXPECT_EQ(wood->graphDesc().label, "Oak Wood");
        EXPECT_TRUE(owner->isLoaded());
        EXPECT_FALSE(stone->isLoaded());
        ASSERT_TRUE(owner->packageDesc());
        EXPECT_EQ(owner->packageDesc()->graphs.size(), 2u);
        ASSERT_TRUE(owner->packageDesc()->linkData);
        // Going through c_str() compares the text up to its first null byte.
        EXPECT_EQ(std::string(owner->packageDesc()->linkData->assembly.c_str()), graphFileText());
        // The package accounts for the bytes of the whole file and its graphs for none, so adding
        // up both counts the file once.
        EXPECT_EQ(owner->memorySize(), uint64_t(bytes.size()));
        EXPECT_EQ(wood->memorySize(), 0u);
    }
    {
        ResourceLockGuard guard(ResourceLockGuard::Write, wood);
        EXPECT_TRUE(wood->unload());
        EXPECT_TRUE(wood->graphDesc().label.empty());
        EXPECT_TRUE(owner->isLoaded()); // the package is unloaded on its own
    }
    {
        // Taking the lock loads the graph again, and the pin has to be set before the package
        // unloads. The graph then keeps its own description although the package has dropped its
        // bytes and its own.
        ResourceLockGuard guard(ResourceLockGuard::Write, stone);
        stone->pin();
        EXPECT_TRUE(owner->unload());
        EXPECT_EQ(owner->memorySize(), 0u);
        EXPECT_FALSE(owner->packageDesc());
        EXPECT_TRUE(stone->isLoaded());
        EXPECT_EQ(stone->graphDesc().label, "Grey Stone");
        stone->unpin();
    }
    // Loading again works as often as asked.
    ResourceLockGuard guard(ResourceLockGuard::Read, owner.get());
    EXPECT_EQ(owner->memorySize(), uint64_t(bytes.size()));
}

TEST_F(TavrelFixture, AGraphMissingFromAChangedFileLoadsEmptyAndSaysSo)
{
    put(QStringLiteral("p.tvar"), packageWith(descriptionXml(woodAndStone())));
    Owner<ResourceTavrelPackage> owner = package(QStringLiteral("p.tvar"));
    ASSERT_TRUE(owner);
    // The side file still lists wood and stone, while the new file contains stone alone.
    saveSideFileThenReplace(owner, QStringLiteral("p.tvar"),
        packageWith(descriptionXml({ { "pkg://stone", "Grey Stone", "Stone", "", true, {} } })));
    owner = package(QStringLiteral("p.tvar"));
    ASSERT_TRUE(owner);
    // Index 0 is wood, since the unchanged version makes the create follow the side file.
    ResourceTavrel* wood = owner->graphs()[0].get();
    // Handler and capture have to be in place before the lock, because taking the lock loads the
    // graph and writes the debug line.
    ScopedMessageHandler qtMessages; // debug lines reach the log on the channel "Qt"
    LogCapture debug(QStringLiteral("Qt"));
    ResourceLockGuard guard(ResourceLockGuard::Read, wood);
    // The load ends as done with an empty description instead of failing, so the graph still
    // counts as loaded and can be locked.
    EXPECT_TRUE(wood->isLoaded());
    EXPECT_TRUE(wood->graphDesc().label.empty());
    EXPECT_EQ(debug.all(),
        QStringList { QStringLiteral("\"[DBG ERROR][TavrelResource]\" Graph 'wood' not found in package ")
            + owner->resourceUrl().absolute().toString() });
}

TEST_F(TavrelFixture, GraphsAreFoundByNameThenByGuiName)
{
    put(QStringLiteral("p.tvar"), packageWith(descriptionXml(woodAndStone())));
    const QUrl url(QStringLiteral("/p.tvar"));
    struct Case
    {
        const char* text;
        bool package;
        const char* graph;
    };
    // "p/stone" matches a graph's name directly, while "p/Grey Stone" matches a label and leads to
    // the same graph. An unknown or absent graph part still gives the package; text without a
    // package name, such as "" or "//", gives neither.
    const Case cases[] = {
        { "p/stone", true, "p/stone" },
        { "p/Grey Stone", true, "p/stone" },
        { "p/Nothing", true, nullptr },
        { "p", true, nullptr },
        { "", false, nullptr },
        { "//", false, nullptr },
    };
    for (const Case& c : cases) {
        // The graph belongs to the package returned with it, so both are kept for the checks and
        // released together before the next case.
        auto [owner, graph] = ResourceTavrelPackage::createForGraph(QString::fromUtf8(c.text), url, shelf, "v1");
        EXPECT_EQ(bool(owner), c.package) << c.text;
        if (c.graph) {
            ASSERT_TRUE(graph) << c.text;
            EXPECT_EQ(graph->name(), QString::fromLatin1(c.graph)) << c.text;
        } else {
            EXPECT_FALSE(graph) << c.text;
        }
    }
}

TEST_F(TavrelFixture, SavingWritesTheKeptBytesBareAndWrappersEndingShortLoadNothing)
{
    const QByteArray bytes = packageWith(descriptionXml(woodAndStone()));
    put(QStringLiteral("p.tvar"), bytes);
    const QString script = QStringLiteral(LIMNEX_TEST_DATA_DIR "/wrap_package.py");
    int exitCode = -1;
    // The script puts the package inside a wrapper file, which the size check below confirms to be
    // larger than the bare package.
    runTool(QStringLiteral("/usr/bin/python3"), { script, path("p.tvar"), path("w.tvar") }, &exitCode);
    ASSERT_EQ(exitCode, 0);
    const int wrappedSize = int(readFile(path("w.tvar")).size());
    ASSERT_GT(wrappedSize, bytes.size());
    // The extra argument is a size 40 bytes below that of the full wrapper, which makes the
    // payload end early.
    runTool(QStringLiteral("/usr/bin/python3"),
        { script, path("p.tvar"), path("short.tvar"), QString::number(wrappedSize - 40) }, &exitCode);
    ASSERT_EQ(exitCode, 0);

    // The copies go to a folder and context of their own, away from the source files.
    QTemporaryDir otherDir;
    FileSystemArchive other(QUrl::fromLocalFile(otherDir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(other.mount());
    ResourceContext* elsewhere = scope.registry->createContext(QStringLiteral("elsewhere"), &other);
    // Both copies are compared with the bare p.tvar. For w.tvar this shows that the wrapper is
    // left behind when saving.
    for (const char* file : { "p.tvar", "w.tvar" }) {
        Owner<ResourceTavrelPackage> owner = package(QString::fromLatin1(file));
        ASSERT_TRUE(owner) << file;
        const ResourceUrl target(QStringLiteral("/copy-") + file, elsewhere);
        owner->saveAs(target, ResourceSaveOptions());
        // cmp exits with 0 only when the two files are identical byte for byte.
        runTool(QStringLiteral("cmp"),
            { path("p.tvar"), QDir(otherDir.path()).filePath(QStringLiteral("copy-") + file) }, &exitCode);
        EXPECT_EQ(exitCode, 0) << file;
        // A graph saves its whole package.
        const ResourceUrl graphTarget(QStringLiteral("/graph-") + file, elsewhere);
        owner->graphs()[0]->saveAs(graphTarget, ResourceSaveOptions());
        runTool(QStringLiteral("cmp"),
            { path("p.tvar"), QDir(otherDir.path()).filePath(QStringLiteral("graph-") + file) }, &exitCode);
        EXPECT_EQ(exitCode, 0) << file;
    }

    // A target that cannot be written.
    QTemporaryDir lockedDir;
    FileSystemArchive readOnly(QUrl::fromLocalFile(lockedDir.path()), AbstractArchive::ReadOnly);
    ASSERT_TRUE(readOnly.mount());
    {
        Owner<ResourceTavrelPackage> owner = package(QStringLiteral("p.tvar"));
        ASSERT_TRUE(owner);
        // save() is called directly here, under a write lock taken by the test, whereas the
        // saveAs() calls above are made without one.
        ResourceLockGuard guard(ResourceLockGuard::Write, owner.get());
        LogCapture log(kChannel);
        try {
            // The target is an absolute URL inside the read-only archive, so it needs no context.
            owner->save(ResourceUrl(readOnly.absoluteUrl(QUrl(QStringLiteral("blocked.tvar"))), nullptr), QString());
            ADD_FAILURE() << "saved into a read-only archive";
        } catch (const save_resource_error& error) {
            EXPECT_STREQ(error.what(), "fail to open tavrel package file");
        }
        // The exception gives the reason, and the log names the package that could not be saved.
        EXPECT_EQ(log.messages(LogSeverity::Error), QStringList { QStringLiteral("Failed to save tavrel p") });
    }

    // A wrapper whose payload ends short is a read failure: no bytes, no description, nothing to save.
    LogCapture log(kChannel);
    EXPECT_FALSE(ResourceTavrelPackage::readDescription(ResourceUrl(QStringLiteral("/short.tvar"), shelf), 1));
    EXPECT_EQ(log.messages(LogSeverity::Error),
        QStringList { QStringLiteral("Failed to load tavrel: Can't open the file.\n") + archiveText("short.tvar") });
    // The version "short" is used for both creates, so the second one follows the side file and
    // succeeds although the file can no longer be read.
    Owner<ResourceTavrelPackage> owner = package(QStringLiteral("p.tvar"), "short");
    ASSERT_TRUE(owner);
    saveSideFileThenReplace(owner, QStringLiteral("p.tvar"), readFile(path("short.tvar")));
    owner = package(QStringLiteral("p.tvar"), "short");
    ASSERT_TRUE(owner);
    {
        ResourceLockGuard guard(ResourceLockGuard::Read, owner.get());
        // A failed read still leaves the package loaded, with zero bytes and no description. Code
        // holding the lock therefore has to check packageDesc() before using it.
        EXPECT_TRUE(owner->isLoaded());
        EXPECT_EQ(owner->memorySize(), 0u);
        EXPECT_FALSE(owner->packageDesc());
    }
    try {
        // With no bytes kept there is nothing to write, which gives a different error from the one
        // for a target that cannot be opened.
        owner->saveAs(ResourceUrl(QStringLiteral("/from-short.tvar"), elsewhere), ResourceSaveOptions());
        ADD_FAILURE() << "saved a package without bytes";
    } catch (const save_resource_error& error) {
        EXPECT_STREQ(error.what(), "can't save a null tavrel package");
    }
}

// Runs the test data through xmllint and 7z. If this fails, the helpers that build the packages
// are the place to look, not the package code.
TEST_F(TavrelFixture, TheFixturesAreWhatIndependentToolsAccept)
{
    const std::string xml = descriptionXml(woodAndMean());
    put(QStringLiteral("p.xml"), QByteArray::fromStdString(xml));
    put(QStringLiteral("p.tvar"), packageWith(xml));
    int exitCode = -1;
    const QString xmlReport
        = runTool(QStringLiteral("xmllint"), { QStringLiteral("--noout"), path("p.xml") }, &exitCode);
    EXPECT_EQ(exitCode, 0) << xmlReport.toStdString();
    const QString listing = runTool(QStringLiteral("7z"), { QStringLiteral("t"), path("p.tvar") }, &exitCode);
    EXPECT_EQ(exitCode, 0) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("Everything is Ok"))) << listing.toStdString();
}

TEST_F(TavrelFixture, MigratedGraphUrlsNameGraphsByTheirResourceName)
{
    // Stored as version data, as projects keep their packages.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("resources")));
    // The version is the file's name below resources/, so v1.tvar in a URL leads to this file.
    put(QStringLiteral("resources/v1.tvar"), packageWith(descriptionXml(woodAndStone())));
    TavrelPackageLookup lookup;
    const auto graphs
        = lookup.packageGraphs(QUrl(QStringLiteral("resource://shelf/p/Grey Stone?version=v1.tvar")), "p", "v1.tvar");
    ASSERT_TRUE(graphs);
    ASSERT_EQ(graphs->size(), 2u);
    // The lookup supplies both label and name, which is what allows "Grey Stone" to be replaced by
    // "p/stone".
    EXPECT_EQ((*graphs)[1].label, QStringLiteral("Grey Stone"));
    EXPECT_EQ((*graphs)[1].name, QStringLiteral("p/stone"));
    // There is no file for v2.tvar, so the lookup returns nothing instead of an empty list.
    EXPECT_FALSE(
        lookup.packageGraphs(QUrl(QStringLiteral("resource://shelf/p/Grey Stone?version=v2.tvar")), "p", "v2.tvar"));
    EXPECT_TRUE(scope.registry->resources().isEmpty()); // asked, never registered

    // The registry installed the lookup for the migrations when it started.
    ASSERT_TRUE(PaintDataMigration::proceduralPackageLookup());
    // Cleared before, so that the answer comes from this test's package, and again afterwards, so
    // that nothing remembered here reaches a later test.
    PaintDataMigration::forgetProceduralGraphLabels();
    // Only the graph part of the URL changes, from "Grey Stone" to "stone"; context, package and
    // version query stay as they were.
    EXPECT_EQ(
        PaintDataMigration::rewriteProceduralGraphUrl(QStringLiteral("resource://shelf/p/Grey Stone?version=v1.tvar")),
        std::optional<QString>(QStringLiteral("resource://shelf/p/stone?version=v1.tvar")));
    PaintDataMigration::forgetProceduralGraphLabels();
}

TEST_F(TavrelFixture, ANewerPackageInheritsUsagesGraphByGraph)
{
    put(QStringLiteral("old.tvar"), packageWith(descriptionXml(woodAndStone())));
    put(QStringLiteral("new.tvar"),
        packageWith(descriptionXml(
            { { "pkg://wood", "Oak Wood", "Wood", "", true, {} }, { "pkg://oak", "Oak", "Wood", "", true, {} } })));
    // Both packages are named "p", so their wood graphs share the name p/wood although they come
    // from different files.
    Owner<ResourceTavrelPackage> source = package(QStringLiteral("old.tvar"));
    Owner<ResourceTavrelPackage> target = package(QStringLiteral("new.tvar"), "v2");
    ASSERT_TRUE(source && target);
    source->graphs()[0]->setUsage(AbstractResource::MATERIAL); // wood
    source->graphs()[1]->setUsage(AbstractResource::MASK); // stone
    // The target's graphs get usages of their own first, to show that inheriting adds to them and
    // does not replace them.
    target->graphs()[0]->setUsage(AbstractResource::TEXTURE);
    target->graphs()[1]->setUsage(AbstractResource::FILTER);
    target->inheritMetaData(source.get());
    // wood is in both: its usages merge; oak is new: it gets every usage the old graphs had, and keeps its own.
    EXPECT_EQ(int(target->graphs()[0]->usage()), int(AbstractResource::MATERIAL | AbstractResource::TEXTURE));
    EXPECT_EQ(int(target->graphs()[1]->usage()),
        int(AbstractResource::MATERIAL | AbstractResource::MASK | AbstractResource::FILTER));
    EXPECT_FALSE(target->hasMetaData(MetaDataKeys::resourceUsage())); // nothing for the package itself
}

TEST_F(TavrelFixture, AContextReachesTheGraphsFirst)
{
    put(QStringLiteral("p.tvar"), packageWith(descriptionXml(woodAndStone())));
    const QUrl absolute = folder->absoluteUrl(QUrl(QStringLiteral("p.tvar")));
    // An absolute URL without a context gives a package, and graphs, that belong to no context
    // yet.
    Owner<ResourceTavrelPackage> owner = ResourceTavrelPackage::create(QStringLiteral("p"), absolute, nullptr, "v1");
    ASSERT_TRUE(owner);
    EXPECT_FALSE(owner->graphs()[0]->context());
    QSignalSpy changed(scope.registry.get(), &ResourcesManager_::resourceContextChanged);
    owner->setContextAndNotify(shelf);
    EXPECT_EQ(owner->context(), shelf);
    for (const LockedRef<ResourceTavrel>& graph : owner->graphs())
        EXPECT_EQ(graph->context(), shelf);
    // Two graphs and the package make three signals. The assertion is fatal because the following
    // lines index into them.
    ASSERT_EQ(changed.count(), 3);
    // The package comes last, so a listener told about it finds its graphs already in the new
    // context.
    EXPECT_EQ(changed[0][0].value<WeakResourcePtr>().rawPointer(), owner->graphs()[0].get());
    EXPECT_EQ(changed[2][0].value<WeakResourcePtr>().rawPointer(), owner.get());
}

} // namespace
} // namespace Qvx::ResourcesTest
