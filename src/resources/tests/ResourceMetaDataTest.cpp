/*
 * Checks the store that keeps a resource's meta data in a side file: what it writes, what it
 * accepts back and when it leaves the file alone. Entries are either versioned, and dropped once
 * the content version differs, or unversioned, and kept. A store is loaded for a URL, changed and
 * saved to the same URL. A Python script reads and writes the same format as an independent check,
 * and a marker appended to the file reveals whether a save rewrote it.
 */
#include "ResourceTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "resources/src/ResourceOwnership.h"

#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector3D>
#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {
namespace {

const QString kScript = QStringLiteral(LIMNEX_TEST_DATA_DIR "/meta_data.py");

// The "read" mode prints one line for each entry, made of name, type and value with tabs between
// them. Failures are reported without ending the test, so the caller may get an empty list back.
// Skipping empty parts drops the piece after the final newline.
QStringList runScript(const QString& mode, const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), { kScript, mode, file });
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct MetaDataFixture : ::testing::Test
{
    MetaDataFixture()
    {
        archive = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(archive->mount());
        context = scope.registry->createContext(QStringLiteral("shelf"), archive.get());
        // The resource file only has to exist. Its three bytes are no real image, and the tests
        // work on the side file next to it.
        QFile file(dir.filePath(QStringLiteral("wood.png")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    ResourceUrl url() const { return ResourceUrl(QStringLiteral("/wood.png"), context); }
    // The side file has the same name as the resource, inside the ".qvx_meta" folder beside it.
    QString sideFile() const { return dir.filePath(QStringLiteral(".qvx_meta/wood.png")); }
    // Changes the file behind the store's back. A save that rewrites the file loses the marker,
    // and a save that finds nothing to do leaves it at the end. The tests append it after loading,
    // so the store never reads it.
    void touchSideFile(const QByteArray& marker)
    {
        QFile file(sideFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(marker);
    }
    // Also false when the file cannot be opened. The tests that expect false therefore read the
    // file with the script afterwards, which shows that it is still there.
    bool sideFileEndsWith(const QByteArray& marker) const
    {
        QFile file(sideFile());
        return file.open(QIODevice::ReadOnly) && file.readAll().endsWith(marker);
    }

    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> archive;
    ResourceContext* context = nullptr;
};

// Besides the four values set here, the file carries three entries of the store's own: the content
// version as bytes, a "_version" companion for the keywords, and the list of local unversioned
// keys. That list is written even when empty, and it does not name "my_note" although that key is
// unversioned. The usage 0x18 comes out as 24.
TEST_F(MetaDataFixture, OurSideFileIsReadByPyQtInDescendingKeyOrder)
{
    ResourceMetaData store("v1");
    store.load(url());
    store.setValue(MetaDataKeys::resourceUsage(), QVariant(qulonglong(0x18)));
    store.setValue(MetaDataKeys::resourceKeywords(), QStringList({ "wood" }));
    store.setValue(MetaDataKeys::resourceCategory(), QStringLiteral("Natural"));
    store.setValue(
        ResourceMetaData::Key(QStringLiteral("my_note"), ResourceMetaData::Key::Unversioned), QStringLiteral("note"));
    store.save(url());
    EXPECT_EQ(runScript(QStringLiteral("read"), sideFile()),
        QStringList({
            "resource_version\tbytes\t" + QString::fromLatin1(QByteArray("v1").toHex()),
            "resource_usage\tint\t24",
            "resource_keywords_version\tint\t0",
            "resource_keywords\tlist\twood",
            "resource_category\tstr\tNatural",
            "my_note\tstr\tnote",
            "local_unversioned_keys\tlist\t",
        }));
}

TEST_F(MetaDataFixture, ASideFileWrittenByPyQtIsReadBack)
{
    // The script writes straight to the side file's path, so the folder has to exist before it
    // runs.
    QDir().mkpath(dir.filePath(QStringLiteral(".qvx_meta")));
    runScript(QStringLiteral("write"), sideFile());

    // The same content version as in the script's file, so the versioned category and keywords are
    // accepted along with the unversioned entries.
    ResourceMetaData same("v1");
    same.load(url());
    EXPECT_TRUE(same.isLoaded());
    EXPECT_EQ(same.value(MetaDataKeys::resourceUsage()).toULongLong(), 0x18u);
    EXPECT_EQ(same.value(MetaDataKeys::resourceKeywords()).toStringList(), QStringList({ "wood", "oak" }));
    EXPECT_EQ(same.value(MetaDataKeys::resourceCategory()).toString(), QStringLiteral("Natural"));
    EXPECT_EQ(same.keyOf(QStringLiteral("py_note")).versioning(), ResourceMetaData::Key::Unversioned);

    // Another content version keeps the unversioned entries only, the local one included.
    ResourceMetaData other("v2");
    other.load(url());
    EXPECT_FALSE(other.value(MetaDataKeys::resourceKeywords()).isValid());
    EXPECT_FALSE(other.value(MetaDataKeys::resourceCategory()).isValid());
    EXPECT_EQ(other.value(MetaDataKeys::resourceUsage()).toULongLong(), 0x18u);
    EXPECT_EQ(other.keyOf(QStringLiteral("py_note")).name(), QStringLiteral("py_note"));
    // The unversioned nature of "py_note" comes from the file's local list and stays with the
    // store that loaded it. It does not enter the shared set of registered keys.
    EXPECT_FALSE(ResourceMetaData::registeredUnversionedKeys().contains(QStringLiteral("py_note")));
    // ... and its next save rewrites the file, keeping "py_note" in the local list.
    touchSideFile("MARK");
    // No value was set on this store, yet it saves: loading under "v2" dropped the versioned
    // entries, so its content no longer matches the file.
    other.save(url());
    EXPECT_FALSE(sideFileEndsWith("MARK"));
    const QStringList lines = runScript(QStringLiteral("read"), sideFile());
    EXPECT_TRUE(lines.contains(QStringLiteral("local_unversioned_keys\tlist\tpy_note")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("resource_version\tbytes\t") + QString::fromLatin1(QByteArray("v2").toHex())));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("resource_category")));
}

TEST_F(MetaDataFixture, SavingRewritesOnlyWhenTheKeySetDiffers)
{
    {
        ResourceMetaData store("v1");
        store.load(url());
        store.setValue(MetaDataKeys::resourceCategory(), QStringLiteral("A"));
        store.save(url());
    }
    // A second store that starts from the saved file. The marker goes in after its load, so any
    // loss of the marker is due to one of the saves below.
    ResourceMetaData store("v1");
    store.load(url());
    touchSideFile("MARK");
    store.save(url()); // read from this very file, unchanged: not rewritten
    EXPECT_TRUE(sideFileEndsWith("MARK"));
    store.setValue(MetaDataKeys::resourceCategory(), QStringLiteral("A")); // equal value: still nothing to do
    store.save(url());
    EXPECT_TRUE(sideFileEndsWith("MARK"));
    // Setting an invalid QVariant removes the entry. The set of keys then differs from the file,
    // and the next save has to rewrite it.
    store.setValue(MetaDataKeys::resourceCategory(), QVariant()); // removal
    store.save(url());
    EXPECT_FALSE(sideFileEndsWith("MARK"));
    EXPECT_FALSE(runScript(QStringLiteral("read"), sideFile()).join(QLatin1Char('\n')).contains("resource_category"));

    // Excluded keys are left out of the written map.
    store.setValue(MetaDataKeys::relativeShelfPath(), QStringLiteral("x/y"));
    store.setValue(MetaDataKeys::originUrl(), QStringLiteral("file:///x"));
    // The pattern is matched against key names: "^origin" hits "originUrl" and leaves
    // "relative_shelf_path" in the file.
    store.save(url(), { QRegularExpression(QStringLiteral("^origin")) });
    const QString text = runScript(QStringLiteral("read"), sideFile()).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("relative_shelf_path")));
    EXPECT_FALSE(text.contains(QStringLiteral("originUrl")));
}

TEST_F(MetaDataFixture, VersionRulesOfEntries)
{
    // A keywords entry without its "_version" companion reads as absent; a file without "resource_version"
    // counts as another version unless ours is empty too.
    QDir().mkpath(dir.filePath(QStringLiteral(".qvx_meta")));
    // Writes the map directly through the archive, so neither the content version nor the
    // keywords' "_version" companion is added, as a store's save would do.
    archive->writeMetaData(QUrl(QStringLiteral("wood.png")),
        { { QStringLiteral("resource_keywords"), QStringList({ "a" }) },
            { QStringLiteral("resource_category"), QStringLiteral("C") } });
    ResourceMetaData unversioned;
    unversioned.load(url());
    EXPECT_FALSE(unversioned.value(MetaDataKeys::resourceKeywords()).isValid());
    EXPECT_EQ(unversioned.value(MetaDataKeys::resourceCategory()).toString(), QStringLiteral("C"));
    // The same file under a non-empty version: the missing "resource_version" now counts as a
    // mismatch, and the category that the store above could read is dropped.
    ResourceMetaData versioned("v1");
    versioned.load(url());
    EXPECT_FALSE(versioned.value(MetaDataKeys::resourceCategory()).isValid());

    // setVersion drops versioned entries, keeps unversioned ones.
    unversioned.setValue(MetaDataKeys::relativeShelfPath(), QStringLiteral("p"));
    unversioned.setVersion("v9");
    EXPECT_FALSE(unversioned.value(MetaDataKeys::resourceCategory()).isValid());
    EXPECT_EQ(unversioned.value(MetaDataKeys::relativeShelfPath()).toString(), QStringLiteral("p"));

    // The same value stored again under another entry version replaces the version.
    const auto previews = [](int version) {
        return ResourceMetaData::Key::described(QStringLiteral("previews"), ResourceMetaData::Key::Versioned, version);
    };
    unversioned.setValue(previews(1), QByteArray("blob"));
    // The bytes equal those already stored, so comparing values alone would skip this call. The
    // entry version has to be compared too, or the entry would still answer to version 1 and not
    // to version 2.
    unversioned.setValue(previews(2), QByteArray("blob"));
    EXPECT_FALSE(unversioned.value(previews(1)).isValid());
    EXPECT_EQ(unversioned.value(previews(2)).toByteArray(), QByteArray("blob"));
}

TEST_F(MetaDataFixture, ASecondLoadOnlyLogs)
{
    ResourceMetaData store("v1");
    store.load(url());
    // Capturing starts after the first load, so the single warning counted below belongs to the
    // second one. That load leaves the store untouched: a reload from the file would have lost
    // "kept", which was never saved.
    LogCapture log(QStringLiteral("Meta Data"));
    store.setValue(MetaDataKeys::resourceCategory(), QStringLiteral("kept"));
    store.load(url());
    ASSERT_EQ(log.messages(LogSeverity::Warning).size(), 1);
    EXPECT_TRUE(log.messages(LogSeverity::Warning)[0].startsWith(QStringLiteral("Meta data already loaded")));
    EXPECT_EQ(store.value(MetaDataKeys::resourceCategory()).toString(), QStringLiteral("kept"));
    ResourceMetaData unresolvable;
    // A URL without a context leads to no file, and the store stays unloaded.
    unresolvable.load(ResourceUrl(QStringLiteral("/x"), nullptr));
    EXPECT_FALSE(unresolvable.isLoaded());
}

// Six entries are saved and four come back. The category and keywords are versioned and get
// dropped although the content version "v1" matches. `forEach` visits the keys in ascending order,
// the reverse of the order in the file.
TEST_F(MetaDataFixture, TheClearOptionKeepsUnversionedEntriesOnly)
{
    {
        ResourceMetaData store("v1");
        store.load(url());
        store.setValue(MetaDataKeys::resourceCategory(), QStringLiteral("c"));
        store.setValue(MetaDataKeys::resourceKeywords(), QStringList({ "k" }));
        store.setValue(MetaDataKeys::resourceUsage(), QVariant(qulonglong(1)));
        store.setValue(MetaDataKeys::customPreview(), QImage(2, 2, QImage::Format_ARGB32));
        store.setValue(MetaDataKeys::relativeShelfPath(), QStringLiteral("p"));
        store.setValue(MetaDataKeys::originUrl(), QStringLiteral("o"));
        store.save(url());
    }
    ResourceMetaData::setClearStoredMetaData(true);
    ResourceMetaData store("v1");
    store.load(url());
    // The option is static and would affect every later load in the process, so it is switched off
    // as soon as this load is done.
    ResourceMetaData::setClearStoredMetaData(false);
    QStringList names;
    store.forEach([&](const ResourceMetaData::Key& key, const QVariant&) { names << key.name(); });
    EXPECT_EQ(names, QStringList({ "custom-preview", "originUrl", "relative_shelf_path", "resource_usage" }));
}

// The total is the sum over the entries of the value's size plus 1 and 8. Strings count in UTF-8
// bytes: "héllo" has five characters but takes 6 bytes, giving 15. The four entries come to 13 +
// 15 + 19 + 21 = 68.
TEST_F(MetaDataFixture, MemorySizeAndTypesItCannotMeasure)
{
    ResourceMetaData store;
    store.setValue(ResourceMetaData::Key(QStringLiteral("n"), 1), QVariant(qint32(5))); // 4 + 1 + 8
    store.setValue(ResourceMetaData::Key(QStringLiteral("s"), 1), QStringLiteral("héllo")); // 6 + 1 + 8
    store.setValue(ResourceMetaData::Key(QStringLiteral("b"), 1), QByteArray(10, 'x')); // 10 + 1 + 8
    store.setValue(ResourceMetaData::Key(QStringLiteral("v"), 1), QVector3D(1, 2, 3)); // 12 + 1 + 8
    EXPECT_EQ(store.memorySize(), 13u + 15u + 19u + 21u);
    LogCapture log(QStringLiteral("Meta Data"));
    store.setValue(ResourceMetaData::Key(QStringLiteral("r"), 1), QRectF(0, 0, 1, 1));
    // A value whose type cannot be measured counts as 0 bytes, so the entry adds just 1 + 8 and
    // the total becomes 77. The type is reported as an error exactly once.
    EXPECT_EQ(store.memorySize(), 68u + 1u + 8u);
    EXPECT_EQ(log.messages(LogSeverity::Error),
        QStringList({ QStringLiteral("Type %1 (QRectF) size couldn't be computed").arg(int(QMetaType::QRectF)) }));
}

TEST_F(MetaDataFixture, AResourceReadsItsStoreOnceFromItsOwnFile)
{
    {
        ResourceMetaData store("v1");
        store.load(url());
        store.setValue(MetaDataKeys::resourceCategory(), QStringLiteral("from file"));
        store.save(url());
    }
    // The version has to match the saved "v1", or the category would be dropped on loading. No
    // explicit load is needed: asking for a value makes the resource read its store from the given
    // URL.
    TestResource resource(QStringLiteral("wood.png"), context, "v1", 0, url());
    EXPECT_EQ(resource.metaData(MetaDataKeys::resourceCategory()).toString(), QStringLiteral("from file"));
    EXPECT_TRUE(resource.canSaveMetaData());
    resource.setVersion("v2"); // content changed: versioned entries go
    EXPECT_FALSE(resource.hasMetaData(MetaDataKeys::resourceCategory()));
}

} // namespace
} // namespace Qvx::ResourcesTest
