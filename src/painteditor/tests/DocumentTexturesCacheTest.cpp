// The document textures cache: the objects pool's hand-out order and blocking; a save of a two-texture-set scene
// into a project container read back by an outside reader (h5py, PyQt5's QDataStream, python-lz4), byte for byte;
// the restore of that container into fresh texture groups, as GL textures and through a sparse pool; and the
// restore of fixtures written by an independent writer: version 1 and 2 lists, cut lists and every refused map
// with its message.
#include "painteditor/src/DocumentTexturesCache.h"

#include "ThreeMaterialsMesh.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "data/src/DataContext.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/TextureReadback.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace Qvx {
namespace {

using namespace DocumentTexturesCache;
using DocKey = TexturesGroup::DocumentChannelKey;

// The uids show up as path segments in the saved cache, for example "texture-cache/77/1", so the
// expected JSON and fixture results below repeat them.
constexpr uint64_t kWoodUid = 77;
constexpr uint64_t kMetalUid = 88;

// What the fixture writer fills channel c with: byte i = (7 i + c) & 255.
std::vector<uint8_t> pattern(int channel, size_t size)
{
    // For channel 1 the bytes run 1, 8, 15 and so on, and byte 37 wraps from 260 to 4. Two
    // different channels below 256 differ at each position, so a map restored under the wrong
    // channel cannot match.
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((7 * i + size_t(channel)) & 255);
    return bytes;
}

QString hex(const std::vector<uint8_t>& bytes)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())).toHex());
}

// Runs the helper script and parses its standard output as a JSON object. A timeout or a non-zero
// exit code adds a failure with the script's error text and returns an empty object, so the
// calling test carries on.
QJsonObject runScript(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(LIMNEX_TEST_DATA_DIR "/texture_cache.py") } + arguments);
    // The wait must come first, since the exit code means something only once the process has
    // ended. The limit is 60 seconds.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST(ConcurrentObjectsPoolTest, HandsOutTheLastReturnedObjectAndBlocksWhenAllAreInUse)
{
    ConcurrentObjectsPool<ReadMapTask, 3> pool;
    std::vector<PooledPtr<ReadMapTask>> held;
    held.push_back(pool.acquire());
    // The free objects are used like a stack: with three of them, the first acquire hands out
    // index 2.
    EXPECT_EQ(held[0].get(), pool.objectAt(2)) << "the last object first";
    held[0]->materialUid = 5;
    held[0]->pixels.resize(100);
    // Dropping the last reference is what returns the object to the pool. There is no separate
    // release call.
    held.clear();
    PooledPtr<ReadMapTask> again = pool.acquire();
    EXPECT_EQ(again.get(), pool.objectAt(2)) << "the object given back most recently";
    EXPECT_EQ(again->materialUid, 0u) << "reset on hand-out";
    // The reset clears the fields but keeps the pixel buffer at 100 bytes, which saves a new
    // allocation. Code that takes a task must therefore not read its buffer size as a sign of
    // fresh data.
    EXPECT_EQ(again->pixels.size(), 100u) << "buffers kept";
    // Copying the pointer adds a reference to the same object and takes nothing from the pool.
    // With the two acquires that follow, three objects are out, and the first of them has a use
    // count of 2.
    held.push_back(again);
    held.push_back(pool.acquire());
    held.push_back(pool.acquire());
    EXPECT_EQ(pool.freeCount(), 0u);
    EXPECT_EQ(held[0]->useCount(), 2u);
    // This leaves one reference in held[0], so the pool is still empty and the next acquire has to
    // wait.
    again.reset();

    // The fourth acquire waits until another thread drops its last reference, and gets exactly that object.
    std::atomic<bool> returned { false };
    const ReadMapTask* given = held[1].get();
    // Moved and not copied, so the use count stays at 1 and one reset is enough to give the object
    // back. held[1] is empty from here on.
    PooledPtr<ReadMapTask> moved = std::move(held[1]);
    // The async policy forces a thread of its own. A deferred call would run inside get(), and
    // wait_for would report it as deferred instead of as a timeout.
    std::future<const ReadMapTask*> waiting = std::async(std::launch::async, [&] {
        PooledPtr<ReadMapTask> task = pool.acquire();
        returned = true;
        // The pointer leaves the lambda after its task has been given back, which is fine because
        // the test compares it and does not dereference it.
        return static_cast<const ReadMapTask*>(task.get());
    });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_FALSE(returned);
    // The last reference moves into another thread and is dropped there, so the wake-up has to
    // work across threads. The join ensures the release has happened.
    std::thread([task = std::move(moved)]() mutable { task.reset(); }).join();
    EXPECT_EQ(waiting.get(), given);
    // The waiting thread has already returned its object, and held still owns two, the moved-from
    // slot being empty. Clearing it therefore brings the free count to 3.
    held.clear();
    EXPECT_EQ(pool.freeCount(), 3u);
}

TEST(DocumentTexturesCacheUrlTest, KeysLabelsAndTheSetKey)
{
    // The path is uid, label, then channel or "list". An empty label leaves its segment out
    // instead of producing a double slash.
    EXPECT_EQ(mapUrl(77, QStringLiteral("1"), QString()).toString(), QStringLiteral("texture-cache/77/1"));
    EXPECT_EQ(mapUrl(77, QStringLiteral("8"), QStringLiteral("a/%1")).path(), QStringLiteral("texture-cache/77/a/%1/8"))
        << "a label is taken as it stands, slashes and all";
    EXPECT_EQ(legacyMapUrl(QStringLiteral("Wood"), QStringLiteral("list"), QString()).toString(),
        QStringLiteral("texture-cache/Wood/list"));
    // Python: (u * 0x35A98F4D286A90B9 - 0x34CB3A51FC270F68) % 2**64
    EXPECT_EQ(svtTextureSetKey(0), 0xcb34c5ae03d8f098ull);
    // This is the key of the uid the other tests use for Wood, so the sparse pool test relies on
    // the same formula.
    EXPECT_EQ(svtTextureSetKey(77), 0xef34dfe32be6783dull);
    // The largest uid acts as minus one modulo 2^64, so the key is minus the sum of the two
    // constants. It checks that the arithmetic wraps in unsigned 64 bits.
    EXPECT_EQ(svtTextureSetKey(0xFFFFFFFFFFFFFFFFull), 0x958b3660db6e5fdfull);
}

// Sets up a GL scene and a matching document with two texture sets. Wood has a main stack and a
// "Mask" stack, Metal a main stack. Tests paint textures into the groups, save them, then restore
// into groups built anew from the same scene.
class DocumentTexturesCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        // If the scene cannot start, the test is skipped with the reason. TearDown still runs
        // then, so it has to cope with materials and recorder being null.
        const QString failure = mesh.start({ { "Wood", kWoodUid }, { "Metal", kMetalUid } });
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& data) { context = &data; });
        ASSERT_TRUE(context);
        materials = makeMaterials();
        // The helpers below dereference group(uid) without a check, so both groups must exist
        // before a test body runs.
        ASSERT_TRUE(materials->group(kWoodUid) && materials->group(kMetalUid));

        document = data.createObject("DataDocument");
        data.setRoot(document);
        // Sizes are stored as powers of two: 2 and 2 mean 4 by 4 pixels, and Metal's 3 and 2 mean
        // 8 by 4. The painted textures use the same sizes.
        wood = addTextureSet("Wood", kWoodUid, 2, 2);
        woodMain = addStack(wood, "", { 1, 2 });
        woodMask = addStack(wood, "Mask", { 8 });
        metal = addTextureSet("Metal", kMetalUid, 3, 2);
        addStack(metal, "", { 1 });
        // Created last, so messages logged while the scene and document are being set up do not
        // count against a test.
        recorder = std::make_unique<GlobalRecorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        // The groups hold GL textures, so they go first, then the texture cache, and the scene is
        // stopped last.
        materials.reset();
        OGLHelpers::releaseTextureCache();
        mesh.stop();
    }

    // Builds groups from the running scene inside the GL context. A second call gives a set
    // without the painted textures, which stands for a reopened project.
    std::unique_ptr<TextureSetMaterials> makeMaterials()
    {
        std::unique_ptr<TextureSetMaterials> made;
        OpenGlManager::runInContext([&] { made = SceneMeshes::build(mesh.world, mesh.scene.get()); });
        return made;
    }

    Object addTextureSet(const std::string& name, uint64_t uid, int log2Width, int log2Height)
    {
        Object material = data.createObject("DataMaterial");
        material.setPrimitive("sceneMaterialName", Primitive(name));
        material.setPrimitive("sceneMaterialUID", Primitive(uid));
        material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(log2Width, log2Height)));
        document.appendObject("materials", material);
        return material;
    }
    // The channels decide what a save looks for: a texture under a label or channel that no stack
    // names is left out of the cache.
    Object addStack(Object material, const std::string& label, std::initializer_list<int> channels)
    {
        Object stack = data.createObject("DataMaterialStack");
        stack.setPrimitive("label", Primitive(label));
        for (int type : channels) {
            Object channel = data.createObject("DataChannel");
            channel.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
            stack.appendObject("channels", channel);
        }
        material.appendObject("stacks", stack);
        return stack;
    }

    // An RGBA8 texture of the pattern of `channel`, under that document channel of the texture set.
    void paint(uint64_t uid, const QString& label, int channel, uint32_t width, uint32_t height)
    {
        // Four bytes per pixel: 64 for a 4 by 4 texture and 128 for an 8 by 4 one, the lengths the
        // later comparisons use.
        const std::vector<uint8_t> bytes = pattern(channel, width * height * 4);
        OpenGlManager::runInContext([&] {
            const OglUtils::OglTextureDesc desc { width, height, 0, GL_RGBA8 };
            materials->group(uid)->insert(DocKey { label, channel },
                OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(desc, bytes.data())));
        });
    }

    // Level 0 of the texture under the key, empty when the group has no entry.
    std::vector<uint8_t> shown(TextureSetMaterials& set, uint64_t uid, const QString& label, int channel)
    {
        // Stays empty if the lookup finds no entry, so a test can tell a missing map from one with
        // wrong pixels.
        std::vector<uint8_t> bytes;
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& data) {
            if (TexturesGroup::Entry* entry = set.group(uid)->find(DocKey { label, channel }))
                readTextureInto(entry->texture(), data, &bytes);
        });
        return bytes;
    }

    // Restores into fresh groups; the calls of onRestored as "uid:label".
    QStringList restoreInto(const AbstractArchive& archive, TextureSetMaterials& set, SVT::SVTPool* pool = nullptr)
    {
        QStringList restored;
        // Without a pool the maps become plain GL textures. With one they become tiles of the
        // pool. The callback runs on the caller's list, so its order is the order of restoring.
        restore(archive, set, pool, document,
            [&](quint64 uid, const QString& label) { restored << QStringLiteral("%1:%2").arg(uid).arg(label); });
        return restored;
    }

    // Returns the lines of this cache's log channel that came in since the previous call. Tests
    // rely on that: a second call expects the newer message alone.
    QStringList messages()
    {
        QStringList lines;
        for (const Recorded& r : recorder->recorder->taken())
            if (r.channel == QStringLiteral("DocumentTexturesCache"))
                lines << r.message;
        return lines;
    }

    // Declared first because dir and folder below are references to its members.
    test::ThreeMaterialsScene mesh;
    OglUtils::OglContextData* context = nullptr;
    QTemporaryDir& dir = mesh.dir;
    std::unique_ptr<FileSystemArchive>& folder = mesh.folder;
    std::unique_ptr<TextureSetMaterials> materials;
    DataContext data;
    // Handles to objects that live in data. Being declared after it, they are destroyed before it.
    Object document, wood, woodMain, woodMask, metal;
    std::unique_ptr<GlobalRecorder> recorder;
};

TEST_F(DocumentTexturesCacheTest, ASavedProjectReadsBackOutsideAndRestoresIntoFreshGroups)
{
    paint(kWoodUid, QString(), 1, 4, 4);
    paint(kWoodUid, QStringLiteral("Mask"), 8, 4, 4);
    paint(kMetalUid, QString(), 1, 8, 4);
    // URL parsing ends a path at "?": the second of two labels that share an entry is not saved over the first.
    addStack(wood, "Tag?x", { 1 });
    // Both labels lead to the path "texture-cache/77/Tag". The first stack keeps the entry, and
    // the list read back below names "Tag?x" without "Tag?y".
    addStack(wood, "Tag?y", { 1 });
    paint(kWoodUid, QStringLiteral("Tag?x"), 1, 4, 4);
    paint(kWoodUid, QStringLiteral("Tag?y"), 1, 4, 4);
    // An empty texture is neither listed nor saved; a channel nobody shows has no entry.
    OpenGlManager::runInContext([&] {
        materials->group(kWoodUid)->insert(
            DocKey { QString(), 2 }, OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle()));
        // No stack of the document carries the label "Gone", so this entry must leave no trace in
        // the lists or the maps.
        materials->group(kMetalUid)->insert(DocKey { QStringLiteral("Gone"), 1 }, OGLHelpers::SharedTexture());
    });

    const QString path = dir.filePath(QStringLiteral("project.tlp"));
    {
        // The block closes the archive before another process opens the same file.
        Hdf5Archive archive(QUrl::fromLocalFile(path), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        save(archive, *materials, document);
        // The clashing second label must be skipped before it reaches the archive. An attempted
        // overwrite that the archive turned down would raise this count.
        EXPECT_EQ(archive.refusedWrites(), 0);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    const QJsonObject read = runScript({ QStringLiteral("read"), path });
    EXPECT_EQ(read["header"].toObject()["version"].toInt(), 2);
    EXPECT_TRUE(read["headerBytes"].toBool()) << "one uint under \"version\"";
    // QJsonObject keeps its keys sorted, which makes the compact text stable. Inside a list the
    // labels follow the order of the stacks in the document.
    EXPECT_EQ(QJsonDocument(read["lists"].toObject()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"77":[["",1],["Mask",8],["Tag?x",1]],"88":[["",1]]})"));
    const QJsonObject maps = read["maps"].toObject();
    EXPECT_EQ(maps.keys(), (QStringList { "77/1", "77/Mask/8", "77/Tag", "88/1" }));
    const struct
    {
        const char* path;
        int channel;
        uint width;
    } expected[] = { { "77/1", 1, 4 }, { "77/Mask/8", 8, 4 }, { "88/1", 1, 8 } };
    for (const auto& e : expected) {
        const QJsonObject map = maps[e.path].toObject();
        EXPECT_TRUE(map["headerBytes"].toBool()) << e.path;
        EXPECT_EQ(map["header"].toObject()["width"].toInt(), int(e.width)) << e.path;
        EXPECT_EQ(map["header"].toObject()["internalFormat"].toInt(), 0x8058) << e.path;
        // Rows times bytes per pixel gives the factor 16, so a width of 8 means 128 bytes.
        // Comparing hex text makes a mismatch readable.
        EXPECT_EQ(map["pixels"].toString(), hex(pattern(e.channel, e.width * 16))) << e.path;
    }

    // Reopened: fresh groups receive every listed map as a GL texture.
    Hdf5Archive archive(QUrl::fromLocalFile(path), AbstractArchive::ReadOnly);
    ASSERT_TRUE(archive.mount());
    std::unique_ptr<TextureSetMaterials> reopened = makeMaterials();
    paint(kMetalUid, QString(), 1, 8, 4);
    OpenGlManager::runInContext([&] {
        // The texture is created without pixel data, so finding the saved pattern here later would
        // mean that the restore had replaced it.
        reopened->group(kMetalUid)->insert(DocKey { QString(), 1 },
            OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create({ 8, 4, 0, GL_RGBA8 })));
    });
    // Read after the insert, so the rise checked below comes from the restore alone.
    const uint64_t revision = reopened->group(kMetalUid)->revision(false);
    QStringList restored = restoreInto(archive, *reopened);
    // Sorted because the order of the callbacks is not part of what this test promises.
    restored.sort();
    EXPECT_EQ(restored, (QStringList { "77:", "77:Mask", "77:Tag?x", "88:" }))
        << "an entry kept still counts as restored";
    EXPECT_EQ(shown(*reopened, kWoodUid, QString(), 1), pattern(1, 64));
    EXPECT_EQ(shown(*reopened, kWoodUid, QStringLiteral("Mask"), 8), pattern(8, 64));
    EXPECT_NE(shown(*reopened, kMetalUid, QString(), 1), pattern(1, 128)) << "the existing entry wins";
    // The revision goes up even though the texture was kept, so code that watches it sees the
    // restore.
    EXPECT_GT(reopened->group(kMetalUid)->revision(false), revision);
    EXPECT_TRUE(shown(*reopened, kWoodUid, QString(), 2).empty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(DocumentTexturesCacheTest, ThroughASparsePoolEachMapBecomesALayerOfItsTextureSet)
{
    for (int i = 0; i < 10; ++i) {
        // More maps than tasks: uploads go in batches of eight.
        addStack(wood, "s" + std::to_string(i), { 1 });
        paint(kWoodUid, QStringLiteral("s%1").arg(i), 1, 4, 4);
    }
    paint(kWoodUid, QString(), 1, 4, 4);
    save(*folder, *materials, document);

    // Declared before the groups, whose entries own tiles in it, so those tiles are given back
    // while the pool still exists.
    SVT::PlainTexturePool pool;
    std::unique_ptr<TextureSetMaterials> reopened = makeMaterials();
    // The texture set has to exist in the pool before the restore. The key the pool returns must
    // equal the one derived from the uid, because the maps are filed under that key.
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& data) {
        EXPECT_EQ(pool.createTextureSet(data, { kWoodUid, 0, 0, 4, 4, 1 }, { 0, 0 }), svtTextureSetKey(kWoodUid));
    });
    const QStringList restored = restoreInto(*folder, *reopened, &pool);
    // Ten extra stacks and the main one make 11 maps, which is one full batch of eight and a rest
    // of three. Both must arrive.
    EXPECT_EQ(restored.size(), 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(shown(*reopened, kWoodUid, QStringLiteral("s%1").arg(i), 1), pattern(1, 64)) << i;
    const TexturesGroup::Entry* entry = reopened->group(kWoodUid)->find(DocKey { QString(), 1 });
    ASSERT_TRUE(entry);
    // An entry holding a plain texture would give null here, so this proves the map went into the
    // pool. The pixel checks above would pass either way.
    const auto* tile = std::get_if<TexturesGroup::OwnedSvtTile>(&entry->source);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->tile().textureId, svtTextureSetKey(kWoodUid));
    EXPECT_EQ(tile->tile().tileKey, hash_value(TexturesGroup::Key(DocKey { QString(), 1 })));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    reopened.reset();
}

TEST_F(DocumentTexturesCacheTest, FixturesOfAnIndependentWriterRestoreOrAreRefusedWithTheirMessage)
{
    // Fixture name, the sorted callbacks expected and the message to be logged, empty for none.
    // "v1" yields "77:" twice because two channels of the unlabelled stack come back, and
    // "truncated_list" keeps the one map it can still read without complaint.
    const struct
    {
        const char* name;
        QStringList restored;
        QString message;
    } cases[] = {
        { "v2", { "77:", "77:Mask" }, {} },
        { "v1", { "77:", "77:" }, {} },
        { "truncated_list", { "77:" }, {} },
        { "future_header", {}, {} },
        { "resolution", {}, "Can't restore texture cache: resolution mismatch" },
        { "version", {}, "Can't restore texture cache: unsupported version" },
        { "compression", {}, "Can't restore texture cache: unsupported compression mode" },
        { "zero_size", {}, "Can't restore texture cache: buffer read from file is empty" },
        { "negative_size", {}, "Can't restore texture cache: buffer read from file is empty" },
        { "oversized", {}, "Can't restore texture cache: buffer read from file is empty" },
        { "truncated_data", {}, "Can't restore texture cache: buffer read from file is empty" },
        { "buffer_size", {}, "Can't restore texture cache : corrupted buffer" },
        { "unknown_format", {}, "Can't restore texture cache : corrupted buffer" },
        { "corrupt_block", {}, "Can't restore texture cache : corrupted buffer" },
        { "short_decode", {}, "Can't restore texture cache : corrupted buffer" },
    };
    for (const auto& c : cases) {
        const QString root = dir.filePath(QStringLiteral("case-") + c.name);
        QDir().mkpath(root);
        runScript({ QStringLiteral("write"), root, QString::fromLatin1(c.name) });
        FileSystemArchive archive(QUrl::fromLocalFile(root), AbstractArchive::ReadOnly);
        ASSERT_TRUE(archive.mount()) << c.name;
        // Each case starts from new groups, so a texture restored by one case cannot satisfy the
        // next.
        std::unique_ptr<TextureSetMaterials> reopened = makeMaterials();
        QStringList restored = restoreInto(archive, *reopened);
        restored.sort();
        EXPECT_EQ(restored, c.restored) << c.name;
        // The whole list is compared, so a refused map must log exactly one message, and a
        // successful case none.
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList { c.message }) << c.name;
        if (!c.restored.isEmpty()) {
            EXPECT_EQ(shown(*reopened, kWoodUid, QString(), 1), pattern(1, 64)) << c.name;
        }
        if (QString(c.name) == "v1") {
            EXPECT_EQ(shown(*reopened, kWoodUid, QString(), 2), pattern(2, 64)) << c.name;
        }
        if (QString(c.name) == "v2") {
            EXPECT_EQ(shown(*reopened, kWoodUid, QStringLiteral("Mask"), 8), pattern(8, 64)) << c.name;
        }
    }
}

TEST_F(DocumentTexturesCacheTest, AnArchiveThatRefusesEntriesFailsTheSaveOrLogsTheMap)
{
    paint(kWoodUid, QString(), 1, 4, 4);
    FileSystemArchive readOnly(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadOnly);
    ASSERT_TRUE(readOnly.mount());
    // Written as try and catch because the text of the error matters, not just its type. A save
    // that returns normally is reported as a failure.
    try {
        save(readOnly, *materials, document);
        ADD_FAILURE() << "no error";
    } catch (const save_document_error& error) {
        EXPECT_STREQ(error.what(), "Failed to create texture cache header");
    }

    // A task can be built without a pool, so compressMap and writeMap can be called directly.
    WriteMapTask task(nullptr);
    task.pixels = pattern(1, 64);
    // Compression works here, which pins the failure on the next line to the read-only archive.
    EXPECT_TRUE(compressMap(task));
    EXPECT_FALSE(writeMap(task, mapUrl(kWoodUid, QStringLiteral("1"), QString()), readOnly));
    EXPECT_EQ(messages(), QStringList { "Fail to open texture file: texture-cache/77/1" });
    // With no pixels there is nothing to compress: compressMap returns false and logs, so the
    // caller learns of it before a write is tried.
    task.pixels.clear();
    EXPECT_FALSE(compressMap(task));
    EXPECT_EQ(messages(), QStringList { "Can't save texture cache : compressed buffer is empty" });

    // A project without cache restores nothing.
    std::unique_ptr<TextureSetMaterials> reopened = makeMaterials();
    EXPECT_TRUE(restoreInto(readOnly, *reopened).isEmpty());
    // An archive without a cache header reports version 1 rather than an error.
    EXPECT_EQ(headerVersion(readOnly), 1);
}

TEST_F(DocumentTexturesCacheTest, AMapWrittenHandsItsTaskBackOnceTheArchiveHoldsTheBytes)
{
    // The save reuses the task from the moment it is handed back: what is stored must not depend on it after.
    WriteMapTask task(nullptr);
    task.pixels = pattern(1, 64);
    task.desc = { 4, 4, 0, GL_RGBA8 };
    ASSERT_TRUE(compressMap(task));
    int calls = 0;
    // The callback runs during writeMap and wipes the pixels, the compressed bytes and the
    // description, as reuse of the task would. If the archive still read from the task afterwards,
    // the stored map would be zeros.
    EXPECT_TRUE(writeMap(task, mapUrl(kWoodUid, QStringLiteral("1"), QString()), *folder, [&] {
        ++calls;
        task.pixels.assign(task.pixels.size(), 0);
        task.compressed.assign(task.compressed.size(), 0);
        task.desc = {};
    }));
    // Handing back twice would let two users share one task, so the count must be exactly 1.
    EXPECT_EQ(calls, 1);

    ReadMapTask read(nullptr);
    // The key names the stack and not a label. woodMain has an empty label, so this finds the
    // entry written above at "texture-cache/77/1".
    ASSERT_TRUE(readMap(read, *folder, { kWoodUid, woodMain, 1 }));
    ASSERT_TRUE(decompressMap(read));
    EXPECT_EQ(read.pixels, pattern(1, 64));
    EXPECT_EQ(read.desc.internalFormat, GLenum(GL_RGBA8));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

} // namespace
} // namespace Qvx
