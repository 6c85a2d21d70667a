// The tool preset resource: made from tools and files, its type and usages, its meta casts, the update test,
// its files as independent readers see them, older files migrated, and the lookups that find presets again.

#include "ToolPresetTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "data/src/TranslatedValue.h"
#include "datapreset/tests/PresetFileSupport.h"
#include "datautils/src/DataModifier.h"
#include "paintdata/src/DataToolPreset.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceOrphanage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/TweakResourceLookup.h"
#include "resources/tests/ImageTestSupport.h"
#include "resources/tests/ResourceTestSupport.h"
#include "utils/src/TempDirManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <sstream>

namespace Qvx {
namespace {

using namespace ToolPresetTest;
using namespace PresetFileTest;
using ResourcesTest::LogCapture;
using ResourcesTest::RegistryScope;

// Adds a document context for the tools to the shelf fixture, so that capturing a preset crosses
// from one context to another as it does from an open document.
struct ResourcePresetFixture : ResourcesTest::ShelfFixture
{
    ResourcePresetFixture() { registerClasses(); }

    // A paint tool whose brush alpha is the shelf's stone.
    Object bitmapAlphaTool(const std::string& emitter = "DataEmitterStroke")
    {
        Object tool = makeTool(document, "DataActionPaint", emitter);
        // Removes the source that the helper may have put there, leaving the bitmap as the brush's
        // single transparency source.
        tool.clearArray("sourceTransparent");
        Object source = document.createObject("DataSourceBitmap");
        Object bitmap = document.createObject("DataBitmap");
        // The versioned URL names the shelf's image, which gives a saved preset a resource it
        // depends on; the file test looks for it in the resource table.
        bitmap.setPrimitive(
            "urlToBitmapRes", Primitive(PaintData::ByteArray("resource://shelf/stone.png?version=ab12.image")));
        source.setObject("bitmap", bitmap);
        tool.appendObject("sourceTransparent", source);
        return tool;
    }

    DataContext document;
};

// Covers the resource before and after validation for accepted and refused tools, and then the
// casts and constants of the class.
TEST_F(ResourcePresetFixture, MadeFromToolsTypesUsagesAndCasts)
{
    // A brush without an emitter counts as a plain brush; only the physics emitter makes it a
    // particle preset. The last two rows are an unnamed type and a tool without a brush.
    const struct
    {
        const char* toolClass;
        const char* emitter;
        uint32_t type;
        bool valid;
        int usages;
    } rows[] = {
        { "DataActionPaint", "DataEmitterStroke", MaterialPreset, true, AbstractResource::PRESET_MATERIAL },
        { "DataActionPaint", "DataEmitterStroke", BrushPreset, true, AbstractResource::PRESET_BRUSH },
        { "DataActionPaint", "", BrushPreset, true, AbstractResource::PRESET_BRUSH },
        { "DataActionPaint", "DataEmitterPhysics", BrushPreset, true, AbstractResource::PRESET_PARTICLE },
        { "DataActionEraser", "DataEmitterStroke", ToolPreset, true, AbstractResource::PRESET_TOOL },
        { "DataActionPaint", "DataEmitterStroke", 3, false, 0 },
        { "DataActionFill", "", BrushPreset, false, 0 },
    };
    for (const auto& row : rows) {
        ResourcePreset preset(QStringLiteral("p"), makeTool(document, row.toolClass, row.emitter),
            DataToolPresetType(row.type), shelf, false);
        // The type given to the constructor is kept even where the capture refused the tool.
        EXPECT_EQ(preset.presetType(), DataToolPresetType(row.type));
        // Has to be asked before isValid() below, since validation is what fills in the usages.
        EXPECT_EQ(int(preset.allowedUsages()), 0) << "no usages before validation";
        EXPECT_EQ(preset.isValid(), row.valid) << row.toolClass << " " << row.type;
        EXPECT_EQ(int(preset.allowedUsages()), row.usages) << row.toolClass << " " << row.emitter << " " << row.type;
        if (row.valid) {
            // The keywords entry exists on a valid preset even if the list in it is empty.
            EXPECT_TRUE(preset.metaData(MetaDataKeys::resourceKeywords()).isValid());
        }
    }

    ResourcePreset preset(QStringLiteral("p"), bitmapAlphaTool(), BrushPreset, shelf);
    EXPECT_STREQ(preset.metaObject()->className(), "Qvx::ResourcePreset");
    EXPECT_STREQ(preset.metaObject()->superClass()->className(), "Qvx::DataPreset");
    EXPECT_EQ(preset.qt_metacast("Qvx::ResourcePreset"), static_cast<void*>(&preset));
    // The kind is a second base class and not a QObject, so it is found by its interface name. The
    // pointer differs from the preset's own because that base lies at another offset in the
    // object.
    void* kind = preset.qt_metacast("DataPresetImpl<ResourcePresetDef>");
    EXPECT_EQ(kind, static_cast<void*>(static_cast<DataPresetImpl<ResourcePresetDef>*>(&preset)));
    EXPECT_NE(kind, static_cast<void*>(&preset));
    EXPECT_EQ(
        preset.qt_metacast("DataPresetInterface"), static_cast<void*>(static_cast<DataPresetInterface*>(&preset)));
    // A null class name has to give a null pointer and not be compared as text.
    EXPECT_EQ(preset.qt_metacast(nullptr), nullptr);
    EXPECT_EQ(preset.contentMemberName(), QStringLiteral("preset"));
    EXPECT_EQ(preset.dataVersion(), 22u);
    EXPECT_EQ(ResourcePreset::fileExtension(), QStringLiteral("tlpr"));
    EXPECT_EQ(ResourcePreset::fileExtensions(), QStringList { QStringLiteral("tlpr") });
}

// Pairs four kinds of preset with tools they should and should not take as an update.
TEST_F(ResourcePresetFixture, UpdateFromToolByTypeAndEmitter)
{
    ResourcePreset particle(
        QStringLiteral("p"), makeTool(document, "DataActionPaint", "DataEmitterPhysics"), BrushPreset, shelf);
    ResourcePreset material(QStringLiteral("m"), makeTool(document, "DataActionPaint"), MaterialPreset, shelf);
    ResourcePreset whole(QStringLiteral("w"), makeTool(document, "DataActionPaint"), ToolPreset, shelf);
    ResourcePreset brush(QStringLiteral("b"), makeTool(document, "DataActionPaint"), BrushPreset, shelf);
    // Each preset is loaded first, as the brush test compares the tool with the emitter kind of
    // the stored brush.
    for (ResourcePreset* preset : { &particle, &material, &whole, &brush })
        load(*preset);
    // Notes whether the document has a root, as 1 or 0, so the last check can tell if the
    // questions below changed that.
    const uint64_t documentObjects = document.root().isValid() ? 1 : 0;
    EXPECT_FALSE(particle.canUpdateFrom(makeTool(document, "DataActionPaint", "DataEmitterStroke")));
    EXPECT_TRUE(particle.canUpdateFrom(makeTool(document, "DataActionPaint", "DataEmitterPhysics")));
    // The tool class need not match: an eraser may update a brush made from a paint tool as long
    // as neither uses particles.
    EXPECT_TRUE(brush.canUpdateFrom(makeTool(document, "DataActionEraser", "DataEmitterStroke")));
    EXPECT_FALSE(brush.canUpdateFrom(makeTool(document, "DataActionEraser", "DataEmitterPhysics")));
    EXPECT_FALSE(brush.canUpdateFrom(makeTool(document, "DataActionFill")));
    // A fill has no brush but does have a material, so it suits the material preset and none of
    // the others.
    EXPECT_TRUE(material.canUpdateFrom(makeTool(document, "DataActionFill")));
    EXPECT_FALSE(material.canUpdateFrom(makeTool(document, "DataActionEraser")));
    EXPECT_TRUE(whole.canUpdateFrom(makeTool(document, "DataActionSmudge")));
    EXPECT_FALSE(whole.canUpdateFrom(makeTool(document, "DataActionFill")));
    EXPECT_EQ(document.root().isValid() ? 1u : 0u, documentObjects) << "no copy is left in the tool's context";
}

// Saved as ".tlpr" and reopened: the entry, the codec and the table as independent readers see them, and a
// save that changes nothing leaves the file alone.
TEST_F(ResourcePresetFixture, FileByteForByte)
{
    const QString file = path("stone-brush.tlpr");
    uint64_t digest = 0;
    uint64_t contentHash = 0;
    {
        // The first preset lives in this block only, so what is compared later has to come from
        // the file.
        ResourcePreset preset(QStringLiteral("stone-brush"), bitmapAlphaTool(), ToolPreset, shelf);
        load(preset);
        preset.saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
        // Two digests are kept: the kind's own structural one and the general one of the data.
        digest = preset.hash(preset.data());
        contentHash = preset.data().hash({}, 1);
    }
    const QJsonObject entry = entryOf(file, QStringLiteral("preset.bin"));
    // The marker asks for a version computed from the file's content instead of one the caller
    // knows already.
    Owner<ResourcePreset> reopened = ResourcePreset::create(
        QStringLiteral("stone-brush"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(reopened);
    // The version is the entry's SHA-1 in hex followed by ".tlpr", which makes it 45 characters
    // long.
    EXPECT_EQ(reopened->version(), entry[QStringLiteral("sha1")].toString().toLatin1() + ".tlpr");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.tlpr$"))
                    .match(QString::fromLatin1(reopened->version()))
                    .hasMatch());
    EXPECT_EQ(reopened->presetType(), ToolPreset);
    EXPECT_EQ(int(reopened->allowedUsages()), int(AbstractResource::PRESET_TOOL));
    load(*reopened.get());
    EXPECT_EQ(reopened->hash(reopened->data()), digest);
    EXPECT_EQ(reopened->data().hash({}, 1), contentHash);

    const QString bin = path("preset.bin");
    {
        QFile out(bin);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(readEntry(file, QStringLiteral("preset.bin")));
    }
    const QJsonObject codec
        = QJsonDocument::fromJson(runPython(QStringLiteral("src/data/tests/codec/read_codec.py"), { bin })).object();
    EXPECT_EQ(codec[QStringLiteral("version")].toInt(), 22); // read_codec.py checked magic 0x1B7C2FDD and format 0
    const QJsonObject root = codec[QStringLiteral("root")].toObject();
    EXPECT_EQ(root[QStringLiteral("class")].toString(), QStringLiteral("DataToolPreset"));
    const QJsonObject members = root[QStringLiteral("members")].toObject();
    EXPECT_EQ(members[QStringLiteral("type")].toInt(), 4);
    // The stored tool carries its own paint data version, 51, beside the library version 22 of the
    // whole entry; the two advance separately.
    EXPECT_EQ(members[QStringLiteral("preset_dataversion")].toInt(), 51);
    // The capture empties the strokes, so the file has to hold an empty list.
    EXPECT_EQ(members[QStringLiteral("preset")]
                  .toObject()[QStringLiteral("members")]
                  .toObject()[QStringLiteral("strokes")]
                  .toArray()
                  .size(),
        0);

    // The table is unpacked the same way for the second script, again closed before it is read.
    const QString toc = path("resources.toc");
    {
        QFile out(toc);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(readEntry(file, QStringLiteral("resources.toc")));
    }
    const QJsonArray kinds
        = QJsonDocument::fromJson(runPython(QStringLiteral("src/resources/tests/data/read_toc.py"), { toc })).array();
    // One resource is listed, the image the brush's transparency source names.
    ASSERT_EQ(kinds.size(), 1);
    EXPECT_EQ(kinds[0].toArray()[0].toString(), QStringLiteral("Qvx::ResourceImage"));

    // Unchanged: nothing is written.
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    // An empty URL saves the preset back to its own file.
    reopened->saveTo(ResourceUrl());
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The whole archive is compared, not just the preset entry, so a rewrite with equal content
    // but other bytes would fail.
    EXPECT_EQ(after.readAll(), bytes);
}

// Preset files our encoder wrote at older tools-library and paint versions: valid, upgraded, restorable, and
// an unchanged save keeps the stored entry and writes the lifted data beside it.
TEST_F(ResourcePresetFixture, OlderFilesMigrate)
{
    // The fill is here for the material path; the other five are captured as brushes.
    const char* tools[] = { "DataActionEraser", "DataActionPaint", "DataActionPaintProj", "DataActionSmudge",
        "DataActionClone", "DataActionFill" };
    // Numbers the files, so no combination reuses the archive of another. Five brush tools at 3 x
    // 3 versions and the fill at 3 make 48 files, old0 to old47.
    int made = 0;
    // Both lists stay below the current versions, 22 for the library and 51 for the paint data, so
    // each file needs an upgrade.
    for (const uint32_t library : { 0u, 8u, 21u }) {
        for (const uint32_t paint : { 0u, 16u, 40u }) {
            for (const char* toolClass : tools) {
                // Today's fill layout labelled as older paint data is no fill those versions wrote: their steps
                // rebuild the fill's transformations. Older fills come through the paint-data tests' trees.
                if (std::string(toolClass) == "DataActionFill" && paint != 0)
                    continue;
                SCOPED_TRACE(
                    std::string(toolClass) + " library " + std::to_string(library) + " paint " + std::to_string(paint));
                const bool fill = std::string(toolClass) == "DataActionFill";
                DataContext context;
                Object data = context.createObject("DataToolPreset");
                // The tool is put into the data directly, without a capture, since a capture would
                // not let the test choose the older version numbers.
                data.setObject("preset", context.createObject(toolClass));
                data.setPrimitive("preset_dataversion", Primitive(paint));
                // A fill is no brush tool, so as a brush preset it would fail validation before
                // the migration could be judged.
                data.setPrimitive("type", Primitive(uint32_t(fill ? MaterialPreset : BrushPreset)));
                data.setPrimitive("uuid", Primitive(PaintData::ByteArray("{0000}")));
                std::ostringstream out;
                // The last argument labels the stream with the older library version, which is
                // what makes the reader run its upgrade.
                IDataSerializer::binaryEncode(out, TranslatedValue(data), library);
                const QString file = path(QStringLiteral("old%1.tlpr").arg(made++));
                writeEntry(file, QStringLiteral("preset.bin"), QByteArray::fromStdString(out.str()));
                // Kept to show after the save that the original entry was not replaced.
                const QByteArray stored = readEntry(file, QStringLiteral("preset.bin"));

                Owner<ResourcePreset> preset = ResourcePreset::create(
                    QStringLiteral("old"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker);
                ASSERT_TRUE(preset);
                EXPECT_TRUE(preset->isUpgraded());
                load(*preset.get());
                QUndoStack stack;
                DataModifier modifier(&stack);
                DataContext target;
                // The upgraded data has to go onto a tool built at today's version, of a class
                // that can take the stored type.
                EXPECT_TRUE(applyToolPreset(
                    preset->data(), makeTool(target, fill ? "DataActionFill" : "DataActionPaint"), &modifier));
                preset->saveTo(ResourceUrl());
                // The preset as it was written stays byte for byte, while "preset_2.bin" receives
                // the upgraded form.
                EXPECT_EQ(readEntry(file, QStringLiteral("preset.bin")), stored);
                EXPECT_FALSE(readEntry(file, QStringLiteral("preset_2.bin")).isEmpty());
            }
        }
    }

    // A tool saved by a newer paint version.
    DataContext context;
    Object data = context.createObject("DataToolPreset");
    data.setObject("preset", context.createObject("DataActionPaint"));
    // One above the current 51, while the library version below is the current 22, so the refusal
    // can only come from the tool's own version.
    data.setPrimitive("preset_dataversion", Primitive(52u));
    std::ostringstream out;
    IDataSerializer::binaryEncode(out, TranslatedValue(data), 22);
    const QString file = path(QStringLiteral("newer.tlpr"));
    writeEntry(file, QStringLiteral("preset.bin"), QByteArray::fromStdString(out.str()));
    // Two captures run side by side: the Qt messages carry the reason and the "Data Preset"
    // channel carries the error about the file.
    LogCapture log(QStringLiteral("Data Preset"));
    QtMessages messages;
    EXPECT_FALSE(ResourcePreset::create(
        QStringLiteral("newer"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker));
    EXPECT_TRUE(messages.texts.join('\n').contains(QStringLiteral("Preset data too recent for this software version")))
        << messages.texts.join('\n').toStdString();
    const QStringList errors = log.messages(LogSeverity::Error);
    // A refused file is reported once, not once for each step that failed.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Invalid preset "))) << errors[0].toStdString();
}

// Hostile files: damaged data, another kind's file, no file at all. Each is refused and nothing is written.
TEST_F(ResourcePresetFixture, DamagedFilesAreRefused)
{
    // The four files fail at different depths: an archive entry that cannot be decoded, a
    // decodable entry of the wrong class, a file that is no archive, and a path with no file.
    const QString garbage = path("garbage.tlpr");
    writeEntry(garbage, QStringLiteral("preset.bin"), QByteArray("not a preset at all"));
    const QString bitmapRoot = path("bitmap.tlpr");
    {
        DataContext context;
        std::ostringstream out;
        // Well formed and at the current version, so only the class of its root can make it fail.
        IDataSerializer::binaryEncode(out, TranslatedValue(context.createObject("DataBitmap")), 22);
        writeEntry(bitmapRoot, QStringLiteral("preset.bin"), QByteArray::fromStdString(out.str()));
    }
    const QString plain = path("plain.tlpr");
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    }
    for (const QString& file : { garbage, bitmapRoot, plain, path("missing.tlpr") }) {
        // A path without a file gives size 0, so a non-empty file created by the attempt would
        // show up in the second check.
        const qint64 size = QFileInfo(file).size();
        EXPECT_FALSE(ResourcePreset::create(
            QStringLiteral("bad"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker))
            << file.toStdString();
        EXPECT_EQ(QFileInfo(file).size(), size) << file.toStdString();
    }
}

// The lookups: a registered preset by its URL, an image never; a project's list rebuilds its tool presets.
TEST_F(ResourcePresetFixture, LookupAndProjectRestore)
{
    // Writes the preset in a block of its own, so the instance that made the file is gone before
    // the file is opened as a resource.
    const QString file = path("brush.tlpr");
    {
        ResourcePreset preset(QStringLiteral("brush"), makeTool(document, "DataActionPaint"), BrushPreset, shelf);
        load(preset);
        preset.saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    }
    Owner<ResourcePreset> preset = ResourcePreset::create(
        QStringLiteral("brush"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(preset);
    const ResourceUrl url = preset->resourceUrl();
    // Mode 0 looks among the registered presets and hands back the very same object.
    EXPECT_EQ(findPresetByUrl(url, 0), preset.get());
    // The image is registered too, but it is not a tool preset, so the lookup answers null instead
    // of a wrongly typed pointer.
    EXPECT_EQ(findPresetByUrl(stone->resourceUrl(), 0), nullptr);

    // A project folder holding the preset's version data.
    ProjectWithVersionData projectData(*scope.registry, QStringLiteral("brush"), preset->version(), file);
    ResourceContext* project = projectData.context;
    const QString copy = projectData.copy;
    ResourceList list(project);
    // Opened under the version the project recorded, not the marker, so the list entry and the
    // version data carry the same name.
    Owner<ResourcePreset> registered
        = ResourcePreset::create(QStringLiteral("brush"), QUrl::fromLocalFile(copy), project, preset->version());
    ASSERT_TRUE(registered);
    list.add(registered.get(), 0);
    ASSERT_FALSE(list.isEmpty());
    // The live preset has to go before the restore; with it still registered the test could not
    // show that the list rebuilds one.
    registered.reset();
    std::vector<Owner<AbstractResource>> restored = list.restoreResources();
    ASSERT_EQ(restored.size(), 1u);
    // The list returns plain resources, so the cast checks that the restore registered for tool
    // presets produced this one.
    auto* back = qobject_cast<ResourcePreset*>(restored[0].get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version(), preset->version());
    EXPECT_EQ(back->presetType(), BrushPreset);
}

// A preset a project names but nobody has: a mode-1 lookup rebuilds it in the orphanage from the version data
// the project carries, keeps a copy there, marks it outdated, and a second lookup finds it without loading.
TEST_F(ResourcePresetFixture, MissingPresetIsRestoredIntoTheOrphanage)
{
    // Set up before the orphanage and taken down after it: the inner block ends the orphanage's
    // life before the last line destroys this manager.
    TempDirManager_::createInstance(false);
    QByteArray version;
    QByteArray stored;
    const QString source = path("brush.tlpr");
    {
        ResourcePreset preset(QStringLiteral("brush"), makeTool(document, "DataActionPaint"), BrushPreset, shelf);
        load(preset);
        preset.saveTo(ResourceUrl(QUrl::fromLocalFile(source), nullptr));
        stored = readEntry(source, QStringLiteral("preset.bin"));
        // Derives the version from the stored bytes and the extension, so that it names the same
        // content the project will carry.
        version = ResourcePreset::versionString(stored, QStringLiteral("tlpr"));
    }
    // A closed project holding the preset's version data, as a save on another machine left it.
    const QString projectPath = path("project.tlp");
    // The version itself is the folder name, as in "resources/<version>/preset.bin", so the
    // version in a URL is enough to find the data.
    writeEntry(projectPath, QStringLiteral("resources/") + QString::fromLatin1(version) + QStringLiteral("/preset.bin"),
        stored);
    {
        std::unique_ptr<ResourceOrphanage> orphanage = ResourceOrphanage::create();
        // Mounted read-only and kept open through the lookups, which take the version data from
        // this archive.
        Hdf5Archive project(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadOnly);
        ASSERT_TRUE(project.mount());
        // The shelf in the URL is unknown here; the version after "?version=" is the one part that
        // leads to the data.
        const ResourceUrl missing(
            QStringLiteral("resource://elsewhere.shelf/brushes/soft?version=") + QString::fromLatin1(version), nullptr);
        // Mode 0 must not rebuild anything, so the orphanage is still empty after it.
        EXPECT_EQ(findPresetByUrl(missing, 0), nullptr);
        EXPECT_EQ(orphanage->orphanCount(), 0);

        ResourcePreset* restored = findPresetByUrl(missing, 1);
        ASSERT_NE(restored, nullptr);
        // The name is the URL's path below the shelf, with the query left off.
        EXPECT_EQ(restored->name(), QStringLiteral("brushes/soft"));
        EXPECT_EQ(restored->version(), version);
        EXPECT_EQ(restored->context(), orphanage->context());
        EXPECT_EQ(restored->presetType(), BrushPreset);
        // The qualified call runs the base class's own version, whatever a derived class may
        // override.
        EXPECT_TRUE(restored->AbstractResource::isOutdated());
        EXPECT_EQ(orphanage->orphanCount(), 1);
        const QString copy
            = QDir(orphanage->folderPath()).filePath(QStringLiteral("resources/") + QString::fromLatin1(version));
        // The copy is filed under its version, and its entry has to equal the project's bytes,
        // which means it was not encoded anew.
        EXPECT_EQ(readEntry(copy, QStringLiteral("preset.bin")), stored);

        // The same pointer and a count still at 1 show that the second call reused the orphan.
        EXPECT_EQ(findPresetByUrl(missing, 1), restored);
        EXPECT_EQ(orphanage->orphanCount(), 1);
        // The count stays 1 after two lookups, so finding the preset again does not add a use.
        EXPECT_EQ(restored->metaData(MetaDataKeys::resourceUsage()).toULongLong(), 1u) << "usages 1";

        // Shader tweaks reach the same lookup through the resources module once the preset kinds are registered.
        registerToolPresetClasses();
        EXPECT_EQ(presetFileExtensions(), QStringList { QStringLiteral("tlpr") });
        // These two go through the registered hooks, once with the URL object and once with its
        // text, and have to end at the same orphan.
        EXPECT_EQ(findVersionedTweakResource(missing), restored);
        EXPECT_EQ(findTweakResource(missing.absolute().toString()), restored);
        EXPECT_EQ(orphanage->orphanCount(), 1);
        // The hooks are shared by the whole process, so they are emptied to keep later tests from
        // seeing them.
        setPresetUrlLookup({}, {});
    }
    TempDirManager_::destroyInstance();
}

} // namespace
} // namespace Qvx
