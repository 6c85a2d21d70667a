/*
 * Exercises reading and saving of preset data held in the archive entries preset.bin, preset_1.bin
 * and preset_2.bin. The free functions are the callbacks handed to readPresetData and
 * writePresetData, so versions, decoding and hashing stay under the tests' control. A
 * PresetWriteCache links the two calls: reading records what the archive holds, and a save with
 * the same cache uses and updates that record, so each save is preceded by a read. Save cases run
 * on HDF5 files inspected by a separate Python process; the others use memory archives.
 */
#include "datapreset/src/PresetArchive.h"

#include "TestPresetKind.h"
#include "archive/src/Hdf5Archive.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/TranslatedValue.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace Qvx {
namespace {

using namespace DataPresetTest;

// Stands for the running program's version: 16 and 20 below are older data, 30 is newer.
constexpr uint32_t kCurrent = 22;

// Decodes without migrating: data of an older version counts as lifted, of a newer one as too recent.
class StoredSerializer : public IDataSerializer
{
public:
    explicit StoredSerializer(uint32_t version)
        : version_(version)
    {
    }
    uint32_t version() const override { return version_; }

private:
    uint32_t version_;
};

uint64_t readVersion(std::istream& in)
{
    return StoredSerializer(kCurrent).storedVersion(in);
}

// The version is read first and decoding continues on the same stream without a rewind, so
// storedVersion must leave the stream where binaryDecode can start.
std::optional<IDataSerializer::ReadData> readData(std::istream& in)
{
    const uint32_t stored = StoredSerializer(kCurrent).storedVersion(in);
    // Tested before decoding, so an entry of version 30 never reaches binaryDecode.
    if (stored > kCurrent)
        throw DataException("Data too recent for this software version");
    // The serializer takes the data's own version, not 22, so version and data agree and no
    // migration is involved.
    std::optional<IDataSerializer::ReadData> read = StoredSerializer(stored).binaryDecode(in, nullptr);
    // Version 16 gives true and 22 gives false; a failed decode stays empty and carries no flag.
    if (read)
        read->updated = stored < kCurrent;
    return read;
}

// Only the name counts, which is the one field the tests change; a root differing in another field
// would pass as unchanged.
uint64_t hashOf(const Object& root)
{
    const PaintData::ByteArray name = root.getByteArray("name");
    return qHash(QByteArray(name.data(), int(name.size())));
}

void writeCurrent(std::ostream& out, const Object& root)
{
    IDataSerializer::binaryEncode(out, TranslatedValue(root), kCurrent);
}

// Repeated calls with the same arguments must give identical bytes, because expected entries are
// encoded separately from the saved ones and then compared by size and digest.
QByteArray encoded(const std::string& name, uint32_t version)
{
    DataContext context;
    Object root = context.create<TestPresetRoot>();
    root.setPrimitive("name", Primitive(PaintData::ByteArray(name.begin(), name.end())));
    std::ostringstream out;
    IDataSerializer::binaryEncode(out, TranslatedValue(root), version);
    const std::string bytes = out.str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

QString sha1(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Every entry of an HDF5 file as h5py sees it: path -> "size sha1".
std::map<QString, QString> entriesOf(const QString& path)
{
    QProcess script;
    script.start(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/preset_entries.py"), path });
    // Output is parsed only after this wait, which is bounded to a minute so that a hanging script
    // cannot block the tests forever.
    script.waitForFinished(60000);
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    std::map<QString, QString> entries;
    const QJsonObject json = QJsonDocument::fromJson(script.readAllStandardOutput()).object();
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key().startsWith(QLatin1Char('.')))
            continue; // meta data side entries are the resource model's
        const QJsonObject entry = it.value().toObject();
        // An empty entry still gets a value, with size 0, and so differs from an absent entry,
        // which has no key.
        entries[it.key()] = QStringLiteral("%1 %2").arg(entry["size"].toInt()).arg(entry["sha1"].toString());
    }
    return entries;
}

// Must build the same "size sha1" text as entriesOf, since the tests compare the two maps
// directly.
QString described(const QByteArray& bytes)
{
    return QStringLiteral("%1 %2").arg(bytes.size()).arg(sha1(bytes));
}

struct PresetArchiveTest : ::testing::Test
{
    // Runs before each test, because encoded() creates a TestPresetRoot and needs the class
    // registered; registration therefore has to tolerate being repeated in one process.
    PresetArchiveTest() { registerTestPresetKind(); }

    // Checks use EXPECT because ASSERT cannot return from a function with a result. The local
    // archive is destroyed on return, before the test opens the path again.
    QString createArchive(const QString& name, const std::map<QString, QByteArray>& entries)
    {
        const QString path = dir.filePath(name);
        Hdf5Archive archive(QUrl::fromLocalFile(path), AbstractArchive::ReadWrite);
        EXPECT_TRUE(archive.mount());
        for (const auto& [entry, bytes] : entries) {
            QIODevice* device = archive.open(QUrl(entry), QIODevice::WriteOnly);
            EXPECT_TRUE(device);
            device->write(bytes);
            EXPECT_TRUE(archive.close(device));
        }
        return path;
    }

    // Each test has its own folder, removed with the fixture, so file names need to be unique only
    // within one test.
    QTemporaryDir dir;
};

// The five ways a save goes, each checked by h5py on the files: what every entry holds before and after.
TEST_F(PresetArchiveTest, WritePresetDataCases)
{
    const QByteArray old = encoded("oak", 16);
    const QByteArray current = encoded("oak", kCurrent);
    const QByteArray tooRecent = encoded("oak", 30);
    const QByteArray changed = encoded("pine", kCurrent);
    const QByteArray lifted = current; // the old data lifted to this version, unchanged

    struct Case
    {
        const char* name;
        std::map<QString, QByteArray> before;
        const char* newName; // the data saved; "oak" is what was read
        bool toOtherArchive;
        std::map<QString, QByteArray> after; // the target's entries
        // The version expected in the cache record after the save; it is 30 where data too recent
        // to decode remains in the archive, although 22 was written.
        uint64_t recordVersion;
    };
    // In the third case version 16 is read and lifted, the name stays "oak", and the lifted bytes
    // go to preset_2.bin while preset.bin keeps its old bytes. In the fourth, preset_2.bin holds
    // version 30 and must survive, so preset_1.bin is used. An empty value means the entry exists
    // with no bytes.
    const Case cases[] = {
        { "changed data clears the alternates",
            { { "preset.bin", current }, { "preset_1.bin", current }, { "preset_2.bin", current } }, "pine", false,
            { { "preset.bin", changed }, { "preset_1.bin", {} }, { "preset_2.bin", {} } }, kCurrent },
        { "unchanged data in its own archive writes nothing", { { "preset.bin", current } }, "oak", false,
            { { "preset.bin", current } }, kCurrent },
        { "old data lifted unchanged goes to the second alternate", { { "preset.bin", old } }, "oak", false,
            { { "preset.bin", old }, { "preset_2.bin", lifted } }, kCurrent },
        { "beside too recent data, lifted data goes to the first alternate",
            { { "preset.bin", old }, { "preset_1.bin", old }, { "preset_2.bin", tooRecent } }, "oak", false,
            { { "preset.bin", old }, { "preset_1.bin", lifted }, { "preset_2.bin", tooRecent } }, 30 },
        { "unchanged data moved to another archive is copied byte for byte",
            { { "preset.bin", current }, { "preset_1.bin", current } }, "oak", true,
            { { "preset.bin", current }, { "preset_1.bin", current } }, kCurrent },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sourcePath = createArchive(QStringLiteral("source%1.tlpr").arg(index), c.before);
        const QString targetPath
            = c.toOtherArchive ? dir.filePath(QStringLiteral("target%1.tlpr").arg(index)) : sourcePath;
        ++index;
        std::map<QString, QString> before;
        for (const auto& [entry, bytes] : c.before)
            before[entry] = described(bytes);
        // Confirms the starting files first, so a later mismatch can be blamed on the save.
        EXPECT_EQ(entriesOf(sourcePath), before);

        PresetWriteCache cache;
        cache.currentVersion = kCurrent;
        {
            // The inner scope destroys both archives before the Python process opens the files for
            // the final comparison.
            Hdf5Archive source(QUrl::fromLocalFile(sourcePath), AbstractArchive::ReadWrite);
            ASSERT_TRUE(source.mount());
            PresetReadResult read = readPresetData(cache, source, readVersion, readData, hashOf);
            ASSERT_TRUE(read.found);
            EXPECT_EQ(cache.records.size(), 1);
            Object root = read.context->root();
            // Writing "oak" again leaves the hash equal to the one read, while "pine" changes it;
            // this alone decides whether the data counts as changed.
            root.setPrimitive("name", Primitive(PaintData::ByteArray(c.newName, c.newName + strlen(c.newName))));
            std::unique_ptr<Hdf5Archive> other;
            if (c.toOtherArchive) {
                other = std::make_unique<Hdf5Archive>(QUrl::fromLocalFile(targetPath), AbstractArchive::ReadWrite);
                ASSERT_TRUE(other->mount());
            }
            const AbstractArchive& target = other ? *other : source;
            // The source is passed even when it is also the target; in the last case it supplies
            // the bytes to copy.
            EXPECT_TRUE(writePresetData(cache, root, &source, target, writeCurrent, hashOf));
            const PresetWriteRecord record = cache.records.value(PresetWriteCache::keyOf(target));
            EXPECT_EQ(record.hash, hashOf(root));
            EXPECT_EQ(record.storedVersion, c.recordVersion);
            // For the old data this was true after reading, as 16 is below 22; the save has to
            // reset it.
            EXPECT_FALSE(record.updated);
            if (!c.toOtherArchive) {
                EXPECT_EQ(cache.records.size(), 1);
            }
        }
        std::map<QString, QString> after;
        for (const auto& [entry, bytes] : c.after)
            after[entry] = described(bytes);
        // Whole maps are compared, so a stray extra entry fails as well, such as an alternate
        // written when nothing should be.
        EXPECT_EQ(entriesOf(targetPath), after);
    }
}

TEST_F(PresetArchiveTest, ReadsTheNewestDataItCanDecode)
{
    struct Case
    {
        const char* name;
        std::map<QString, QByteArray> entries;
        bool found;
        const char* data;
        // The highest version met, even if that entry could not be decoded.
        uint64_t storedVersion;
        bool updated;
    };
    // In the third case version 30 is rejected, so "b" of version 20 is returned, yet the stored
    // version is 30; the updated flag is true because 20 is below 22.
    const Case cases[] = {
        { "the main entry alone", { { "preset.bin", encoded("a", kCurrent) } }, true, "a", kCurrent, false },
        { "the newest alternate first",
            { { "preset.bin", encoded("a", 16) }, { "preset_1.bin", encoded("b", 20) },
                { "preset_2.bin", encoded("c", kCurrent) } },
            true, "c", kCurrent, false },
        { "too recent data sets the version only",
            { { "preset.bin", encoded("a", 16) }, { "preset_1.bin", encoded("b", 20) },
                { "preset_2.bin", encoded("c", 30) } },
            true, "b", 30, true },
        { "cleared and damaged entries are skipped",
            { { "preset.bin", encoded("a", 16) }, { "preset_1.bin", QByteArray("garbage") }, { "preset_2.bin", {} } },
            true, "a", 16, true },
        { "nothing readable", { { "preset.bin", QByteArray("garbage") } }, false, "", 0, false },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryArchive archive(QStringLiteral("read%1").arg(index++));
        ASSERT_TRUE(archive.mount());
        for (const auto& [entry, bytes] : c.entries)
            archive.setData(entry, bytes);
        PresetWriteCache cache;
        cache.currentVersion = kCurrent;
        // Reading must drop records left from earlier archives, even when it finds nothing.
        cache.records.insert("stale", {});
        const PresetReadResult read = readPresetData(cache, archive, readVersion, readData, hashOf);
        EXPECT_EQ(read.found, c.found);
        EXPECT_FALSE(cache.records.contains("stale"));
        if (!c.found) {
            EXPECT_TRUE(cache.records.isEmpty());
            continue;
        }
        const PaintData::ByteArray name = read.context->root().getByteArray("name");
        EXPECT_EQ(std::string(name.begin(), name.end()), c.data);
        EXPECT_EQ(read.updated, c.updated);
        const PresetWriteRecord record = cache.records.value(PresetWriteCache::keyOf(archive));
        EXPECT_EQ(record.storedVersion, c.storedVersion);
        EXPECT_EQ(record.updated, c.updated);
        EXPECT_GT(read.size, 0);
    }
}

// An archive that refuses to write one entry.
class RefusingArchive : public MemoryArchive
{
public:
    RefusingArchive(const QString& name, const QString& refused)
        : MemoryArchive(name)
        , refused_(refused)
    {
    }

protected:
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override
    {
        // ReadWrite contains the WriteOnly bit, so it is refused too, while plain reading still
        // works. Matching the end of the path makes a leading slash irrelevant.
        if ((mode & QIODevice::WriteOnly) && url.path().endsWith(refused_))
            return nullptr;
        return MemoryArchive::open_(url, mode);
    }

private:
    QString refused_;
};

TEST_F(PresetArchiveTest, AnAlternateThatCannotBeClearedFailsTheSave)
{
    // Otherwise the stale alternate would be read back instead of the data just saved.
    RefusingArchive archive(QStringLiteral("refusing"), QStringLiteral("preset_2.bin"));
    ASSERT_TRUE(archive.mount());
    archive.setData("preset.bin", encoded("oak", kCurrent));
    archive.setData("preset_2.bin", encoded("oak", kCurrent));
    PresetWriteCache cache;
    cache.currentVersion = kCurrent;
    PresetReadResult read = readPresetData(cache, archive, readVersion, readData, hashOf);
    ASSERT_TRUE(read.found);
    Object root = read.context->root();
    // The new name changes the hash, so the save has to clear preset_2.bin and runs into the
    // refusal.
    root.setPrimitive("name", Primitive(PaintData::ByteArray { 'p' }));
    EXPECT_FALSE(writePresetData(cache, root, &archive, archive, writeCurrent, hashOf));
    // The failed save must leave the main entry with its former data.
    EXPECT_EQ(archive.data("preset.bin"), encoded("oak", kCurrent));

    // The entry helpers.
    MemoryArchive other(QStringLiteral("other"));
    ASSERT_TRUE(other.mount());
    // Clearing an entry that does not exist succeeds and must not create it.
    EXPECT_TRUE(clearArchiveEntry(other, "missing.bin"));
    EXPECT_FALSE(other.exists(QUrl("missing.bin")));
    EXPECT_FALSE(copyArchiveEntry(archive, "missing.bin", other, "copy.bin"));
    EXPECT_FALSE(other.exists(QUrl("copy.bin")));
    // With a target already present, a failed copy empties it instead of leaving the old bytes,
    // which could pass for the copy.
    other.setData("copy.bin", "old");
    EXPECT_FALSE(copyArchiveEntry(archive, "missing.bin", other, "copy.bin"));
    EXPECT_EQ(other.data("copy.bin"), QByteArray());
    EXPECT_TRUE(copyArchiveEntry(archive, "preset.bin", other, "copy.bin"));
    EXPECT_EQ(other.data("copy.bin"), archive.data("preset.bin"));
    // Clearing keeps the entry and drops its bytes.
    EXPECT_TRUE(clearArchiveEntry(other, "copy.bin"));
    EXPECT_TRUE(other.exists(QUrl("copy.bin")));
    EXPECT_EQ(other.data("copy.bin").size(), 0);
    // A device that cannot be opened is reported as false.
    EXPECT_FALSE(writePresetEntry(archive, "preset_2.bin", root, writeCurrent));
}

} // namespace
} // namespace Qvx
