/*
 * Drives the shelf agent's write operations on a shelf folder in a temporary directory and checks
 * both the registered resources and the files on disk. The fixture registers the preset classes,
 * adds one writable shelf named "user" and makes it the default; the tests then create, rename,
 * delete, restore, update and import through the agent. Captured log lines show why an operation
 * was refused, and a second process holds the shelf lock where contention is needed. Many steps
 * build on files left by earlier ones, so their order inside a test matters.
 */
#include "archive/src/FileSystemArchive.h"
#include "datapreset/tests/PresetFileSupport.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/DataLayers.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourcesContainer.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfCrawlSupport.h"
#include "shelfagent/src/ShelfLocker.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/src/StandardFolders.h"
#include "shelfagent/tests/ShelfAgentTestSupport.h"
#include "smartmask/src/SmartMask.h"
#include "toolpreset/src/ResourcePreset.h"
#include "toolpreset/tests/ToolPresetTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <set>

namespace Qvx {
namespace {

using namespace ShelfAgentTest;
using R = AbstractResource;

// The lines logged while it lives, every channel.
struct LogLines
{
    // Moves the newly recorded messages into `lines`, then counts the lines that contain `part`.
    // The total is cumulative over the object's life, so a later call still counts lines from
    // before an earlier one. An empty `part` matches any line; such a call serves just to fill
    // `lines` for a failure message.
    int count(const QString& part)
    {
        for (const Recorded& entry : recording.recorder->taken())
            lines << entry.message;
        return lines.filter(part).size();
    }
    GlobalRecorder recording;
    QStringList lines;
};

// One writable default shelf in a temporary folder, with an agent over it and a document to build
// preset data in.
struct PresetOperationsTest : ShelvesFixture
{
    // The classes are registered before the agent exists and before any preset data is created.
    // The shelf check is an EXPECT because GoogleTest's fatal assertions cannot be used in a
    // constructor.
    PresetOperationsTest()
    {
        ToolPresetTest::registerClasses();
        registerLayersPresetClasses();
        registerSmartMaskClasses();
        root = folder("user");
        agent = std::make_unique<ShelfAgent_>();
        EXPECT_TRUE(agent->addShelf(QStringLiteral("user"), QDir(root), false));
        agent->setDefaultShelf(QStringLiteral("user"));
    }
    // The agent goes first, while the document and the resources manager still exist; the base
    // destructor clears the registry after it.
    ~PresetOperationsTest() override { agent.reset(); }

    // The smallest useful smart material: a labelled group with one colour layer in its sub-stack.
    // The label does not serve as a fallback name, since an unnamed material below becomes
    // "new_preset" and not "Worn".
    Object layerGroup()
    {
        Object group = document.createObject("DataLayerGroup");
        group.setPrimitive("label", Primitive(PaintData::ByteArray("Worn")));
        Object layers = document.createObject("DataStackLayers");
        layers.appendObject("items", document.createObject("DataLayerColor"));
        group.setObject("subStack", layers);
        return group;
    }
    // A stack with a single levels filter, enough content for a smart mask.
    Object actions()
    {
        Object stack = document.createObject("DataStackActions");
        stack.appendObject("items", document.createObject("DataActionFilterLevels"));
        return stack;
    }
    // Every file below the shelf root but its lock, relative, sorted.
    std::set<QString> files() const
    {
        std::set<QString> found;
        // Hidden entries have to be asked for, as QDirIterator skips them by default; an
        // unexpected dot file in the shelf therefore shows up in the comparison.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(root).relativeFilePath(it.next());
            // README.txt files, paths containing .qvx_meta and the trash folder are left out as
            // well. A deleted preset thus vanishes from the set although its file still exists
            // below .shelf-trash.
            if (!path.endsWith(ShelfConstants::kShelfLockFileName) && !path.endsWith(QStringLiteral("README.txt"))
                && !path.contains(QStringLiteral(".qvx_meta")) && !path.startsWith(QStringLiteral(".shelf-trash")))
                found.insert(path);
        }
        return found;
    }
    // Dereferences the lookup directly, so it may be called only while the "user" shelf is
    // registered.
    ShelfStorage& storage() const { return *Shelves::instance()->findStorage(QStringLiteral("user")); }
    int registeredCount() const
    {
        int count = 0;
        storage().container().forEachResource([&count](R*) { ++count; });
        return count;
    }

    // Declared before the agent and so destroyed after it, which keeps the objects made here alive
    // for as long as the agent is.
    DataContext document;
    QString root;
    std::unique_ptr<ShelfAgent_> agent;
};

TEST_F(PresetOperationsTest, CreatedPresetsTakeUniqueNamesInTheirKindsFolderAndAreNotCrawledTwice)
{
    LogLines messages;
    // The content is no preset; the file merely occupies the name on disk. That is enough to push
    // the "Oak_7" request below to "Oak_8".
    writeFile(root + "/smart-materials/Oak_7.tlsm", "taken");
    struct Case
    {
        // `name` is the expected resource name, `file` the expected path below the shelf root and
        // `relative` the folder expected in the metadata. Name and file stem are separate columns
        // because they can differ.
        std::function<R*()> create;
        const char* name;
        const char* file;
        const char* relative;
    };
    const Object group = layerGroup();
    // Returns a creator to be run later. `name` is copied into it because the parameter ends with
    // this call, while `group` is held by reference and has to outlive the table.
    const auto material = [&](const char* name) {
        return [this, &group, name] { return agent->createSmartMaterial(group, QString::fromUtf8(name)); };
    };
    // Rows run in order and depend on the files of the rows before. "Oak" is free at first, then
    // yields "Oak_1" and "Oak_2"; a name that already ends in a number counts on from it, so
    // "Oak_7" gives "Oak_8" and not "Oak_7_1". Slash and colon become underscores, which keeps
    // "a/b:c" from opening a sub-folder. For "wood.old" the resource name stops at the dot while
    // the file keeps the whole text. An empty name falls back to a default that depends on the
    // kind of preset.
    const std::vector<Case> cases = {
        { material("Oak"), "Oak", "smart-materials/Oak.tlsm", "/smart-materials" },
        { material("Oak"), "Oak_1", "smart-materials/Oak_1.tlsm", "/smart-materials" },
        { material("Oak"), "Oak_2", "smart-materials/Oak_2.tlsm", "/smart-materials" },
        { material("Oak_7"), "Oak_8", "smart-materials/Oak_8.tlsm", "/smart-materials" },
        { material("a/b:c"), "a_b_c", "smart-materials/a_b_c.tlsm", "/smart-materials" },
        { material("wood.old"), "wood", "smart-materials/wood.old.tlsm", "/smart-materials" },
        { material(""), "new_preset", "smart-materials/new_preset.tlsm", "/smart-materials" },
        { [&] { return agent->createSmartMask(actions(), QString()); }, "new_mask", "smart-masks/new_mask.tlmsk",
            "/smart-masks" },
        { [&] { return agent->createToolPreset(ToolPresetTest::makeTool(document, "DataActionPaint"), BrushPreset); },
            "new_brush_preset", "presets/brushes/new_brush_preset.tlpr", "/presets/brushes" },
        { [&] { return agent->createToolPreset(ToolPresetTest::makeTool(document, "DataActionPaint"), ToolPreset); },
            "new_tool_preset", "presets/tools/new_tool_preset.tlpr", "/presets/tools" },
    };
    // Starts with the file written by hand, since the comparison after the loop covers the whole
    // shelf.
    std::set<QString> expected = { QStringLiteral("smart-materials/Oak_7.tlsm") };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        R* preset = row.create();
        ASSERT_TRUE(preset);
        EXPECT_EQ(preset->name(), QString::fromUtf8(row.name));
        EXPECT_EQ(preset->metaData(MetaDataKeys::relativeShelfPath()).toString(), QString::fromUtf8(row.relative));
        EXPECT_EQ(Shelves::instance()->storageForResource(preset), &storage());
        expected.insert(QString::fromUtf8(row.file));
    }
    // An exact set comparison, so a leftover temporary file or a second copy fails it as surely as
    // a missing preset.
    EXPECT_EQ(files(), expected);
    // The written files hold a readable preset for an independent reader.
    EXPECT_GT(PresetFileTest::entryOf(root + "/smart-materials/Oak.tlsm", QStringLiteral("preset.bin"))
                  .value(QStringLiteral("size"))
                  .toInt(),
        0);
    EXPECT_FALSE(storage().isLockHeld());
    // The crawl meets the files just written. An unchanged count shows that they were recognised
    // as registered already, and that the placeholder "Oak_7" did not become a resource.
    const int before = registeredCount();
    storage().crawler()->startCrawl();
    // Takes in crawl results until the poll reports that nothing is pending; the count is
    // meaningful only after that.
    while (Shelves::instance()->pollCrawlResults()) { }
    EXPECT_EQ(registeredCount(), before);
    EXPECT_EQ(messages.count(QStringLiteral("Preset cannot be saved")), 0);
}

TEST_F(PresetOperationsTest, RenameDeleteRestoreAndUpdateMoveOnlyThePresetsFile)
{
    auto* brush = static_cast<ResourcePreset*>(
        agent->createToolPreset(ToolPresetTest::makeTool(document, "DataActionPaint"), BrushPreset));
    ASSERT_TRUE(brush);
    // The old default name must be gone from the folder afterwards: a rename moves the file and
    // leaves no copy.
    agent->renamePreset(brush, QStringLiteral("Brush"));
    EXPECT_EQ(files(), std::set<QString> { QStringLiteral("presets/brushes/Brush.tlpr") });
    // A change of case alone still renames both the resource and the file, and the preset's own
    // old file does not count as a clash.
    agent->renamePreset(brush, QStringLiteral("brush"));
    EXPECT_EQ(brush->name(), QStringLiteral("brush"));
    EXPECT_EQ(files(), std::set<QString> { QStringLiteral("presets/brushes/brush.tlpr") });
    // Neither an empty name nor the current name may change anything. If the preset's own file
    // were taken for a clash, the second call would produce "brush_1".
    agent->renamePreset(brush, QString());
    agent->renamePreset(brush, QStringLiteral("brush"));
    EXPECT_EQ(files(), std::set<QString> { QStringLiteral("presets/brushes/brush.tlpr") });

    // Deleted: the file waits in the trash, the preset stays registered but outdated and unloaded.
    EXPECT_TRUE(agent->canDeletePreset(brush));
    {
        LogLines log;
        const bool deleted = agent->deletePreset(brush);
        // Fills `lines` so that the assertion can print what was logged when the deletion fails.
        log.count(QString());
        ASSERT_TRUE(deleted) << log.lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(static_cast<R*>(brush)->isOutdated());
    EXPECT_FALSE(brush->isLoaded());
    // The shelf is still found through the resource while its file is in the trash, and the
    // restore further down brings the file back to that same shelf.
    EXPECT_EQ(Shelves::instance()->storageForResource(brush), &storage());
    {
        // Already in the trash: a second deletion is refused.
        LogLines messages;
        EXPECT_FALSE(agent->deletePreset(brush));
        EXPECT_EQ(messages.count(QStringLiteral("Preset cannot be deleted: ")), 1);
    }
    {
        LogLines log;
        const bool restored = agent->restorePreset(brush);
        log.count(QString());
        ASSERT_TRUE(restored) << log.lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_FALSE(static_cast<R*>(brush)->isOutdated());
    EXPECT_EQ(files(), std::set<QString> { QStringLiteral("presets/brushes/brush.tlpr") });

    // Deleted, its name taken meanwhile: it comes back beside the newcomer.
    ASSERT_TRUE(agent->deletePreset(brush));
    // Created under its default name and then renamed to "brush", which is free because the first
    // preset's file has left the folder.
    R* newcomer = agent->createToolPreset(ToolPresetTest::makeTool(document, "DataActionPaint"), BrushPreset);
    ASSERT_TRUE(newcomer);
    agent->renamePreset(static_cast<DataPreset*>(newcomer), QStringLiteral("brush"));
    ASSERT_TRUE(agent->restorePreset(brush));
    // The clash is settled on the restored preset: its resource name and its file both take the
    // suffix, and the newcomer keeps "brush".
    EXPECT_EQ(brush->name(), QStringLiteral("brush_1"));
    EXPECT_EQ(files(),
        (std::set<QString> {
            QStringLiteral("presets/brushes/brush.tlpr"), QStringLiteral("presets/brushes/brush_1.tlpr") }));
    {
        LogLines messages;
        // With its file back in place the preset has nothing to restore, so the call is refused
        // with one log line.
        EXPECT_FALSE(agent->restorePreset(brush));
        EXPECT_EQ(messages.count(QStringLiteral("Preset cannot be restored: ")), 1);
    }

    // Updated: the new data is written into the same file.
    const QString file = root + "/presets/brushes/brush_1.tlpr";
    const auto bytes = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    Object tool = ToolPresetTest::makeTool(document, "DataActionPaint");
    // Gives the tool a value that the stored one was not given, so that the rewritten file differs
    // in its bytes.
    tool.setPrimitive("opacity", Primitive(0.75f));
    // updatePreset is handed the inner "preset" object, not the wrapper that also carries type and
    // identity.
    const Object data = makeToolPreset(tool, BrushPreset, &document).getObject("preset");
    {
        LogLines log;
        agent->updatePreset(brush, data);
        log.count(QString());
        EXPECT_TRUE(log.lines.filter(QStringLiteral("cannot")).isEmpty())
            << log.lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_NE(bytes(), before);
    // Still two files, so the update overwrote its own file and added none beside it.
    EXPECT_EQ(files().size(), 2u);
    EXPECT_FALSE(storage().isLockHeld());
}

TEST_F(PresetOperationsTest, ImportWritesBelowTheUsagesFolderAndNeverOutsideIt)
{
    // The source folder lies beside the shelf root in the temporary directory, not below it, so
    // the import has to copy the files in.
    const QString source = dir.filePath(QStringLiteral("incoming"));
    // The seeds differ, which gives the three images different content.
    writePng(source + "/bark.png", 3);
    writePng(source + "/moss.png", 4);
    writePng(source + "/plain.png", 5);
    // Loaded where the import widget loads them: a context outside every shelf.
    FileSystemArchive incoming(QUrl::fromLocalFile(source), AbstractArchive::ReadOnly);
    ASSERT_TRUE(incoming.mount());
    ResourcesContainer session(QStringLiteral("session"), 1, &incoming);
    // Loads a file into the session's context and tags it with a usage. `release` hands the raw
    // pointer on to adoptLoadedResource. The check is an EXPECT since a fatal one cannot be used
    // in a lambda that returns a value.
    const auto load = [&](const QString& name, int usage) {
        std::unique_ptr<R> loaded = loadResourceFile(source + "/" + name, session.rootContext(), nullptr);
        EXPECT_TRUE(loaded);
        return adoptLoadedResource(loaded.release(), usage);
    };
    LogLines messages;
    WeakRef<R> bark = agent->importResource(load(QStringLiteral("bark.png"), R::TEXTURE), QStringLiteral("/wood"));
    ASSERT_TRUE(bark.lock());
    // The usage picks the top folder and the given path is appended to it: TEXTURE with "/wood"
    // becomes "/textures/wood". The next import leaves out the leading slash and means the same
    // folder.
    EXPECT_EQ(bark.lock()->metaData(MetaDataKeys::relativeShelfPath()).toString(), QStringLiteral("/textures/wood"));
    EXPECT_EQ(files(), std::set<QString> { QStringLiteral("textures/wood/bark.png") });

    // The same file again with the same usage: the shelf's resource, nothing written.
    WeakRef<R> again = agent->importResource(load(QStringLiteral("bark.png"), R::TEXTURE), QStringLiteral("wood"));
    EXPECT_EQ(again.lock().get(), bark.lock().get());
    EXPECT_EQ(files().size(), 1u);

    // A path leading out of the usage's folder is refused: nothing registered, nothing written.
    const int registered = registeredCount();
    // Seen from "textures" in the shelf root, "../../x" climbs out of the root and lands in "x"
    // beside it. The two file checks below cover that place and also "x" inside the shelf, where
    // the file would end up if one step up were dropped.
    WeakRef<R> moss = agent->importResource(load(QStringLiteral("moss.png"), R::TEXTURE), QStringLiteral("../../x"));
    EXPECT_FALSE(moss.lock());
    EXPECT_EQ(registeredCount(), registered);
    EXPECT_EQ(
        messages.count(QStringLiteral("Resource cannot be imported: the folder '../../x' lies outside the shelf")), 1);
    EXPECT_EQ(files().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x/moss.png"))));
    EXPECT_FALSE(QFileInfo::exists(root + "/x/moss.png"));

    // No sub-folder: the usage's folder itself.
    WeakRef<R> plain = agent->importResource(load(QStringLiteral("plain.png"), R::TEXTURE), QString());
    ASSERT_TRUE(plain.lock());
    EXPECT_EQ(files().size(), 2u);
    EXPECT_TRUE(files().count(QStringLiteral("textures/plain.png")));
    EXPECT_FALSE(storage().isLockHeld());
}

// The failures of the table: no default shelf, a read-only one, and one another process holds.
TEST_F(PresetOperationsTest, RefusedWritesLogTheirReasonAndWriteNothing)
{
    const Object group = layerGroup();
    {
        LogLines messages;
        // A name with no registered shelf behind it counts as having no default shelf.
        agent->setDefaultShelf(QStringLiteral("nowhere"));
        EXPECT_FALSE(agent->createSmartMaterial(group, QStringLiteral("Oak")));
        // An empty resource will do, because the missing default shelf is the reason that gets
        // logged.
        EXPECT_FALSE(agent->importResource({}, QString()).lock());
        EXPECT_EQ(messages.count(QStringLiteral("Preset cannot be saved: a default shelf must be specified.")), 1);
        EXPECT_EQ(messages.count(QStringLiteral("Resource cannot be imported: a default shelf must be specified.")), 1);
    }
    {
        // A sysfs folder on Linux: it exists and can be read, but no file can be created in it.
        ASSERT_TRUE(agent->addShelf(QStringLiteral("system"), QDir(QStringLiteral("/sys/devices/system/cpu")), false));
        agent->setDefaultShelf(QStringLiteral("system"));
        LogLines messages;
        EXPECT_FALSE(agent->createSmartMask(actions(), QString()));
        EXPECT_EQ(messages.count(QStringLiteral("Preset cannot be saved: The default shelf 'system' is only available "
                                                "in read mode because you don't have write permission on it.")),
            1);
    }
    agent->setDefaultShelf(QStringLiteral("user"));
    // Created before the helper starts, while the lock is still free.
    R* kept = agent->createSmartMaterial(group, QStringLiteral("Kept"));
    ASSERT_TRUE(kept);
    QProcess helper;
    // Runs this test executable again as a second process that takes the shelf's lock. Its
    // "locked" line has to be read before going on, or the deletion could run before the lock is
    // held.
    helper.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--shelf-lock-helper=") + root });
    ASSERT_TRUE(helper.waitForStarted(30000));
    ASSERT_TRUE(helper.waitForReadyRead(30000));
    ASSERT_EQ(helper.readLine().trimmed(), QByteArray("locked"));
    {
        LogLines messages;
        EXPECT_FALSE(agent->deletePreset(static_cast<DataPreset*>(kept)));
        EXPECT_EQ(messages.count(QStringLiteral("Preset cannot be deleted: The shelf 'user' is locked by")), 1);
    }
    // Covers the whole test: the earlier refusals wrote nothing either, and the preset that could
    // not be deleted is still in its folder.
    EXPECT_EQ(files(), std::set<QString> { QStringLiteral("smart-materials/Kept.tlsm") });
    // The newline and the closed input let the helper end; waiting for its exit keeps it from
    // outliving the temporary folder.
    helper.write("\n");
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(30000));
}

// A tool preset stored by an older tools library is upgraded when the crawl loads it; the agent writes it back once,
// and not at all while another process holds the shelf.
TEST_F(PresetOperationsTest, UpgradedPresetsAreSavedInPlaceUnlessTheShelfIsHeldElsewhere)
{
    const QString file = root + "/presets/brushes/old.tlpr";
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        DataContext context;
        Object data = context.createObject("DataToolPreset");
        data.setObject("preset", context.createObject("DataActionPaint"));
        data.setPrimitive("preset_dataversion", Primitive(0u));
        data.setPrimitive("type", Primitive(uint32_t(BrushPreset)));
        data.setPrimitive("uuid", Primitive(PaintData::ByteArray("{0000}")));
        std::ostringstream out;
        IDataSerializer::binaryEncode(out, TranslatedValue(data), 8);
        PresetFileTest::writeEntry(file, QStringLiteral("preset.bin"), QByteArray::fromStdString(out.str()));
    }
    // A hash of the file's content, used to tell whether the file was rewritten.
    const auto sha = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha1)
                                            : QByteArray();
    };
    const QByteArray stored = sha();
    // Loading upgrades the preset in memory only; the hash taken before the crawl still matches
    // further down, after the refused save.
    storage().crawler()->startCrawl();
    while (Shelves::instance()->pollCrawlResults()) { }
    ASSERT_EQ(registeredCount(), 1);

    QProcess helper;
    helper.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--shelf-lock-helper=") + root });
    ASSERT_TRUE(helper.waitForStarted(30000));
    ASSERT_TRUE(helper.waitForReadyRead(30000));
    ASSERT_EQ(helper.readLine().trimmed(), QByteArray("locked"));
    {
        LogLines messages;
        // The refusal must leave the preset marked as upgraded, since the same call is expected to
        // save it once the lock is free.
        agent->saveUpgradedPresets();
        EXPECT_EQ(messages.count(QStringLiteral("Updated presets can't be saved: The shelf 'user' is locked by")), 1);
        EXPECT_EQ(messages.count(QStringLiteral("presets have been updated")), 0);
    }
    EXPECT_EQ(sha(), stored);
    helper.write("\n");
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(30000));

    LogLines messages;
    agent->saveUpgradedPresets();
    EXPECT_EQ(messages.count(QStringLiteral("saveUpgradedPresets: 1 presets have been updated")), 1);
    EXPECT_NE(sha(), stored);
    // The upgraded data is stored under a new entry name, "preset_2.bin", where the old file had
    // "preset.bin".
    EXPECT_GT(PresetFileTest::entryOf(file, QStringLiteral("preset_2.bin")).value(QStringLiteral("size")).toInt(), 0);
    // Saved: nothing is upgraded any more.
    agent->saveUpgradedPresets();
    // `messages` spans both calls, so a count of 1 is the line of the first save and the second
    // call added none.
    EXPECT_EQ(messages.count(QStringLiteral("presets have been updated")), 1);
}

TEST_F(PresetOperationsTest, ExportPresetsAreCreatedDuplicatedRenamedDeletedAndRestored)
{
    // Must come before the first "DataExportPreset" is created from the document.
    ExportData::registerExportDataClasses();
    Object data = document.createObject("DataExportPreset");
    // No name is passed, so the preset starts with the default of its kind and gets its real name
    // by renaming.
    ResourceExportPreset* preset = agent->createExportPreset(data);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->name(), QStringLiteral("new_export_preset"));
    EXPECT_EQ(preset->metaData(MetaDataKeys::relativeShelfPath()).toString(), QStringLiteral("/export-presets"));
    agent->renameExportPreset(preset, QStringLiteral("Studio"));
    EXPECT_EQ(preset->name(), QStringLiteral("Studio"));
    ResourceExportPreset* copy = agent->duplicateExportPreset(preset, QStringLiteral("Studio_copy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Studio_copy"));
    EXPECT_EQ(files(),
        (std::set<QString> {
            QStringLiteral("export-presets/Studio.tlexp"), QStringLiteral("export-presets/Studio_copy.tlexp") }));

    ASSERT_TRUE(agent->removeExportPreset(copy));
    EXPECT_EQ(files(), std::set<QString> { QStringLiteral("export-presets/Studio.tlexp") });
    // The name was not taken in the meantime, so the copy comes back without a suffix; the later
    // check of two files relies on that.
    ASSERT_TRUE(agent->restoreExportPreset(copy));
    EXPECT_EQ(files().size(), 2u);

    const QString file = root + "/export-presets/Studio.tlexp";
    const auto bytes = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    Object changed = document.createObject("DataExportPreset");
    // One added map makes the data differ from what was stored, so a save that reaches the file
    // must change its bytes.
    changed.appendObject("maps", document.createObject("DataExportMap"));
    agent->saveExportPreset(preset, changed);
    EXPECT_NE(bytes(), before);
    EXPECT_FALSE(storage().isLockHeld());
}

} // namespace
} // namespace Qvx
