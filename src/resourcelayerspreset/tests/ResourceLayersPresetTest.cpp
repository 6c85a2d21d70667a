// The smart material: made from a document's folder, its copies and their label, its files as independent
// readers see them, hostile and newer files, and the rebuild a project's resource list asks for.

#include "resourcelayerspreset/src/ResourceLayersPreset.h"

#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/TranslatedValue.h"
#include "datapreset/tests/PresetFileSupport.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceList.h"
#include "resources/tests/ShelfTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace Qvx {
namespace {

using namespace PresetFileTest;
using ResourcesTest::LogCapture;
using ResourcesTest::QtMessages;

// The uids of a folder made by the fixture: the folder, its stack, its layer, the layer's mask and filter.
void collectUids(const Object& group, std::set<uint64_t>& uids)
{
    const Object stack = group.getObject("subStack");
    const Object layer = stack.getObjectAt("items", 0);
    const Object mask = layer.getObject("maskActions");
    // Five objects go in. The set drops duplicates, so a copy in which two objects shared a uid
    // would give a smaller set than its source.
    for (const Object& object : { group, stack, layer, mask, mask.getObjectAt("items", 0) })
        uids.insert(object.uid());
}

// Registers the data classes before a test creates objects and owns the document the source
// folders come from. A fixture is built for each test, so the registration has to bear being
// repeated.
struct LayersPresetFixture : ResourcesTest::ShelfFixture
{
    LayersPresetFixture()
    {
        PaintData::registerPaintDataClasses();
        registerLayersPresetClasses();
    }

    // A folder labelled "Rust" holding one paint layer with a levels filter in its mask.
    Object folder()
    {
        Object group = document.createObject("DataLayerGroup");
        group.setPrimitive("label", Primitive(PaintData::ByteArray("Rust")));
        Object stack = document.createObject("DataStackLayers");
        Object layer = document.createObject("DataLayerColor");
        layer.setPrimitive("label", Primitive(PaintData::ByteArray("Layer 1")));
        Object mask = document.createObject("DataStackActions");
        mask.appendObject("items", document.createObject("DataActionFilterLevels"));
        layer.setObject("maskActions", mask);
        // The finished nesting is group, subStack, items, layer, maskActions, items, filter, which
        // is the path collectUids walks; a change here needs the same change there.
        stack.appendObject("items", layer);
        group.setObject("subStack", stack);
        return group;
    }

    // A smart material file whose "preset.bin" holds `root` at layers-library version `version`.
    QString storedFile(const QString& name, const Object& root, uint32_t version = 16)
    {
        const QString file = path(name);
        // The version is passed on as given, so a test can write 3 or 17 to get a file older or
        // newer than the current 16.
        writePresetFile(file, root, version);
        return file;
    }

    // Separate from the contexts the presets hold, so a copy can be told from its source by its
    // context.
    DataContext document;
};

TEST_F(LayersPresetFixture, MadeFromAFolderLeavingTheDocumentAlone)
{
    const Object group = folder();
    // Taken before the presets are made, so that a change to the source folder shows up as a
    // different hash.
    const uint64_t before = group.hash({}, 1);
    std::set<uint64_t> documentUids;
    collectUids(group, documentUids);

    Owner<ResourceLayersPreset> first = ResourceLayersPreset::create(QStringLiteral("rust"), group, shelf);
    // Same folder and same name as the first, so the uuid comparison below shows that each preset
    // gets a uuid of its own.
    Owner<ResourceLayersPreset> second = ResourceLayersPreset::create(QStringLiteral("rust"), group, shelf);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(group.hash({}, 1), before) << "the source folder is untouched";
    // The checks below read data(), so both presets are loaded first.
    load(*first.get());
    load(*second.get());
    // The copy is the preset's own: its objects are registered in the preset's context under uids of their own.
    std::set<uint64_t> copyUids;
    const Object copy = first->data().getObject("layerGroup");
    collectUids(copy, copyUids);
    EXPECT_EQ(copyUids.size(), documentUids.size());
    EXPECT_EQ(copyUids.count(0), 0u);
    // The context is what separates copy from source. The test does not ask for the uid numbers to
    // differ between the two.
    EXPECT_NE(copy.context(), group.context());
    for (const uint64_t uid : copyUids)
        EXPECT_TRUE(first->data().context()->findObject(uid).isValid()) << uid;
    const QByteArray uuid = QByteArray::fromStdString(first->data().getPrimitive("uuid").stringValue());
    // A uuid in text form has 32 hex digits and 4 hyphens, which makes 36 characters.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_NE(uuid.toStdString(), second->data().getPrimitive("uuid").stringValue());
    EXPECT_EQ(first->data().getPrimitive("preset_dataversion").uint32Value(), 51u);
    // The stored folder keeps its own label. The preset's name is put only on copies taken out of
    // it.
    EXPECT_EQ(first->data().getObject("layerGroup").getPrimitive("label").stringValue(), "Rust");

    // What it offers itself as, and its names.
    EXPECT_EQ(int(first->allowedUsages()), 0x10000);
    // This qualified name is also the key under which the restore procedure is registered.
    EXPECT_STREQ(first->metaObject()->className(), "Qvx::ResourceLayersPreset");
    EXPECT_STREQ(first->metaObject()->superClass()->className(), "Qvx::DataPreset");
    // The interface is a second base class with its own place inside the object, so the pointer
    // found by name must equal the one static_cast computes.
    void* kind = first->qt_metacast("DataPresetImpl<ResourceLayersPresetDef>");
    EXPECT_EQ(kind, static_cast<void*>(static_cast<DataPresetImpl<ResourceLayersPresetDef>*>(first.get())));
    EXPECT_EQ(first->contentMemberName(), QStringLiteral("layerGroup"));
    EXPECT_EQ(ResourceLayersPreset::fileExtensions(), QStringList { QStringLiteral("tlsm") });
    EXPECT_EQ(first->dataVersion(), 16u);
    std::ostringstream out;
    first->encode(out, first->data());
    std::istringstream in(out.str());
    EXPECT_FALSE(static_cast<const DataPresetInterface*>(first.get())->isOutdated(in));
    // The same stream is used again with no rewind here, so isOutdated has to leave it where the
    // stored version can still be read.
    EXPECT_EQ(first->storedVersion(in), 16u);

    // A null folder is no smart material.
    EXPECT_FALSE(ResourceLayersPreset::create(QStringLiteral("none"), Object(), shelf));
}

TEST_F(LayersPresetFixture, CopiesAreLabelledWithTheNameAfterTheLastSlash)
{
    // The label is what follows the last slash, so "metals/old/Rusty iron é" must give "Rusty iron
    // é". The accented letter also tests the way through UTF-8 and back.
    Owner<ResourceLayersPreset> preset
        = ResourceLayersPreset::create(QStringLiteral("metals/old/Rusty iron é"), folder(), shelf);
    ASSERT_TRUE(preset);
    load(*preset.get());
    // Both copies go into one context, where they need different uids to be told apart.
    DataContext target;
    const Object a = preset->instantiate(&target);
    const Object b = preset->instantiate(&target);
    ASSERT_TRUE(a.isValid());
    ASSERT_TRUE(b.isValid());
    EXPECT_NE(a.uid(), b.uid());
    for (const Object& copy : { a, b })
        EXPECT_EQ(QString::fromStdString(copy.getPrimitive("label").stringValue()), QStringLiteral("Rusty iron é"));
    // Labelling touches the copies only; the folder inside the preset is still "Rust".
    EXPECT_EQ(preset->data().getObject("layerGroup").getPrimitive("label").stringValue(), "Rust");

    // A copy without a label (a hostile file holding another class there) is logged and left alone.
    QtMessages messages;
    Object stack = target.createObject("DataStackActions");
    // An equal hash afterwards shows that the failed label write left nothing behind in the
    // object.
    const uint64_t before = stack.hash({}, 1);
    struct Open : ResourceLayersPreset
    {
        using ResourceLayersPreset::prepareInstance;
    };
    static_cast<Open*>(preset.get())->prepareInstance(stack);
    EXPECT_EQ(stack.hash({}, 1), before);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.last().contains(QStringLiteral("[DBG ERROR][Layers Preset]")))
        << messages.texts.last().toStdString();
}

// Saved as ".tlsm": the entries, the codec and the version as independent readers see them; identical data
// gives one version; a root without content is valid but is not saved.
TEST_F(LayersPresetFixture, FilesAsIndependentReadersSeeThem)
{
    const QString file = path("rust.tlsm");
    uint64_t digest = 0;
    {
        // The preset is gone at the end of this block, before anything reads the file; only the
        // digest is kept for comparison.
        ResourceLayersPreset preset(QStringLiteral("rust"), folder(), shelf);
        // saveTo is called directly here, not through saveAs, which would load the resource
        // itself, so the test has to load first.
        load(preset);
        preset.saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
        digest = preset.hash(preset.data());
    }
    const QJsonArray entries
        = QJsonDocument::fromJson(runPython(QStringLiteral("src/resourcelayerspreset/tests/data/h5_list.py"), { file }))
              .array();
    EXPECT_TRUE(entries.contains(QStringLiteral("preset.bin"))) << QJsonDocument(entries).toJson().toStdString();
    const QByteArray bin = readEntry(file, QStringLiteral("preset.bin"));
    const QString binFile = path("preset.bin");
    {
        // The inner block closes the file and so flushes it before other programs read it.
        QFile out(binFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bin);
    }
    QProcess sha;
    sha.start(QStringLiteral("sha1sum"), { binFile });
    sha.waitForFinished(30000);
    // A SHA-1 digest is 20 bytes, so 40 hex digits; sha1sum prints the file name after them, which
    // is cut off here.
    const QByteArray sha1 = sha.readAllStandardOutput().left(40);

    Owner<ResourceLayersPreset> reopened = ResourceLayersPreset::loadFromFile(
        QStringLiteral("rust"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(reopened);
    // The version is the digest of the "preset.bin" entry alone, not of the archive around it,
    // followed by the file suffix.
    EXPECT_EQ(reopened->version(), sha1 + ".tlsm");
    load(*reopened.get());
    EXPECT_EQ(reopened->hash(reopened->data()), digest) << "read back, the data keeps its uids and its digest";
    EXPECT_FALSE(reopened->isUpgraded());

    const QJsonObject codec
        = QJsonDocument::fromJson(runPython(QStringLiteral("src/data/tests/codec/read_codec.py"), { binFile }))
              .object();
    EXPECT_EQ(codec[QStringLiteral("version")].toInt(), 16);
    const QJsonObject root = codec[QStringLiteral("root")].toObject();
    EXPECT_EQ(root[QStringLiteral("class")].toString(), QStringLiteral("DataLayersPreset"));
    EXPECT_EQ(root[QStringLiteral("members")].toObject()[QStringLiteral("preset_dataversion")].toInt(), 51);

    // The same bytes in another file: the same version.
    const QString twin = path("twin.tlsm");
    // The twin has another file name and another resource name, so equal versions show that
    // neither enters the digest.
    writeEntry(twin, QStringLiteral("preset.bin"), bin);
    Owner<ResourceLayersPreset> other = ResourceLayersPreset::loadFromFile(
        QStringLiteral("twin"), QUrl::fromLocalFile(twin), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->version(), reopened->version());

    // A root without a folder: valid, but never saved.
    DataContext context;
    // isValidData accepts any content, so a root with no "layerGroup" passes validation and loads;
    // the refusal comes only at saveTo.
    Object empty = context.createObject("DataLayersPreset");
    const QString hollow = storedFile(QStringLiteral("hollow.tlsm"), empty);
    Owner<ResourceLayersPreset> hollowPreset = ResourceLayersPreset::loadFromFile(
        QStringLiteral("hollow"), QUrl::fromLocalFile(hollow), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(hollowPreset);
    load(*hollowPreset.get());
    try {
        hollowPreset->saveTo(ResourceUrl(QUrl::fromLocalFile(path("hollow2.tlsm")), nullptr));
        // Reached only when saveTo does not throw; without this line a silent save would pass the
        // test.
        ADD_FAILURE() << "saved";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("can't save invalid preset data")))
            << error.what();
    }
}

// Hostile, foreign and newer files are refused with a clear error and left as they were; older ones lift.
TEST_F(LayersPresetFixture, OlderNewerAndHostileFiles)
{
    DataContext context;
    Object current = context.createObject("DataLayersPreset");
    // The folder is cloned into the context of the root that will hold it, as the fixture's folder
    // belongs to the document.
    current.setObject("layerGroup", folder().clone(&context));
    Object newer = current.clone(&context);
    // One above 51, the preset data version that the first test finds in a new preset.
    newer.setPrimitive("preset_dataversion", Primitive(52u));
    Object old = current.clone(&context);
    old.setPrimitive("preset_dataversion", Primitive(40u));

    // Two numbers are old at once: 3 for the serializer, where 16 is current, and 40 for the
    // preset data, where 51 is current. Loading has to lift both.
    const QString oldFile = storedFile(QStringLiteral("old.tlsm"), old, 3);
    Owner<ResourceLayersPreset> lifted = ResourceLayersPreset::loadFromFile(
        QStringLiteral("old"), QUrl::fromLocalFile(oldFile), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(lifted);
    EXPECT_TRUE(lifted->isUpgraded());
    load(*lifted.get());
    EXPECT_EQ(lifted->data().getPrimitive("preset_dataversion").uint32Value(), 51u);

    const QString garbage = path("garbage.tlsm");
    writeEntry(garbage, QStringLiteral("preset.bin"), QByteArray("not a preset at all"));
    const QString plain = path("plain.tlsm");
    {
        QFile out(plain);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("plain text");
    }
    const struct
    {
        QString file;
        const char* reason; // in Qt's messages; empty when the reader says nothing more
    } rows[] = {
        { storedFile(QStringLiteral("newer.tlsm"), newer), "Smart material data too recent for this software version" },
        { storedFile(QStringLiteral("future.tlsm"), current, 17), "Data too recent for this software version" },
        { storedFile(QStringLiteral("bitmap.tlsm"), context.createObject("DataBitmap")), "" },
        { garbage, "" },
        { plain, "" },
        { path("missing.tlsm"), "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        // QFileInfo gives 0 for a file that does not exist, so the "missing" row also fails if
        // loading leaves a non-empty file there.
        const qint64 size = QFileInfo(row.file).size();
        // Both captures are made anew for each row, so a message about one file cannot satisfy the
        // check for the next.
        LogCapture log(QStringLiteral("Data Preset"));
        QtMessages messages;
        EXPECT_FALSE(ResourceLayersPreset::loadFromFile(
            QStringLiteral("bad"), QUrl::fromLocalFile(row.file), shelf, DataPreset::computeVersionMarker));
        EXPECT_EQ(QFileInfo(row.file).size(), size);
        // Rows that name a reason also check the messages and the log, with exactly one error
        // expected. The other rows check only the refusal and the unchanged size.
        if (*row.reason) {
            EXPECT_TRUE(messages.texts.join('\n').contains(QString::fromLatin1(row.reason)))
                << messages.texts.join('\n').toStdString();
            const QStringList errors = log.messages(LogSeverity::Error);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Invalid preset "))) << errors[0].toStdString();
        }
    }
}

// A project's resource list rebuilds the smart materials it names from the version data it carries.
TEST_F(LayersPresetFixture, ProjectListRestoresSmartMaterials)
{
    const QString file = path("rust.tlsm");
    {
        ResourceLayersPreset preset(QStringLiteral("rust"), folder(), shelf);
        load(preset);
        preset.saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    }
    Owner<ResourceLayersPreset> preset = ResourceLayersPreset::loadFromFile(
        QStringLiteral("rust"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(preset);

    ProjectWithVersionData projectData(*scope.registry, QStringLiteral("rust"), preset->version(), file);
    ResourceContext* project = projectData.context;
    const QString copy = projectData.copy;
    ResourceList list(project);
    // The version is already known here, so it is passed in place of the marker that asks for it
    // to be computed.
    Owner<ResourceLayersPreset> registered = ResourceLayersPreset::loadFromFile(
        QStringLiteral("rust"), QUrl::fromLocalFile(copy), project, preset->version());
    ASSERT_TRUE(registered);
    list.add(registered.get(), 0);
    // Gives up this owner before the restore, so the result does not rest on a reference the test
    // still holds to the registered preset.
    registered.reset();
    std::vector<Owner<AbstractResource>> restored = list.restoreResources();
    ASSERT_EQ(restored.size(), 1u);
    // The list returns owners of the base class; the cast gives null if the restore procedure
    // built some other kind of resource.
    auto* back = qobject_cast<ResourceLayersPreset*>(restored[0].get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version(), preset->version());
}

} // namespace
} // namespace Qvx
