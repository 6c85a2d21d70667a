// The smart mask: made from a layer's mask stack, its files as independent readers see them, hostile and newer
// files, the rebuild a project's list asks for, and its application to layers as one undo step.

#include "smartmask/src/SmartMask.h"

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/TranslatedValue.h"
#include "datapreset/tests/PresetFileSupport.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/src/ResourceList.h"
#include "resources/tests/ShelfTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace Qvx {
namespace {

using namespace PresetFileTest;
using ResourcesTest::LogCapture;
using ResourcesTest::QtMessages;

// An alias rather than the address of a map: applying a smart mask has to turn it into the
// thickness map of the target texture set, which the URL checks below look for.
const char* const kThicknessAlias = "resourcealias:Thickness";

// The class names of a mask stack's actions, in order.
std::vector<std::string> classesOf(const Object& stack)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stack.arraySize("items"); ++i)
        names.push_back(stack.getObjectAt("items", static_cast<int32_t>(i)).typeName());
    return names;
}

// The URL of the bitmap of a fill whose first source is a bitmap.
std::string fillBitmapUrl(const Object& fill)
{
    return fill.getObjectAt("sources", 0).getObject("bitmap").getByteArray("urlToBitmapRes");
}

// Holds two texture sets whose thickness maps differ (body.png and arm.png), so the URL found in
// an applied fill tells which set its alias was resolved against. The layer that the tests change
// is the first one of the body set.
struct SmartMaskFixture : ResourcesTest::ShelfFixture
{
    SmartMaskFixture()
    {
        // Registration comes first because the objects of the document are created by class name.
        // It runs again for each test of the fixture, which the registration has to tolerate.
        PaintData::registerPaintDataClasses();
        registerSmartMaskClasses();
        material = createMaterial(document, 1, "body", QSize(11, 11));
        other = createMaterial(document, 2, "arm", QSize(11, 11));
        MaterialPresenter(material).setMeshMapUrl(
            QStringLiteral("resource://project/body.png"), MeshMapUsage_Thickness);
        MaterialPresenter(other).setMeshMapUrl(QStringLiteral("resource://project/arm.png"), MeshMapUsage_Thickness);
        layer = material.getObjectAt("stacks", 0).getObject("stack").getObjectAt("items", 0);
    }

    // A mask stack as the builders make it: a group first (holding a levels filter unless `emptyGroup`), then,
    // unless `groupOnly`, a fill whose bitmap names the thickness map by its alias.
    Object maskStack(bool emptyGroup, bool groupOnly = false)
    {
        Object stack = document.createObject("DataStackActions");
        Object group = createActionGroup(document, true, false);
        // The filter only serves to make the group non-empty. That decides what extending does
        // with it: a filled leading group is copied along, an empty one is left out.
        if (!emptyGroup)
            group.getObject("subStack").appendObject("items", createLevelsFilter(document, 0));
        stack.appendObject("items", group);
        if (!groupOnly) {
            Object fill = document.createObject("DataActionFill");
            Object source = document.createObject("DataSourceBitmap");
            Object bitmap = document.createObject("DataBitmap");
            bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string(kThicknessAlias)));
            source.setObject("bitmap", bitmap);
            fill.appendObject("sources", source);
            stack.appendObject("items", fill);
        }
        return stack;
    }

    // Creates the smart mask in the shelf and loads its data, which apply() and data() need.
    // EXPECT_TRUE does not stop the test, so the load is guarded and callers assert on the
    // returned owner themselves.
    Owner<SmartMask> loaded(const QString& name, const Object& stack)
    {
        Owner<SmartMask> mask = SmartMask::create(name, stack, shelf);
        EXPECT_TRUE(mask);
        if (mask)
            load(*mask.get());
        return mask;
    }

    // The version given here is the one of the binary form. It is separate from the
    // preset_dataversion member inside the root, so a test can make either of them too old or too
    // new on its own.
    QString storedFile(const QString& name, const Object& root, uint32_t version = 16)
    {
        const QString file = path(name);
        writePresetFile(file, root, version);
        return file;
    }

    DataContext document;
    Object material, other, layer;
};

// Two smart masks are made from one stack under one name, to show that neither creation alters the
// source and that the two still differ in identity.
TEST_F(SmartMaskFixture, MadeFromAMaskStackLeavingTheDocumentAlone)
{
    const Object stack = maskStack(false);
    const uint64_t before = stack.hash({}, 1);
    Owner<SmartMask> first = loaded(QStringLiteral("masks/edge"), stack);
    Owner<SmartMask> second = loaded(QStringLiteral("masks/edge"), stack);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(stack.hash({}, 1), before);
    const Object copy = first->data().getObject("actionsStack");
    // A different context proves a real copy; the class list then shows that the order of the
    // actions survived it.
    EXPECT_NE(copy.context(), stack.context());
    EXPECT_EQ(classesOf(copy), classesOf(stack));
    EXPECT_NE(first->data().getPrimitive("uuid").stringValue(), second->data().getPrimitive("uuid").stringValue());
    // This number is stored as a member of the data, while the 16 checked further down is the
    // version of the binary form. The two are checked against their own limits when a file is
    // read.
    EXPECT_EQ(first->data().getPrimitive("preset_dataversion").uint32Value(), 51u);

    // A single bit (1 << 17), so the comparison also fails if a further usage is ever allowed.
    EXPECT_EQ(int(first->allowedUsages()), 0x20000);
    EXPECT_STREQ(first->metaObject()->className(), "Qvx::SmartMask");
    // The interface is the second base class, so its address may differ from that of the object.
    // The expected pointer is therefore cast to that base before it becomes a void pointer.
    void* kind = first->qt_metacast("DataPresetImpl<SmartMaskDef>");
    EXPECT_EQ(kind, static_cast<void*>(static_cast<DataPresetImpl<SmartMaskDef>*>(first.get())));
    EXPECT_EQ(first->contentMemberName(), QStringLiteral("actionsStack"));
    EXPECT_EQ(SmartMask::fileExtensions(), QStringList { QStringLiteral("tlmsk") });
    EXPECT_EQ(first->dataVersion(), 16u);
    EXPECT_FALSE(SmartMask::create(QStringLiteral("none"), Object(), shelf));
}

TEST_F(SmartMaskFixture, FilesOlderNewerAndHostile)
{
    const QString file = path("edge.tlmsk");
    {
        // The inner block ends the life of this smart mask before the file is opened again, so the
        // checks that follow rest on the file alone.
        SmartMask mask(QStringLiteral("edge"), maskStack(false), shelf);
        load(mask);
        mask.saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    }
    const QJsonObject entry = entryOf(file, QStringLiteral("preset.bin"));
    Owner<SmartMask> reopened = SmartMask::loadFromFile(
        QStringLiteral("edge"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(reopened);
    // The marker passed to loadFromFile asks for the version to be computed: it becomes the sha1
    // that the archive lists for preset.bin, followed by the file extension.
    EXPECT_EQ(reopened->version(), entry[QStringLiteral("sha1")].toString().toLatin1() + ".tlmsk");
    const QString bin = path("preset.bin");
    {
        // The block closes the file, and so flushes it, before the Python reader opens it. That
        // reader decodes the bytes without the C++ serializer, so an error shared by writing and
        // reading here would still show.
        QFile out(bin);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(readEntry(file, QStringLiteral("preset.bin")));
    }
    const QJsonObject codec
        = QJsonDocument::fromJson(runPython(QStringLiteral("src/data/tests/codec/read_codec.py"), { bin })).object();
    EXPECT_EQ(codec[QStringLiteral("version")].toInt(), 16);
    const QJsonObject root = codec[QStringLiteral("root")].toObject();
    EXPECT_EQ(root[QStringLiteral("class")].toString(), QStringLiteral("DataSmartMask"));
    EXPECT_EQ(root[QStringLiteral("members")].toObject()[QStringLiteral("preset_dataversion")].toInt(), 51);

    DataContext context;
    Object current = context.createObject("DataSmartMask");
    current.setObject("actionsStack", maskStack(false).clone(&context));
    // Today's fill and group layouts labelled as older data are nothing those versions wrote; a filter is.
    Object old = context.createObject("DataSmartMask");
    Object filters = context.createObject("DataStackActions");
    filters.appendObject("items", createLevelsFilter(context, 0));
    old.setObject("actionsStack", filters);
    // Older in both respects: 40 is below the current 51, and the file is written as binary
    // version 0. Loading must accept it and report it as upgraded.
    old.setPrimitive("preset_dataversion", Primitive(40u));
    Owner<SmartMask> lifted = SmartMask::loadFromFile(QStringLiteral("old"),
        QUrl::fromLocalFile(storedFile(QStringLiteral("old.tlmsk"), old, 0)), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(lifted);
    EXPECT_TRUE(lifted->isUpgraded());

    // One step past the current 51, while the binary version stays at 16, so the refusal can only
    // come from the member. The future.tlmsk row is the opposite case: current data under binary
    // version 17.
    Object newer = current.clone(&context);
    newer.setPrimitive("preset_dataversion", Primitive(52u));
    const QString garbage = path("garbage.tlmsk");
    writeEntry(garbage, QStringLiteral("preset.bin"), QByteArray("not a preset at all"));
    // An empty reason means that only the refusal is checked, not its message. The rows cover a
    // too recent member, a too recent binary form, a valid root of another class, bytes that are
    // no preset, and a file that does not exist.
    const struct
    {
        QString file;
        const char* reason;
    } rows[] = {
        { storedFile(QStringLiteral("newer.tlmsk"), newer), "Smart mask data too recent for this software version" },
        { storedFile(QStringLiteral("future.tlmsk"), current, 17), "Data too recent for this software version" },
        { storedFile(QStringLiteral("layers.tlmsk"), context.createObject("DataLayersPreset")), "" },
        { garbage, "" },
        { path("missing.tlmsk"), "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        const qint64 size = QFileInfo(row.file).size();
        QtMessages messages;
        EXPECT_FALSE(SmartMask::loadFromFile(
            QStringLiteral("bad"), QUrl::fromLocalFile(row.file), shelf, DataPreset::computeVersionMarker));
        // A refused file must not be truncated or rewritten. The size is read through a new
        // QFileInfo because an existing one may answer from its cache; for the missing file both
        // sizes are 0.
        EXPECT_EQ(QFileInfo(row.file).size(), size);
        if (*row.reason) {
            EXPECT_TRUE(messages.texts.join('\n').contains(QString::fromLatin1(row.reason)))
                << messages.texts.join('\n').toStdString();
        }
    }
}

// Follows a smart mask from its shelf file to the copy in a project, into the resource list, and
// back out of that list as a new owner of the right class.
TEST_F(SmartMaskFixture, ProjectListRestoresSmartMasks)
{
    const QString file = path("edge.tlmsk");
    {
        SmartMask mask(QStringLiteral("edge"), maskStack(false), shelf);
        load(mask);
        mask.saveTo(ResourceUrl(QUrl::fromLocalFile(file), nullptr));
    }
    Owner<SmartMask> mask = SmartMask::loadFromFile(
        QStringLiteral("edge"), QUrl::fromLocalFile(file), shelf, DataPreset::computeVersionMarker);
    ASSERT_TRUE(mask);
    ProjectWithVersionData projectData(*scope.registry, QStringLiteral("edge"), mask->version(), file);
    ResourceContext* project = projectData.context;
    const QString copy = projectData.copy;
    ResourceList list(project);
    // Loaded from the project's copy, but with the version already known from the shelf file
    // instead of the marker that asks for it to be computed.
    Owner<SmartMask> registered
        = SmartMask::loadFromFile(QStringLiteral("edge"), QUrl::fromLocalFile(copy), project, mask->version());
    ASSERT_TRUE(registered);
    list.add(registered.get(), 0);
    // The test gives up its own ownership before restoring, so the result does not depend on this
    // handle.
    registered.reset();
    std::vector<Owner<AbstractResource>> restored = list.restoreResources();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_TRUE(qobject_cast<SmartMask*>(restored[0].get()));
}

// Either mode onto a layer with or without a mask, with an undo stack and without: the mask afterwards, its
// initial value, the undo entry and what undo restores.
TEST_F(SmartMaskFixture, ApplyingAsOneUndoStep)
{
    // The layer's own mask is a group and a levels filter. Extending it with a filled group and a
    // fill gives four actions; with an empty group and a fill, only the fill is added, giving
    // three; with an empty group alone nothing is added, so no undo entry appears. A layer without
    // a mask keeps even the empty group, because it takes the whole copy. The initial value stays
    // 1 only where an existing mask is extended.
    const struct
    {
        bool layerHasMask;
        SmartMask::ApplyMode mode;
        bool emptyGroup;
        bool groupOnly;
        std::vector<std::string> mask;
        int maskInitial;
        int entries;
    } rows[] = {
        { false, SmartMask::EXTEND, false, false, { "DataActionGroup", "DataActionFill" }, 0, 1 },
        { false, SmartMask::REPLACE, false, false, { "DataActionGroup", "DataActionFill" }, 0, 1 },
        { false, SmartMask::EXTEND, true, true, { "DataActionGroup" }, 0, 1 },
        { true, SmartMask::REPLACE, false, false, { "DataActionGroup", "DataActionFill" }, 0, 1 },
        { true, SmartMask::EXTEND, false, false,
            { "DataActionGroup", "DataActionFilterLevels", "DataActionGroup", "DataActionFill" }, 1, 1 },
        { true, SmartMask::EXTEND, true, false, { "DataActionGroup", "DataActionFilterLevels", "DataActionFill" }, 1,
            1 },
        { true, SmartMask::EXTEND, true, true, { "DataActionGroup", "DataActionFilterLevels" }, 1, 0 },
    };
    int made = 0;
    for (const auto& row : rows) {
        for (const bool withUndo : { true, false }) {
            SCOPED_TRACE(std::to_string(made) + (withUndo ? " with undo" : " without undo"));
            // The counter is raised here, after the trace above has used it, so a failure message
            // and the smart mask's name carry the same number.
            Owner<SmartMask> mask = loaded(
                QStringLiteral("masks/edge ") + QString::number(made++), maskStack(row.emptyGroup, row.groupOnly));
            ASSERT_TRUE(mask);
            // The rows share one layer, and a run without undo leaves its result there, so the
            // mask is cleared before each run.
            layer.setObject("maskActions", Object());
            if (row.layerHasMask) {
                Object own = document.createObject("DataStackActions");
                own.appendObject("items", createActionGroup(document, true, false));
                own.appendObject("items", createLevelsFilter(document, 0));
                layer.setObject("maskActions", own);
            }
            // Starts at 1 so that a reset to 0 can be told from a value left untouched.
            layer.setPrimitive("maskInitial", Primitive(PaintData::EnumBase(1)));
            // Taken after the layer is set up, since undo has to return to this state and not to
            // the one the fixture made.
            const uint64_t before = material.hash({}, 1);

            QUndoStack undo;
            DataModifier modifier(withUndo ? &undo : nullptr);
            mask->apply(layer, &modifier, row.mode);
            const Object result = layer.getObject("maskActions");
            EXPECT_EQ(classesOf(result), row.mask);
            EXPECT_EQ(layer.getPrimitive("maskInitial").enumValue().value, row.maskInitial);
            // When the row expects a fill it is the last action, which index -1 reads. No material
            // is passed to apply(), so the alias must resolve to the map of the layer's own
            // texture set.
            if (row.mask.back() == "DataActionFill") {
                EXPECT_EQ(fillBitmapUrl(result.getObjectAt("items", -1)), "resource://project/body.png");
            }
            // Applying has to clone the saved actions. If they were moved into the document, a
            // second application would find the smart mask changed.
            EXPECT_EQ(mask->data().getObject("actionsStack").getObjectAt("items", 0).context(), mask->data().context())
                << "the smart mask keeps its own data";
            if (!withUndo)
                continue;
            ASSERT_EQ(undo.count(), row.entries);
            // A row without an entry has nothing to undo, yet the hash below is still compared:
            // there it shows that applying changed nothing at all.
            if (row.entries) {
                EXPECT_EQ(undo.text(0), QStringLiteral("Apply smart mask '%1'").arg(mask->name()));
                undo.undo();
            }
            EXPECT_EQ(material.hash({}, 1), before) << "undo restores the texture set";
        }
    }
}

TEST_F(SmartMaskFixture, ApplyingTwiceAnExplicitMaterialAndWhatCannotBeApplied)
{
    Owner<SmartMask> mask = loaded(QStringLiteral("edge"), maskStack(false));
    ASSERT_TRUE(mask);
    layer.setObject("maskActions", Object());
    QUndoStack undo;
    DataModifier modifier(&undo);
    // The layer belongs to the body set, so finding arm.png proves that the explicit material wins
    // over the layer's own.
    mask->apply(layer, &modifier, SmartMask::REPLACE, other);
    const Object result = layer.getObject("maskActions");
    EXPECT_EQ(fillBitmapUrl(result.getObjectAt("items", 1)), "resource://project/arm.png");
    mask->apply(layer, &modifier, SmartMask::EXTEND);
    mask->apply(layer, &modifier, SmartMask::EXTEND);
    // Two actions from the replacement and two from each extension make six. The handle taken
    // after the replacement sees them all, so extending appends to the existing stack. Items 2 and
    // 3 come from the first extension, 4 and 5 from the second, and matching pairs must have
    // different uids.
    ASSERT_EQ(result.arraySize("items"), 6u);
    EXPECT_NE(result.getObjectAt("items", 2).uid(), result.getObjectAt("items", 4).uid());
    EXPECT_NE(result.getObjectAt("items", 3).uid(), result.getObjectAt("items", 5).uid());
    EXPECT_EQ(undo.count(), 3);

    // Nothing to apply: a smart mask whose data is not loaded, a null layer, and a stack that does not begin
    // with a group when extending. Each is logged, records nothing and leaves the texture set.
    const uint64_t before = material.hash({}, 1);
    // Built directly and without load(), unlike the smart masks from loaded(), so that its missing
    // data is the only obstacle.
    SmartMask unloaded(QStringLiteral("unloaded"), maskStack(false), shelf);
    Object levelsFirst = document.createObject("DataStackActions");
    levelsFirst.appendObject("items", createLevelsFilter(document, 0));
    // This one is loaded and valid in itself; only its first action, a filter where extending
    // expects a group, stops it. The layer still has its six actions, so the call does take the
    // extending path.
    Owner<SmartMask> noGroup = loaded(QStringLiteral("no group"), levelsFirst);
    ASSERT_TRUE(noGroup);
    QtMessages messages;
    unloaded.apply(layer, &modifier, SmartMask::REPLACE);
    mask->apply(Object(), &modifier, SmartMask::REPLACE);
    noGroup->apply(layer, &modifier, SmartMask::EXTEND);
    // Still the three entries from the successful applications, so the refused ones left no empty
    // step behind.
    EXPECT_EQ(undo.count(), 3);
    EXPECT_EQ(material.hash({}, 1), before);
    // One error line per refused call: the filter keeps the messages of this channel only, so
    // other output does not disturb the count.
    EXPECT_EQ(messages.texts.filter(QStringLiteral("[DBG ERROR][Smart Mask]")).size(), 3)
        << messages.texts.join('\n').toStdString();
}

} // namespace
} // namespace Qvx
