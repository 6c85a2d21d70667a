/*
 * Tests export presets from the stored bytes up to the resource: lifting older versions, saving,
 * versioning, announcing changes and reporting errors. The fixture mounts a temporary folder as an
 * archive behind the context `shelf`, builds preset trees through the reflection interface and
 * collects the errors logged on the preset's channel. A typical test writes a tree with a chosen
 * data version, opens it as a resource and compares its channels, version and flags. Saved files
 * are also checked by a separate Python reader, so that an error shared by encoder and decoder
 * would show.
 */
#include "resourceexportpreset/src/ResourceExportPreset.h"

#include "archive/src/ArchiveSchemes.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Primitive.h"
#include "data/src/StreamDevice.h"
#include "data/src/Struct.h"
#include "data/src/TranslatedValue.h"
#include "log/src/LogManager.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/DataExportPresetSerializer.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using ExportData::DataExportPreset;

// The stored form of a map id, built here independently of the serializer's own helper.
QByteArray variantBytes(const QString& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QVariant(text);
    return bytes;
}

QString variantText(const std::string& bytes)
{
    QDataStream stream(QByteArray::fromStdString(bytes));
    QVariant value;
    stream >> value;
    return value.toString();
}

// Plain values of one channel, in the order the case tables list them: type, id, source.
struct Channel
{
    int mapIdType;
    QString mapId;
    int channelSrc;
};

// Collects the lines logged on the preset's channel.
struct ChannelLog : ILogDelegate
{
    void log(LogSeverity severity, const LogChannel& from, const QString& message) override
    {
        if (from != QLatin1String("ResourceExportPreset") || severity != LogSeverity::Error)
            return;
        // Messages may be logged from other threads, so the list is guarded; readers of `errors`
        // take the same mutex.
        QMutexLocker locker(&mutex);
        errors << message;
    }
    QMutex mutex;
    QStringList errors;
};

// Members are destroyed in reverse order: `dir` comes first and goes last, so the folder on disk
// outlasts the archive mounted on it.
struct PresetFixture : ::testing::Test
{
    PresetFixture()
        : registry(std::make_unique<ResourcesManager_>())
        , log(QSharedPointer<ChannelLog>::create())
    {
        ExportData::registerExportDataClasses();
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(log);
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        shelf = registry->createContext(QStringLiteral("shelf"), folder.get());
    }
    // The log manager outlives each test, so the delegate has to be taken out again, or later
    // tests would still feed this one's log.
    ~PresetFixture() override { LogManager_::instance()->removeDelegate(log); }

    // Builds a tree from pairs of path and channels. Each call creates new objects with new uids,
    // so two calls with equal arguments give equal content but different identities.
    Object preset(const std::vector<std::pair<std::string, std::vector<Channel>>>& maps)
    {
        Object root = data.createObject("DataExportPreset");
        for (const auto& [path, channels] : maps) {
            Object map = data.createObject("DataExportMap");
            map.setPrimitive("path", Primitive(path));
            for (const Channel& c : channels) {
                Struct channel = data.createStruct("DataExportChannel");
                // The value must be wrapped as an enum: the lift throws on a `mapIdType` of
                // another type.
                channel.setPrimitive("mapIdType", Primitive(PaintData::EnumBase(c.mapIdType)));
                channel.setPrimitive("mapId", Primitive(variantBytes(c.mapId).toStdString()));
                channel.setPrimitive("channelSrc", Primitive(PaintData::EnumBase(c.channelSrc)));
                // Channels are held by value in their map and are appended as structs; maps are
                // objects held by pointer.
                map.appendStruct("channels", channel);
            }
            root.appendObject("maps", map);
        }
        return root;
    }
    // Stamps a tree of today's shape with any data version. That makes a fair old file, because
    // the steps differ only in the text of one map id, not in the layout.
    void writeFile(const QString& name, const Object& root, uint32_t dataVersion)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Stream::QIODeviceStream out(&file);
        IDataSerializer::binaryEncode(out, TranslatedValue(root), dataVersion);
    }
    Owner<ResourceExportPreset> open(const QString& name)
    {
        // The path is relative to the root of `shelf`, so "/p0.tlexp" is the file p0.tlexp in
        // `dir`. The empty version is replaced by the fingerprint once the file is read.
        return ResourceExportPreset::create(name, QUrl(QLatin1Char('/') + name), shelf, QByteArray());
    }
    // Flattens the channels of all maps into one list, in stored order. The resource must hold a
    // preset, since the pointer is not checked.
    static std::vector<Channel> channelsOf(const ResourceExportPreset& resource)
    {
        std::vector<Channel> out;
        for (const auto& map : resource.presetData()->maps)
            for (const auto& c : map->channels)
                out.push_back({ c.mapIdType.value, variantText(c.mapId), c.channelSrc.value });
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> registry;
    QSharedPointer<ChannelLog> log;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    DataContext data;
};

TEST_F(PresetFixture, OlderPresetsRenameOnlyTheOpenGlNormalOfNamedMaps)
{
    struct Case
    {
        uint32_t storedVersion;
        Channel channel;
        QString expectedId;
        bool updated;
    };
    // The first two rows enter the chain at step 1 and at step 0 and end alike. The next three
    // fail one condition each: another type, another case, another name; they keep their id but
    // still count as updated, because the stored version was old. The last is already version 2,
    // so no step runs and "Normal" stays.
    const Case cases[] = {
        { 1, { 2, "Normal", 3 }, "Normal_OpenGL", true },
        { 0, { 2, "Normal", 3 }, "Normal_OpenGL", true },
        { 1, { 1, "Normal", 3 }, "Normal", true },
        { 1, { 2, "normal", 3 }, "normal", true },
        { 1, { 2, "Normal_DirectX", 3 }, "Normal_DirectX", true },
        { 2, { 2, "Normal", 3 }, "Normal", false },
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("p%1.tlexp").arg(n++);
        // The second channel is a control: its type is 0, and the lift must leave it alone in
        // every row.
        writeFile(name, preset({ { "$mesh_normal", { c.channel, { 0, "BaseColor", 1 } } } }), c.storedVersion);
        Owner<ResourceExportPreset> resource = open(name);
        ASSERT_TRUE(resource) << name.toStdString();
        const std::vector<Channel> read = channelsOf(*resource.get());
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].mapId, c.expectedId) << "version " << c.storedVersion << " " << c.channel.mapId.toStdString();
        EXPECT_EQ(read[0].mapIdType, c.channel.mapIdType);
        EXPECT_EQ(read[0].channelSrc, 3);
        EXPECT_EQ(read[1].mapId, "BaseColor");
        EXPECT_EQ(resource->isUpdated(), c.updated);
        EXPECT_TRUE(resource->version().endsWith(".tlexp"));
        EXPECT_EQ(resource->fileSuffix(), "tlexp");
    }
}

TEST_F(PresetFixture, SavedPresetsAreReadByIndependentReaders)
{
    // The resource is made in memory, so the file read below comes from `save` alone.
    Owner<ResourceExportPreset> resource = ownResource(new ResourceExportPreset(QStringLiteral("mine"),
        preset(
            { { "$mesh_$textureSet_Normal", { { 2, "Normal_OpenGL", 0 }, { 1, "AO", 4 } } }, { "$mesh_rough", {} } }),
        shelf));
    const ResourceUrl target(QStringLiteral("/saved.tlexp"), shelf);
    {
        // Encoding reads the data, so the read side of the lock is held for the call.
        ResourceLockGuard guard(ResourceLockGuard::Read, resource.get());
        resource->save(target, QString());
    }
    QProcess reader;
    // The script decodes the file without the code under test and prints it as JSON, with each
    // channel as an array of type, id and source.
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_preset.py"),
            QStringLiteral(LIMNEX_SOURCE_DIR "/src/data/tests/codec"), dir.filePath(QStringLiteral("saved.tlexp")) });
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject tree = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_EQ(tree.value("version").toInt(), 2);
    EXPECT_EQ(tree.value("class").toString(), "DataExportPreset");
    const QJsonArray maps = tree.value("maps").toArray();
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps[0].toObject().value("path").toString(), "$mesh_$textureSet_Normal");
    EXPECT_EQ(maps[0].toObject().value("channels").toArray(),
        QJsonArray({ QJsonArray({ 2, "Normal_OpenGL", 0 }), QJsonArray({ 1, "AO", 4 }) }));
    // A map without channels must come back with an empty list and must not be dropped.
    EXPECT_EQ(maps[1].toObject().value("channels").toArray(), QJsonArray());

    // Read back, the uids are new and the version is the same.
    Owner<ResourceExportPreset> again = open(QStringLiteral("saved.tlexp"));
    ASSERT_TRUE(again);
    // Equal although one side was hashed from memory and the other from a decoded file; this holds
    // only because uids are left out of the hash.
    EXPECT_EQ(again->version(), resource->version());
    EXPECT_FALSE(again->isUpdated());
}

TEST_F(PresetFixture, PresetsFromFilesAreVersionedByTheirBytes)
{
    // Held until the test ends: the presets here have no context and are read through their
    // absolute file URL.
    const std::unique_ptr<AbstractArchive> files = createFileScheme();
    writeFile(QStringLiteral("mine.tlexp"), preset({ { "$mesh_color", { { 0, "BaseColor", 1 } } } }), 2);
    QFile written(dir.filePath(QStringLiteral("mine.tlexp")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Computed from the raw bytes on disk, independently of the digest the resource takes.
    const QByteArray digest = QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha1).toHex();
    const QUrl url = QUrl::fromLocalFile(written.fileName());
    Owner<ResourceExportPreset> made = ResourceExportPreset::createFromFile(QStringLiteral("mine"), url);
    ASSERT_TRUE(made);
    // Reading the file first installs the content fingerprint; this fails if `createFromFile` does
    // not put the digest version back.
    EXPECT_EQ(made->version(), digest + ".tlexp");
    EXPECT_EQ(made->name(), "mine");
    EXPECT_EQ(made->context(), nullptr);
    EXPECT_EQ(made->property("originUrl").toString(), url.toString());
    EXPECT_EQ(channelsOf(*made.get()).size(), 1u);

    QFile garbage(dir.filePath(QStringLiteral("garbage.tlexp")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a preset");
    garbage.close();
    // This file opens and has a digest, so it is refused only when decoded; the missing one below
    // has no digest and is refused before a resource is made.
    EXPECT_FALSE(
        ResourceExportPreset::createFromFile(QStringLiteral("garbage"), QUrl::fromLocalFile(garbage.fileName())));
    EXPECT_FALSE(ResourceExportPreset::createFromFile(
        QStringLiteral("missing"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.tlexp")))));
    log->errors.clear();
}

TEST_F(PresetFixture, TheVersionFingerprintsTheContentWithoutUids)
{
    const std::vector<std::pair<std::string, std::vector<Channel>>> maps { { "a", { { 2, "Normal", 1 } } } };
    const Object one = preset(maps);
    const Object two = preset(maps);
    // Without different uids the comparisons below would prove nothing.
    ASSERT_NE(one.as<DataExportPreset>()->uid, two.as<DataExportPreset>()->uid);
    EXPECT_EQ(ResourceExportPreset::versionOf(one), ResourceExportPreset::versionOf(two));
    ResourceExportPreset first(QStringLiteral("first"), one, shelf);
    ResourceExportPreset second(QStringLiteral("second"), two, shelf);
    EXPECT_EQ(first.version(), second.version());
    // The resource holds a clone, whose fingerprint must equal that of the object it was cloned
    // from.
    EXPECT_EQ(first.version(), ResourceExportPreset::versionOf(one));
    EXPECT_TRUE(first.version().endsWith(".tlexp"));
    // Six characters are cut off, the length of ".tlexp"; the rest must be the hash in decimal.
    const QByteArray digits = first.version().chopped(6);
    bool decimal = false;
    digits.toULongLong(&decimal);
    EXPECT_TRUE(decimal) << digits.toStdString();
    // Only the path differs, "b" for "a", which must be enough to change the hash.
    ResourceExportPreset changed(QStringLiteral("changed"), preset({ { "b", { { 2, "Normal", 1 } } } }), shelf);
    EXPECT_NE(changed.version(), first.version());

    for (const char* suffix : { "tlexp", "TLEXP", "TlExp" })
        EXPECT_TRUE(ResourceExportPreset::isExportPresetSuffix(QString::fromLatin1(suffix))) << suffix;
    // The whole suffix has to match, not just its beginning.
    EXPECT_FALSE(ResourceExportPreset::isExportPresetSuffix(QStringLiteral("tlexpx")));
    EXPECT_EQ(ResourceExportPreset::fileSuffixes(), QStringList({ "tlexp" }));
    EXPECT_EQ(first.computeMemorySize(), 40u);
    // Pins the number behind `PRESET_EXPORT`, so that a change of the enum is noticed.
    EXPECT_EQ(int(first.allowedUsages()), 0x4000);
    EXPECT_NE(first.qt_metacast("FromFileResource<ResourceExportPreset>"), nullptr);
}

TEST_F(PresetFixture, NewContentIsAnnouncedAndInMemoryPresetsNeedNoFile)
{
    const std::vector<std::pair<std::string, std::vector<Channel>>> maps { { "a", {} } };
    Owner<ResourceExportPreset> resource
        = ownResource(new ResourceExportPreset(QStringLiteral("mem"), preset(maps), shelf));
    EXPECT_TRUE(resource->isValid());
    // The spy starts after the resource is made, so an announcement from the constructor's own
    // `setData` is not counted.
    QSignalSpy updates(registry.get(), &ResourcesManager_::resourceUpdated);
    {
        ResourceLockGuard guard(ResourceLockGuard::Write, resource.get());
        // New objects with the same content: the fingerprint stays the same, so nothing is
        // announced.
        resource->setData(preset(maps));
        EXPECT_EQ(updates.count(), 0);
        resource->setData(preset({ { "other", {} } }));
        EXPECT_EQ(updates.count(), 1);
    }
    // A null object has an empty fingerprint, which equals the initial version, so the version
    // stays empty; with no file either, validation has no root to accept.
    ResourceExportPreset invalid(QStringLiteral("none"), Object(), shelf);
    EXPECT_FALSE(invalid.isValid());
    EXPECT_TRUE(invalid.version().isEmpty());
}

TEST_F(PresetFixture, UnreadableAndUnwritablePresetsReportTheirTexts)
{
    {
        // The block closes the file, so its bytes are on disk before it is opened as a preset.
        QFile garbage(dir.filePath(QStringLiteral("garbage.tlexp")));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a preset at all");
    }
    // Version 3 is one above what the serializer knows, and must be refused, not read as if it
    // were current.
    writeFile(QStringLiteral("future.tlexp"), preset({}), 3);
    EXPECT_FALSE(open(QStringLiteral("missing.tlexp")));
    EXPECT_FALSE(open(QStringLiteral("garbage.tlexp")));
    EXPECT_FALSE(open(QStringLiteral("future.tlexp")));
    QStringList errors;
    {
        // The mutex is released before the next preset is opened: `log` takes it too, and it is
        // not recursive, so logging while it is held here would deadlock.
        QMutexLocker locker(&log->mutex);
        errors = log->errors;
    }
    // Each failed open logs exactly one error, in the order of the calls.
    ASSERT_EQ(errors.size(), 3) << errors.join(" | ").toStdString();
    EXPECT_EQ(errors[0],
        QStringLiteral("Invalid export preset.\n") + QUrl::fromLocalFile(dir.filePath("missing.tlexp")).toString());
    // Garbage may be refused by an exception or by a decode without a result, and each has its own
    // text; the test accepts both.
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Failed to load export preset 'garbage.tlexp' ["))
        || errors[1].startsWith(QStringLiteral("Cannot decode export preset.\n")))
        << errors[1].toStdString();
    EXPECT_TRUE(errors[2].startsWith(QStringLiteral("Failed to load export preset 'future.tlexp' [")))
        << errors[2].toStdString();

    // A preset read from a file keeps its place when relocated there, and forgets that it was lifted.
    writeFile(QStringLiteral("old.tlexp"), preset({ { "a", {} } }), 1);
    // This preset has no channel to rename, yet it counts as updated, since the flag follows the
    // stored version.
    Owner<ResourceExportPreset> old = open(QStringLiteral("old.tlexp"));
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->isUpdated());
    const QUrl before = old->resolvedFileUrl().url();
    old->relocate(old->resolvedFileUrl());
    EXPECT_EQ(old->resolvedFileUrl().url(), before);
    EXPECT_FALSE(old->isUpdated());

    // A read-only file of Linux's sysfs, which cannot be opened for writing even by root, so the
    // test does not depend on the user running it.
    const ResourceUrl unwritable(QUrl::fromLocalFile(QStringLiteral("/sys/devices/system/cpu/possible")), nullptr);
    try {
        ResourceLockGuard guard(ResourceLockGuard::Read, old.get());
        old->save(unwritable, QString());
        // Reached only when `save` returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const save_resource_error& error) {
        EXPECT_STREQ(error.what(), "fail to save export preset");
    }
    QMutexLocker locker(&log->mutex);
    // Only the last line matters, as the errors of the failed opens above are still in the list.
    EXPECT_TRUE(log->errors.last().startsWith(QStringLiteral("Failed to save export preset.\n")))
        << log->errors.last().toStdString();
}

TEST(ExportDataClasses, AreRegisteredWithTheirDefaults)
{
    // This test runs without the fixture and has to register the classes itself; the second call
    // checks that repeating it does no harm.
    ExportData::registerExportDataClasses();
    ExportData::registerExportDataClasses();
    for (const char* name : { "DataExportPreset", "DataExportMap", "DataExportChannel" })
        EXPECT_NE(DataTypeRegistry::instance().findClass(name), nullptr) << name;
    DataContext context;
    // Objects made by class name must start with empty arrays, empty byte arrays and enum value 0.
    Object preset = context.createObject("DataExportPreset");
    EXPECT_EQ(preset.arraySize("maps"), 0u);
    Object map = context.createObject("DataExportMap");
    EXPECT_EQ(map.arraySize("channels"), 0u);
    EXPECT_EQ(map.getByteArray("path"), "");
    Struct channel = context.createStruct("DataExportChannel");
    EXPECT_EQ(channel.getPrimitive("mapIdType"), Primitive(PaintData::EnumBase(0)));
    EXPECT_EQ(channel.getPrimitive("channelSrc"), Primitive(PaintData::EnumBase(0)));
    EXPECT_EQ(channel.getPrimitive("mapId"), Primitive(std::string()));
    // Shows that both steps were registered before the test ran, with no call from here.
    EXPECT_EQ(DataExportPresetSerializer::instance().version(), 2u);
}

} // namespace
} // namespace Qvx
