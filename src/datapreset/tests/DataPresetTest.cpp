/*
 * Exercises presets through their whole life: made in memory or opened from a file, validated,
 * loaded, saved, relocated, instantiated and unloaded. A small test kind with three data versions
 * stands behind them, and the fixture builds presets whose bitmap refers to an image on a test
 * shelf. Saved files are checked from outside by Python scripts, so that a mistake shared by the
 * writer and the reader would still show. Archives opened directly by a test are closed before the
 * scripts look at the file.
 */
#include "datapreset/src/DataPreset.h"

#include "TestPresetKind.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "data/src/DataContext.h"
#include "data/src/IDataUpdater.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/tests/ImageTestSupport.h"
#include "resources/tests/ShelfTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sstream>

namespace Qvx {
namespace {

using namespace DataPresetTest;
using ResourcesTest::LogCapture;
using ResourcesTest::RegistryScope;

// The log channel the captures listen to; the same text appears in brackets in the debug warning
// about colliding uuids.
const QString kChannel = QStringLiteral("Data Preset");

using ResourcesTest::QtMessages;

// Version 2 of the test kind; stored versions 0 and 1 are lifted by steps that change nothing.
class TestPresetSerializer : public IDataSerializer
{
public:
    // One step for each version below the current one, so data stored as 0 passes through 1 to
    // reach 2.
    TestPresetSerializer()
    {
        addUpdater(std::make_unique<Step>(0));
        addUpdater(std::make_unique<Step>(1));
    }
    uint32_t version() const override { return 2; }
    static const TestPresetSerializer& instance()
    {
        static const TestPresetSerializer serializer;
        return serializer;
    }

private:
    struct Step : IDataUpdater
    {
        explicit Step(uint32_t from_)
            : from(from_)
        {
        }
        // Lifting leaves the content alone, so a test that reads old data sees only the effects of
        // the version change itself.
        void update(DynamicValue&, DataSerializerUserData*) override { }
        uint32_t sourceVersion() const override { return from; }
        uint32_t from;
    };
};

PaintData::ByteArray byteArray(const std::string& text)
{
    return PaintData::ByteArray(text.begin(), text.end());
}

QByteArray nameOf(const Object& root)
{
    const PaintData::ByteArray name = root.getByteArray("name");
    return QByteArray(name.data(), int(name.size()));
}

ResourceMetaData::Key nameKey()
{
    return ResourceMetaData::Key(QStringLiteral("test_preset_name"), ResourceMetaData::Key::Unversioned);
}

struct TestPresetDef
{
    static QString memberName() { return QStringLiteral("preset"); }
    static QString fileType() { return QStringLiteral("tlpr"); }
    static const IDataSerializer& serializer() { return TestPresetSerializer::instance(); }
    // The name is mixed into the hash along with the content under the member, so presets that
    // differ in name alone count as changed data.
    static uint64_t hash(const Object& root)
    {
        return DataPreset::contentHash(root, memberName()) ^ qHash(nameOf(root));
    }
    // A bitmap that names "rejected" is what this kind refuses.
    static bool isValidData(const Object& object, const Object&)
    {
        return object.isValid() && object.getByteArray("urlToBitmapRes") != byteArray("rejected");
    }
    static void prepareData(Object&) { }
    static void collectMetaData(const Object& root, const DataPresetInterface::MetaDataCallback& report)
    {
        report(nameKey(), QString::fromUtf8(nameOf(root)));
    }
};

// Leaves traces for the tests: `loadedCalls` counts the load callbacks, and the "instance"
// property marks an object that went through `prepareInstance`.
class TestPreset : public DataPreset, public DataPresetImpl<TestPresetDef>
{
public:
    using DataPreset::DataPreset;
    Usages allowedUsages() const override { return Usages(PRESET_TOOL); }
    int loadedCalls = 0;

protected:
    void prepareInstance(Object& instance) override { instance.setProperty(QStringLiteral("instance"), true); }
    void onDataLoaded(const Object&) override { ++loadedCalls; }
};

QByteArray utf8(const std::string& text)
{
    return QByteArray(text.data(), int(text.size()));
}

// A root holding a bitmap that names `url`.
Object makeRoot(DataContext& context, const std::string& name, const std::string& url)
{
    // The bitmap goes under "preset", the member that `TestPresetDef::memberName()` names; the
    // hash and the content comparisons look there.
    Object root = context.create<TestPresetRoot>();
    root.setPrimitive("name", Primitive(PaintData::ByteArray(name.begin(), name.end())));
    Object bitmap = context.create<PaintData::DataBitmap>();
    bitmap.setPrimitive("urlToBitmapRes", Primitive(PaintData::ByteArray(url.begin(), url.end())));
    root.setObject("preset", bitmap);
    return root;
}

std::string urlOf(const Object& root)
{
    const PaintData::ByteArray url = root.getObject("preset").getByteArray("urlToBitmapRes");
    return std::string(url.begin(), url.end());
}

// Waits up to 60 seconds for the script. A non-zero exit code is reported with the script's error
// output but does not stop the test, and whatever was printed is still returned.
QString runPython(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList { script } + arguments);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every dataset of an HDF5 file, by h5py: path -> {size, sha1}.
QJsonObject entriesOf(const QString& path)
{
    // Output that is not valid JSON gives an empty object, so a check that an entry is absent
    // proves something only beside one that finds another entry.
    return QJsonDocument::fromJson(
        runPython(QStringLiteral(LIMNEX_TEST_DATA_DIR "/preset_entries.py"), { path }).toUtf8())
        .object();
}

struct DataPresetFixture : ResourcesTest::ShelfFixture
{
    // Registers the test kind for every test of this fixture before its body makes a preset.
    DataPresetFixture() { registerTestPresetKind(); }

    // A preset made in memory, loaded, whose bitmap names the shelf's stone.
    std::unique_ptr<TestPreset> memoryPreset(const std::string& name = "oak")
    {
        // `name` is captured by value because the preset keeps the factory and may call it after
        // this function's argument is gone. The preset is validated first, then loaded under the
        // write lock.
        auto preset = std::make_unique<TestPreset>(
            QStringLiteral("oak"),
            [name](DataContext& context) {
                return makeRoot(context, name, "resource://shelf/stone.png?version=ab12.image");
            },
            shelf);
        EXPECT_TRUE(preset->isValid());
        preset->tryLockForWrite();
        preset->load();
        preset->unlock();
        return preset;
    }

    // Returns the preset neither validated nor loaded, so each test chooses when the file is first
    // read. With the default marker the version is computed from the file; another value is kept
    // as given.
    std::unique_ptr<TestPreset> filePreset(
        const QString& path, const QByteArray& version = DataPreset::computeVersionMarker)
    {
        auto preset = std::make_unique<TestPreset>(
            QStringLiteral("oak"), ResourceUrl(QUrl::fromLocalFile(path), nullptr), shelf, version);
        return preset;
    }
};

TEST_F(DataPresetFixture, MemoryPresetHasItsOwnContextVersionAndMetaData)
{
    std::unique_ptr<TestPreset> preset = memoryPreset();
    // `TestPreset` declares no meta-object of its own, so Qt reports the nearest base class that
    // does.
    EXPECT_STREQ(preset->metaObject()->className(), "Qvx::DataPreset");
    EXPECT_EQ(qobject_cast<DataPresetInterface*>(preset.get()), static_cast<DataPresetInterface*>(preset.get()));
    EXPECT_EQ(preset->computeMemorySize(), 100u);
    EXPECT_EQ(preset->loadedCalls, 1);
    EXPECT_EQ(preset->metaData(nameKey()).toString(), QStringLiteral("oak"));

    const Object root = preset->data();
    // The root carries a lower-case uuid without braces, and the preset's resource context is
    // named after it: shelf "shelf" and uuid U give "shelf.U". The data context points back to
    // that resource context through its user data.
    const PaintData::ByteArray stored = root.getByteArray("uuid");
    const QByteArray uuid(stored.data(), int(stored.size()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(QString::fromLatin1(uuid))
                    .hasMatch())
        << uuid.toStdString();
    ResourceContext* own = preset->presetResourceContext();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->fullName(), QStringLiteral("shelf.") + QString::fromLatin1(uuid));
    EXPECT_EQ(own->parent(), shelf);
    EXPECT_EQ(root.context()->userData(), own);

    EXPECT_TRUE(preset->version().endsWith(".tlpr"));
    // 40 hexadecimal digits of a SHA-1 plus the five characters of ".tlpr".
    EXPECT_EQ(preset->version().size(), 40 + 5);
    EXPECT_EQ(DataPreset::versionString("abc", QStringLiteral("tlsm")),
        QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d.tlsm")); // sha1sum of "abc"

    // A preset that has no archive yet takes its file URL from the hint, with the main entry
    // appended; a null hint gives a null URL.
    ResourceUrl hint(QUrl::fromLocalFile(path("x.tlpr")), nullptr);
    EXPECT_EQ(preset->fileUrl(hint).url(), QUrl::fromLocalFile(path("x.tlpr/preset.bin")));
    EXPECT_TRUE(preset->fileUrl(ResourceUrl()).isNull());
    EXPECT_FALSE(preset->isWritable());
    QString suffix, typeName;
    preset->fileType(suffix, typeName);
    EXPECT_EQ(suffix, QStringLiteral("tlpr"));
}

// Saved to a file, read back: the data entry, the table and the copy of the image as h5py sees them, and a
// second preset of the file that finds its image in a context of its own.
TEST_F(DataPresetFixture, SaveToWritesCopyTableAndDataThatReadBack)
{
    std::unique_ptr<TestPreset> preset = memoryPreset();
    const QString file = path("oak.tlpr");
    preset->saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    EXPECT_EQ(preset->archiveUrl(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(preset->isWritable());

    const QJsonObject entries = entriesOf(file);
    EXPECT_TRUE(entries.contains(QStringLiteral("preset.bin")));
    EXPECT_TRUE(entries.contains(QStringLiteral("resources.toc")));
    EXPECT_TRUE(entries.contains(QStringLiteral("resources/ab12.image")));
    // A first save creates no alternates: clearing an entry that does not exist succeeds without
    // making it.
    EXPECT_FALSE(entries.contains(QStringLiteral("preset_1.bin")));

    // The table, read by an independent reader.
    QByteArray toc;
    {
        // The block closes the device and then the archive before the table is handed to the
        // script.
        Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadWriteSuspended);
        ASSERT_TRUE(archive.mount());
        ArchiveDevice device(&archive, QUrl(QStringLiteral("resources.toc")), QIODevice::ReadOnly);
        ASSERT_TRUE(device.isOpen());
        toc = device.device()->readAll();
    }
    // The script takes a path, so the table's bytes are put into a plain file, closed so that they
    // are all on disk when it starts.
    QFile tocFile(path("toc.bin"));
    ASSERT_TRUE(tocFile.open(QIODevice::WriteOnly));
    tocFile.write(toc);
    tocFile.close();
    const QJsonArray kinds = QJsonDocument::fromJson(
        runPython(
            QStringLiteral(LIMNEX_TEST_DATA_DIR "/../../../resources/tests/data/read_toc.py"), { tocFile.fileName() })
            .toUtf8())
                                 .array();
    // The script prints one array per resource kind, with the class name first and then the list
    // of URLs. The URLs begin with "/" and name no context, so they hold whichever context the
    // preset gets when it is read.
    ASSERT_EQ(kinds.size(), 1);
    EXPECT_EQ(kinds[0].toArray()[0].toString(), QStringLiteral("Qvx::ResourceImage"));
    EXPECT_EQ(kinds[0].toArray()[1].toArray()[0].toString(), QStringLiteral("/stone.png?version=ab12.image"));

    std::unique_ptr<TestPreset> read = filePreset(file);
    load(*read);
    // The version of a stored preset is that of its main entry, as sha1sum gives it.
    EXPECT_EQ(read->version(),
        entries[QStringLiteral("preset.bin")].toObject()[QStringLiteral("sha1")].toString().toLatin1() + ".tlpr");
    EXPECT_FALSE(read->isUpgraded());
    ResourceContext* own = read->presetResourceContext();
    ASSERT_TRUE(own);
    // The preset that was saved is still alive and holds the uuid's context, so the one read back
    // must get another, and the URL in its data has to name that new context.
    EXPECT_NE(own, preset->presetResourceContext());
    EXPECT_EQ(urlOf(read->data()), "resource://" + own->fullName().toStdString() + "/stone.png?version=ab12.image");
    AbstractResource* embedded = findResourceByUrl(ResourceUrl(QStringLiteral("/stone.png?version=ab12.image"), own));
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->parent(), read.get());
    EXPECT_EQ(embedded->context(), own);
}

// A preset moved into its file takes its images along: they are made in its own context from the copies in
// the file, a save in place keeps the data pointing at them, and unloading the preset unloads them.
TEST_F(DataPresetFixture, EmbeddedImagesFollowThePresetIntoItsFile)
{
    std::unique_ptr<TestPreset> preset = memoryPreset();
    const QString file = path("oak.tlpr");
    preset->saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    ResourceContext* own = preset->presetResourceContext();
    ASSERT_TRUE(own);
    // Falls back to an empty URL when the context has no archive, so the check fails cleanly
    // instead of dereferencing null.
    EXPECT_EQ(own->archive() ? own->archive()->url() : QUrl(), QUrl::fromLocalFile(file));
    const std::string embeddedUrl = "resource://" + own->fullName().toStdString() + "/stone.png?version=ab12.image";
    EXPECT_EQ(urlOf(preset->data()), embeddedUrl);
    auto* image = qobject_cast<ResourceImage*>(
        findResourceByUrl(ResourceUrl(QStringLiteral("/stone.png?version=ab12.image"), own)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->parent(), preset.get());

    // A null URL saves in place. The data must still name the embedded image afterwards, not the
    // form written to the file.
    preset->saveTo(ResourceUrl());
    EXPECT_EQ(urlOf(preset->data()), embeddedUrl);
    EXPECT_EQ(image->fileUrl(ResourceUrl()).toArchiveUrl(),
        QUrl::fromLocalFile(file + QStringLiteral("/resources/ab12.image")));

    // The image is loaded by itself first, since otherwise finding it unloaded at the end would
    // prove nothing.
    image->tryLockForWrite();
    image->load();
    image->unlock();
    ASSERT_TRUE(image->isLoaded());
    preset->tryLockForWrite();
    preset->unload();
    preset->unlock();
    EXPECT_FALSE(image->isLoaded());
}

// The same file loaded twice at once: the second finds the uuid taken, warns, and takes a new one.
TEST_F(DataPresetFixture, TwoCopiesOfOneFileGetSeparateContexts)
{
    const QString file = path("oak.tlpr");
    // The temporary preset is destroyed at the end of this statement, which frees its uuid. The
    // first copy can then load without a warning, and the collision comes from the second alone.
    memoryPreset()->saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    QtMessages messages;
    std::unique_ptr<TestPreset> first = filePreset(file);
    load(*first);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
    std::unique_ptr<TestPreset> second = filePreset(file);
    load(*second);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("[DBG WARNING][Data Preset]")));
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("UUID collision detected! ")));
    ASSERT_TRUE(first->presetResourceContext() && second->presetResourceContext());
    EXPECT_NE(first->presetResourceContext(), second->presetResourceContext());
    // The second copy must find its image under its new context too, not just the copy that kept
    // the uuid.
    for (TestPreset* preset : { first.get(), second.get() }) {
        EXPECT_TRUE(findResourceByUrl(
            ResourceUrl(QStringLiteral("/stone.png?version=ab12.image"), preset->presetResourceContext())));
    }
}

TEST_F(DataPresetFixture, ReadingLiftedDataMarksItUpgradedUntilSavedInPlace)
{
    const QString file = path("old.tlpr");
    {
        // Writes version 0 data straight into the main entry, without going through a preset. The
        // block closes the archive before the file is read by others.
        DataContext context;
        Object root = makeRoot(context, "oak", "");
        std::ostringstream out;
        IDataSerializer::binaryEncode(out, TranslatedValue(root), 0);
        Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        ArchiveDevice device(&archive, QUrl(QStringLiteral("preset.bin")), QIODevice::WriteOnly);
        device.device()->write(utf8(out.str()));
    }
    const QJsonObject before = entriesOf(file);
    std::unique_ptr<TestPreset> preset = filePreset(file, "given");
    load(*preset);
    EXPECT_EQ(preset->version(), QByteArray("given")); // only the marker computes it
    EXPECT_TRUE(preset->isUpgraded());
    preset->saveTo(ResourceUrl());
    EXPECT_FALSE(preset->isUpgraded());
    const QJsonObject after = entriesOf(file);
    // Stored version 0 is below the current 2, so the save leaves preset.bin byte for byte as it
    // was and puts the lifted data in preset_2.bin.
    EXPECT_EQ(after[QStringLiteral("preset.bin")], before[QStringLiteral("preset.bin")]);
    EXPECT_GT(after[QStringLiteral("preset_2.bin")].toObject()[QStringLiteral("size")].toInt(), 0);
    // No resource is referenced: no table.
    EXPECT_FALSE(after.contains(QStringLiteral("resources.toc")));
}

// The placeholder version is 41 bytes with its zero: the bare 40 characters are a version like any other.
TEST_F(DataPresetFixture, OnlyThePlaceholderWithItsZeroComputesTheVersion)
{
    // A byte array made from a plain literal ends before the terminating zero, which gives 40
    // bytes; the marker counts that zero and has 41. Comparing them therefore yields two different
    // versions.
    const QByteArray text("compute_preset_version_at_initialization");
    ASSERT_EQ(text.size(), 40);
    EXPECT_EQ(kComputePresetVersionAtLoad.size(), 41);
    EXPECT_EQ(kComputePresetVersionAtLoad.left(40), text);
    EXPECT_EQ(kComputePresetVersionAtLoad.at(40), '\0');
    EXPECT_NE(kComputePresetVersionAtLoad, text);
    // Compares addresses: both names must refer to one object, not to two equal ones.
    EXPECT_EQ(&DataPreset::computeVersionMarker, &kComputePresetVersionAtLoad);

    const QString file = path("oak.tlpr");
    memoryPreset()->saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    // The 40-byte text is kept as the version through the load, while the 41-byte marker is
    // replaced by a computed one.
    std::unique_ptr<TestPreset> bare = filePreset(file, text);
    load(*bare);
    EXPECT_EQ(bare->version(), text);
    std::unique_ptr<TestPreset> computed = filePreset(file, kComputePresetVersionAtLoad);
    load(*computed);
    EXPECT_TRUE(computed->version().endsWith(".tlpr")) << computed->version().toStdString();
}

TEST_F(DataPresetFixture, SaveErrorsAreThrownWithTheirMessages)
{
    LogCapture log(kChannel);
    // Made in memory and never saved, so there is no archive to fall back on when the URL is null.
    std::unique_ptr<TestPreset> memory = memoryPreset();
    try {
        memory->save(ResourceUrl(), QString());
        ADD_FAILURE();
    } catch (const save_resource_error& error) {
        EXPECT_STREQ(error.what(), "can't save preset to null archive");
    }
    // A file preset never loaded has no data.
    const QString file = path("oak.tlpr");
    memoryPreset()->saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    // The file itself is good; the save is refused because this preset has not been loaded.
    std::unique_ptr<TestPreset> unloaded = filePreset(file);
    try {
        unloaded->save(ResourceUrl(), QString());
        ADD_FAILURE();
    } catch (const save_resource_error& error) {
        EXPECT_STREQ(error.what(), "can't save invalid preset data");
    }

    struct Case
    {
        const char* entry;
        const char* error;
        const char* logged;
    };
    // Each case makes the creation of one entry fail, to tell an error in the table from one in
    // the data. The target differs per case, so the entry really has to be created.
    for (const Case& c : { Case { "resources.toc", "failed to create preset toc file", "Can't save preset oak toc" },
             Case { "preset.bin", "failed to save preset data", "Can't save preset oak" } }) {
        std::unique_ptr<TestPreset> preset = memoryPreset(c.entry); // a name of its own: the data changed
        const QString target = path(QStringLiteral("fault-%1.tlpr").arg(QString::fromLatin1(c.entry)));
        detail::injectHdf5Fault(detail::Hdf5Fault::LinkNewEntry, QString::fromLatin1(c.entry));
        try {
            preset->saveTo(ResourceUrl(QUrl::fromLocalFile(target), nullptr));
            ADD_FAILURE() << c.entry;
        } catch (const save_resource_error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        // Cleared after the exception has been caught, so that the fault does not reach the next
        // case.
        detail::injectHdf5Fault(detail::Hdf5Fault::None);
        // The capture spans both cases and the list is searched for a whole message, so the logged
        // "Can't save preset oak toc" does not satisfy the search for "Can't save preset oak".
        EXPECT_TRUE(log.messages(LogSeverity::Error).contains(QString::fromLatin1(c.logged)))
            << log.all().join('\n').toStdString();
    }
}

TEST_F(DataPresetFixture, InstantiateSetDataAndContentHash)
{
    // Instantiating a preset whose file does not exist gives an invalid object and logs nothing on
    // this channel.
    std::unique_ptr<TestPreset> unloaded = filePreset(path("missing.tlpr"));
    {
        LogCapture log(kChannel);
        DataContext target;
        EXPECT_FALSE(unloaded->instantiate(&target).isValid());
        EXPECT_TRUE(log.all().isEmpty());
    }

    std::unique_ptr<TestPreset> preset = memoryPreset();
    DataContext target;
    const Object copy = preset->instantiate(&target);
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.context(), &target);
    EXPECT_TRUE(copy.property(QStringLiteral("instance")).toBool());
    // Without a target context the static form makes one and hands its ownership to `created`; the
    // new object is that context's root.
    std::unique_ptr<DataContext> created;
    const Object fresh = DataPreset::instantiate(*preset, nullptr, created);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->root().uid(), fresh.uid());

    // A rejected object changes nothing and tells no one.
    QSignalSpy updated(scope.registry.get(), &ResourcesManager_::resourceUpdated);
    const QByteArray version = preset->version();
    DataContext other;
    Object rejected = other.create<PaintData::DataBitmap>();
    rejected.setPrimitive("urlToBitmapRes", Primitive(byteArray("rejected")));
    preset->setData(rejected);
    EXPECT_EQ(preset->version(), version);
    EXPECT_EQ(updated.count(), 0);
    // A bitmap without a URL is valid for this kind, so the same call now goes through and changes
    // the version.
    Object accepted = other.create<PaintData::DataBitmap>();
    preset->setData(accepted);
    EXPECT_NE(preset->version(), version);

    // Two copies in different contexts, the same image stored in each: equal content.
    std::unique_ptr<TestPreset> a = memoryPreset();
    std::unique_ptr<TestPreset> b = memoryPreset();
    // One copy gets the URL without a context while the other keeps its own form. The hashes must
    // still agree, so the context part of a URL may not count.
    a->data().getObject("preset").setPrimitive("urlToBitmapRes", Primitive(byteArray("/stone.png?version=ab12.image")));
    EXPECT_NE(a->presetResourceContext(), b->presetResourceContext());
    EXPECT_EQ(DataPreset::contentHash(a->data(), QStringLiteral("preset")),
        presetStateHash(b->data(), QStringLiteral("preset")));
    // Rules out that the two hashes agreed merely because both were zero.
    EXPECT_NE(DataPreset::contentHash(a->data(), QStringLiteral("preset")), 0u);
}

// A preset kept inside a project writes through the project file, and its copies land in the project's
// "resources".
TEST_F(DataPresetFixture, PresetInsideAProjectIsASubArchiveSharingItsResources)
{
    const QString projectFile = path("project.tlp");
    // The project stays mounted while the preset is saved into it, so the save has to go through
    // the file that is already open.
    auto project = std::make_unique<Hdf5Archive>(QUrl::fromLocalFile(projectFile), AbstractArchive::ReadWrite);
    ASSERT_TRUE(project->mount());
    const ResourceUrl inside(QUrl::fromLocalFile(projectFile + QStringLiteral("/presets/oak.tlpr")), nullptr);
    {
        // Read-only access is asked for, yet the view reports the read-write mode of the mounted
        // project it belongs to. The block drops the view before the save.
        std::unique_ptr<AbstractArchive> view = DataPreset::openArchive(inside, AbstractArchive::ReadOnly);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->accessMode(), AbstractArchive::ReadWrite);
    }
    std::unique_ptr<TestPreset> preset = memoryPreset();
    preset->saveTo(inside);
    // Closes the project file before the script opens it.
    project.reset();
    const QJsonObject entries = entriesOf(projectFile);
    EXPECT_TRUE(entries.contains(QStringLiteral("presets/oak.tlpr/preset.bin")))
        << QJsonDocument(entries).toJson().toStdString();
    // The image copy lies at the project's top level and not below the preset's own path, where
    // presets of the same project can share it.
    EXPECT_TRUE(entries.contains(QStringLiteral("resources/ab12.image")));
    EXPECT_FALSE(entries.contains(QStringLiteral("presets/oak.tlpr/resources/ab12.image")));
}

TEST_F(DataPresetFixture, RelocationFailuresLeaveThePresetAsItWas)
{
    std::unique_ptr<TestPreset> unloaded = filePreset(path("missing.tlpr"));
    try {
        unloaded->relocate(ResourceUrl(QUrl::fromLocalFile(path("x.tlpr")), nullptr));
        ADD_FAILURE();
    } catch (const relocate_resource_error& error) {
        EXPECT_STREQ(error.what(), "can't relocate invalid preset data");
    }

    const QString file = path("oak.tlpr");
    memoryPreset()->saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    std::unique_ptr<TestPreset> preset = filePreset(file);
    load(*preset);
    // Remembered to show that a failed relocation leaves the data's URL untouched as well as the
    // archive.
    const std::string url = urlOf(preset->data());
    // An archive without the copy of the image.
    const QString bare = path("bare.tlpr");
    // This archive does contain the image copy, so the last case below cannot fail for want of it.
    memoryPreset()->saveTo(ResourceUrl(QUrl::fromLocalFile(path("other.tlpr")), nullptr));
    {
        std::unique_ptr<TestPreset> plain = std::make_unique<TestPreset>(
            QStringLiteral("plain"), [](DataContext& context) { return makeRoot(context, "plain", ""); }, shelf);
        // The plain preset refers to no image, so its file has data but no copy under
        // "resources/".
        load(*plain);
        plain->saveTo(ResourceUrl(QUrl::fromLocalFile(bare), nullptr));
    }
    try {
        preset->relocate(ResourceUrl(QUrl::fromLocalFile(bare), nullptr));
        ADD_FAILURE();
    } catch (const relocate_resource_error& error) {
        // The message is the URL of the copy that was looked for: the target file followed by
        // "/resources/ab12.image".
        EXPECT_EQ(QString::fromUtf8(error.what()),
            QUrl::fromLocalFile(bare + QStringLiteral("/resources/ab12.image")).toString());
    }
    EXPECT_EQ(preset->archiveUrl(), QUrl::fromLocalFile(file));
    EXPECT_EQ(urlOf(preset->data()), url);

    // Data that no longer uses its embedded image cannot move with it.
    Object bitmap = preset->data().getObject("preset");
    // Empties the URL in the loaded data behind the preset's back, while the embedded image is
    // still there.
    bitmap.setPrimitive("urlToBitmapRes", Primitive(PaintData::ByteArray()));
    try {
        preset->relocate(ResourceUrl(QUrl::fromLocalFile(path("other.tlpr")), nullptr));
        ADD_FAILURE();
    } catch (const relocate_resource_error& error) {
        EXPECT_STREQ(error.what(), "can't relocate data preset with outdated resources");
    }
    EXPECT_EQ(preset->archiveUrl(), QUrl::fromLocalFile(file));
}

// Zero-byte and undecodable entries are skipped; with nothing left the preset is invalid and says where.
TEST_F(DataPresetFixture, APresetWithoutReadableDataIsInvalid)
{
    const QString file = path("empty.tlpr");
    {
        Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        // Leaves preset.bin with zero bytes and puts undecodable bytes in preset_2.bin, so one
        // entry is skipped by its size and the other by its failure to decode. Wrapping one side
        // in `std::string` compares the text, not the pointers.
        for (const char* entry : { "preset.bin", "preset_2.bin" }) {
            ArchiveDevice device(&archive, QUrl(QString::fromLatin1(entry)), QIODevice::WriteOnly);
            device.device()->write(QByteArray(entry == std::string("preset_2.bin") ? "garbage" : ""));
        }
    }
    LogCapture log(kChannel);
    std::unique_ptr<TestPreset> preset = filePreset(file);
    EXPECT_FALSE(preset->isValid());
    // Compares the whole list: exactly one error, naming the preset by its resource URL and not by
    // its file. It is checked before the next preset is made, which could add to the log.
    EXPECT_EQ(log.messages(LogSeverity::Error), QStringList({ QStringLiteral("Invalid preset resource://shelf/oak") }));
    EXPECT_FALSE(filePreset(path("missing.tlpr"))->isValid());
}

// The crawler validates presets on a thread of its own.
TEST_F(DataPresetFixture, ValidatesOnAFreshThread)
{
    const QString file = path("oak.tlpr");
    memoryPreset()->saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    std::unique_ptr<TestPreset> preset = filePreset(file);
    bool valid = false;
    // The lambda writes to locals by reference, so they must outlive the thread.
    QThread* thread = QThread::create([&] { valid = preset->isValid(); });
    thread->start();
    // The wait must succeed before the thread is deleted and `valid` is read; on a timeout the
    // assertion leaves the test without doing either.
    ASSERT_TRUE(thread->wait(60000));
    delete thread;
    EXPECT_TRUE(valid);
    // Nothing has loaded this preset, so validation alone must have replaced the marker with a
    // computed version.
    EXPECT_TRUE(preset->version().endsWith(".tlpr"));
}

} // namespace
} // namespace Qvx
