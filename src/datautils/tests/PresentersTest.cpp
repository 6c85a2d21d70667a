// The texture-set, stack, channel, document and layer presenters over documents built in code: what they
// answer, what they log when the handle is wrong, and how they follow undoable edits.

#include "TextureSetDocument.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ObjectWatcher.h"

#include <QPoint>
#include <QSignalSpy>
#include <QUndoStack>
#include <functional>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// Keeps the order of the list it is given, so one comparison checks both which texture sets are
// listed and how they are sorted. An invalid handle shows up as an empty string and is not
// skipped.
QStringList names(const QList<Object>& materials)
{
    QStringList out;
    for (const Object& m : materials)
        out << MaterialPresenter(m).sceneMaterialName();
    return out;
}

} // namespace

TEST(MaterialPresenter, GettersAndTheirDefaults)
{
    TextureSetDocument doc;
    doc.material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(11, 10)));
    doc.material.setPrimitive("shaderId", Primitive(uint64_t(7)));
    doc.material.setPrimitive("paddingMode", Primitive(PaintData::EnumBase(0)));
    // The bytes c3 a9 are the UTF-8 form of one accented letter. The getter has to decode them as
    // UTF-8; read as Latin-1 they would give two characters and the comparison would fail.
    doc.material.setPrimitive("description", Primitive(std::string("d\xc3\xa9")));
    const MaterialPresenter material(doc.material);
    EXPECT_TRUE(material.isValid());
    EXPECT_EQ(material.sceneMaterialName(), "Body");
    EXPECT_EQ(material.sceneMaterialUid(), 101u);
    EXPECT_EQ(material.description(), QString::fromUtf8("d\xc3\xa9"));
    EXPECT_EQ(material.resolutionLog2(), (std::pair<int32_t, int32_t>(11, 10)));
    EXPECT_EQ(material.shaderId(), 7u);
    EXPECT_EQ(material.paddingMode(), 0);

    // Not a texture set: the checking getters answer at once, the others log one line each.
    LogCapture log;
    for (const Object& wrong : { Object(), doc.stack }) {
        const MaterialPresenter none(wrong);
        EXPECT_FALSE(none.isValid());
        EXPECT_EQ(none.sceneMaterialName(), QString());
        EXPECT_EQ(none.sceneMaterialUid(), 0u);
        EXPECT_EQ(none.description(), QString());
        // The capture lives across both passes, so this can hold on the second one only because
        // reading lines() also empties it: the first pass has logged five lines by then.
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_EQ(none.resolutionLog2(), (std::pair<int32_t, int32_t>(0, 0)));
        EXPECT_EQ(none.shaderId(), 0u);
        EXPECT_EQ(none.paddingMode(), 1);
        EXPECT_EQ(none.additionalNormalMapBlending(), 1);
        EXPECT_EQ(none.additionalAmbientOcclusionMapBlending(), 1);
        const QStringList lines = log.lines();
        ASSERT_EQ(lines.size(), 5);
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith("\"[DBG ERROR][Material Presenter]\" MaterialPresenter.cpp "))
                << line.toStdString();
        // Only the non-null handle gets as far as a member lookup, so only its message can name
        // the member and the class. The first line belongs to resolutionLog2, the first logging
        // getter called.
        if (wrong.isValid()) {
            EXPECT_TRUE(lines[0].endsWith("The member 'resolutionLog2' in 'DataMaterialStack' doesn't exist"));
        }
    }
    EXPECT_THROW(MaterialPresenter(Object()).isUsed(), DataException);
}

TEST(MaterialPresenter, StacksAndUsedMarks)
{
    TextureSetDocument doc;
    MaterialPresenter material(doc.material);
    EXPECT_EQ(material.stacks(), (QList<Object> { doc.stack, doc.second }));
    EXPECT_EQ(material.stackCount(), 2);
    EXPECT_EQ(material.stackAt(1), doc.second);
    // With two stacks, -1 gives the same stack as index 1, the last one, while an index past the
    // end gives an invalid handle instead of raising.
    EXPECT_EQ(material.stackAt(-1), doc.second);
    EXPECT_FALSE(material.stackAt(2).isValid());
    // The main stack is the one with the empty label, so looking up an empty string and asking for
    // the default stack agree. Labels are compared with case: "mask" does not find "Mask".
    EXPECT_EQ(material.stack(""), doc.stack);
    EXPECT_EQ(material.defaultStack(), doc.stack);
    EXPECT_EQ(material.stack("Mask"), doc.second);
    EXPECT_FALSE(material.stack("mask").isValid());

    ObjectWatcher watcher(doc.material, true);
    QSignalSpy spy(&watcher, &ObjectWatcher::dataChanged);
    MaterialStackPresenter(doc.stack).setUsed(false);
    // stacks() lists used stacks only, while stackCount() counts them all. With one of two marked
    // unused they give 1 and 2, so the count must not serve as a bound for indexing stacks().
    EXPECT_EQ(material.stacks(), (QList<Object> { doc.second }));
    EXPECT_EQ(material.stackCount(), 2);
    EXPECT_EQ(material.usedStack(), doc.second);
    // The default stack is picked by its label, whether or not it is used; usedStack() is the call
    // that skips unused ones.
    EXPECT_EQ(material.defaultStack(), doc.stack);
    material.setUsed(false);
    EXPECT_FALSE(material.isUsed());
    EXPECT_TRUE(material.stacks().isEmpty());
    EXPECT_FALSE(material.usedStack().isValid());
    EXPECT_FALSE(MaterialStackPresenter(doc.second).isUsed()); // its own flag is true, its texture set's is not
    EXPECT_EQ(spy.count(), 0); // runtime marks are written without notification
}

TEST(MaterialStackPresenter, LabelsChannelsAndFinders)
{
    TextureSetDocument doc;
    const MaterialStackPresenter main(doc.stack);
    const MaterialStackPresenter mask(doc.second);
    EXPECT_TRUE(main.isDefault());
    // The argument is the separator. An empty label leaves the texture set name alone; otherwise
    // name, separator and label are joined, here Body, _ and Mask.
    EXPECT_EQ(main.displayName("_"), "Body");
    EXPECT_EQ(mask.displayName("_"), "Body_Mask");
    EXPECT_EQ(mask.materialName(), "Body");
    EXPECT_EQ(mask.materialUid(), 101u);
    EXPECT_EQ(main.channelTypes(), 0x3);
    EXPECT_EQ(main.channel(0x3), main.channels().front()); // the first in array order sharing a bit
    EXPECT_EQ(main.channel(0x2).getIntValue("type"), 0x2);
    EXPECT_FALSE(main.channel(0).isValid());
    EXPECT_EQ(main.channelFormat(0x2), 5);
    // No channel of the main stack has bit 0x80, so the format falls back to 9, the same value a
    // null stack gives at the end of this test.
    EXPECT_EQ(main.channelFormat(0x80), 9);
    EXPECT_FALSE(main.isMaskStack());
    // A mask stack has exactly one channel, and that channel has one component. The two checks
    // that follow break one of these conditions each.
    EXPECT_TRUE(mask.isMaskStack());
    doc.addChannel(doc.second, 0x80, 1);
    EXPECT_FALSE(mask.isMaskStack()); // two one-component channels
    EXPECT_FALSE(MaterialStackPresenter(doc.otherStack).isMaskStack()); // one sRGB8 channel

    const Object layer = doc.layer(0);
    // The search starts at the object itself and goes up through its parents. A fill and the stack
    // itself therefore find the stack, while the texture set, which lies above the stack, does
    // not.
    EXPECT_EQ(MaterialStackPresenter::findStack(doc.fill(0)), doc.stack);
    EXPECT_EQ(MaterialStackPresenter::findStack(doc.stack), doc.stack);
    EXPECT_FALSE(MaterialStackPresenter::findStack(doc.material).isValid());
    EXPECT_EQ(MaterialPresenter::findMaterial(layer), doc.material);
    EXPECT_FALSE(MaterialPresenter::findMaterial(doc.document).isValid());

    // A stack that lies in no texture set, and a null one: the non-catching calls raise.
    Object loose = doc.context.createObject("DataMaterialStack");
    EXPECT_THROW(MaterialStackPresenter(loose).isUsed(), DataException);
    EXPECT_THROW(MaterialStackPresenter(Object()).label(), DataException);
    // Not every call raises on a null stack: channels() gives an empty list, and channelFormat()
    // logs one line and gives 9.
    EXPECT_TRUE(MaterialStackPresenter(Object()).channels().isEmpty());
    LogCapture log;
    EXPECT_EQ(MaterialStackPresenter(Object()).channelFormat(0x1), 9);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(DocumentPresenter, OrderNamesAndUids)
{
    TextureSetDocument doc;
    Object third = doc.append(doc.document, "materials", "DataMaterial");
    third.setPrimitive("sceneMaterialName", Primitive(std::string("chest")));
    third.setPrimitive("sceneMaterialUID", Primitive(uint64_t(303)));
    const DocumentPresenter document(doc.document);
    EXPECT_TRUE(document.isValid());
    // With true the array order is kept. Without it the texture sets are sorted by name, with the
    // used ones before the unused: once Arm is marked unused it moves from first to last.
    EXPECT_EQ(names(document.materials(true)), (QStringList { "Body", "Arm", "chest" }));
    EXPECT_EQ(names(document.materials()), (QStringList { "Arm", "Body", "chest" }));
    MaterialPresenter(doc.other).setUsed(false);
    EXPECT_EQ(names(document.materials()), (QStringList { "Body", "chest", "Arm" }));
    EXPECT_EQ(names(document.usedMaterials()), (QStringList { "Body", "chest" }));
    EXPECT_EQ(names(document.usedMaterials(true)), (QStringList { "Body", "chest" }));

    EXPECT_EQ(document.materialByName("Body"), doc.material);
    EXPECT_FALSE(document.materialByName("body").isValid());
    EXPECT_FALSE(document.materialByName("Arm").isValid()); // not used
    EXPECT_EQ(document.materialByUid(303), third);
    EXPECT_FALSE(document.materialByUid(202).isValid());
    EXPECT_EQ(document.sceneMaterialName(101), "Body");
    EXPECT_EQ(document.sceneMaterialName(999), QString());
    // The scan stops at the first uid match, even when that texture set is not used.
    third.setPrimitive("sceneMaterialUID", Primitive(uint64_t(202)));
    // Arm and chest now share 202. Arm stands earlier in the array and is unused, so the lookup
    // ends there with an invalid handle although chest is used.
    EXPECT_FALSE(document.materialByUid(202).isValid());
}

TEST(DocumentPresenter, ConventionsAndTheirSetters)
{
    TextureSetDocument doc;
    QUndoStack stack;
    DataModifier modifier(&stack);
    DocumentPresenter document(doc.document);
    // Without a modifier the value is written directly and nothing lands on the undo stack. With
    // one, as in the next call, the write becomes one command whose text is the member name.
    document.setNormalMapSyscoord(1, nullptr);
    EXPECT_EQ(document.normalMapSyscoord(), 1);
    EXPECT_EQ(stack.count(), 0);
    document.setTangentSpaceMode(1, &modifier);
    EXPECT_EQ(document.tangentSpaceMode(), 1);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "tangentSpaceMode");
    stack.undo();
    EXPECT_EQ(document.tangentSpaceMode(), 0);

    LogCapture log;
    const DocumentPresenter none { Object() };
    EXPECT_EQ(none.normalMapSyscoord(), 1);
    EXPECT_EQ(none.tangentSpaceMode(), 0);
    EXPECT_FALSE(none.materialByUid(101).isValid());
    EXPECT_TRUE(none.materials().isEmpty());
    const QStringList lines = log.lines();
    // Four calls, four lines, in call order, so index 2 is the line of materialByUid().
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].endsWith("Null object access is invalid.")) << lines[2].toStdString();
    EXPECT_FALSE(DocumentPresenter(doc.material).isValid());
    EXPECT_FALSE(DocumentPresenter(doc.material).materialByUid(101).isValid()); // typed access refuses it
    EXPECT_TRUE(log.lines().back().endsWith("Bad typed access : invalid type"));
}

TEST(LayerPresenter, KindsFlagsAndSlots)
{
    TextureSetDocument doc;
    Object layers = doc.layers;
    Object fillFirst = doc.layer(0); // its actions hold one fill
    // Appended after the fixture's fill, so the first action is still a fill. The next layer gets
    // its paint at index 0, before the fill, and becomes a paint layer: the first action decides.
    doc.append(fillFirst.getObject("actions"), "items", "DataActionPaint");
    Object paintFirst = doc.layer(1);
    paintFirst.getObject("actions").insertObject("items", 0, doc.context.createObject("DataActionPaint"));
    Object empty = doc.append(layers, "items", "DataLayerColor");
    Object folder = doc.append(layers, "items", "DataLayerGroup");
    folder.setObject("subStack", doc.context.createObject("DataStackLayers"));
    Object inFolder = doc.append(folder.getObject("subStack"), "items", "DataLayerGroup");
    inFolder.setObject("subStack", doc.context.createObject("DataStackLayers"));
    Object deep = doc.append(inFolder.getObject("subStack"), "items", "DataLayerColor");
    Object instance = doc.append(layers, "items", "DataLayerInstance");

    const struct
    {
        const char* name;
        Object layer;
        LayerPresenter::LayerType type;
    } kinds[] = {
        { "fill first", fillFirst, LayerPresenter::Fill },
        { "paint before a fill", paintFirst, LayerPresenter::Paint },
        { "no actions", empty, LayerPresenter::Paint },
        { "folder", folder, LayerPresenter::Folder },
        { "instance", instance, LayerPresenter::Instance },
        { "a stack", doc.layers, LayerPresenter::Unknown },
        { "null", Object(), LayerPresenter::Unknown },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(LayerPresenter(k.layer).layerType(), k.type);
        EXPECT_EQ(LayerPresenter(k.layer).isValid(), k.type != LayerPresenter::Unknown);
    }

    folder.setPrimitive("GUIcollapsedState", Primitive(true));
    EXPECT_TRUE(LayerPresenter(folder).collapsedState());
    EXPECT_FALSE(LayerPresenter(fillFirst).collapsedState());
    const ObjectSlot::ObjectRange fillActions = LayerPresenter(fillFirst).actions();
    // The range is a pair of begin and end. The distance is 2: the fixture's fill and the paint
    // appended above. A folder gives two equal ends, so a loop over its actions runs zero times.
    EXPECT_EQ(fillActions.first.distanceTo(fillActions.second), 2);
    const ObjectSlot::ObjectRange folderActions = LayerPresenter(folder).actions();
    EXPECT_EQ(folderActions.first, folderActions.second);
    EXPECT_FALSE(LayerPresenter(fillFirst).subStackSlot().isValid());
    EXPECT_TRUE(LayerPresenter(folder).subStackSlot().isValid());
    EXPECT_FALSE(LayerPresenter(empty).hasMask());
    // An empty action stack is enough: the mask exists as soon as the member is set, whatever it
    // holds.
    empty.setObject("maskActions", doc.context.createObject("DataStackActions"));
    EXPECT_TRUE(LayerPresenter(empty).hasMask());
    EXPECT_TRUE(LayerPresenter(empty).maskItemsSlot().isValid());

    // Colour tags inherited from the nearest tagged folder; the layer's own tag does not count.
    folder.setPrimitive("colorTag", Primitive(PaintData::EnumBase(5)));
    deep.setPrimitive("colorTag", Primitive(PaintData::EnumBase(2)));
    // The layer's own tag 2 is ignored and inFolder has none yet, so the search goes on to folder
    // and finds 5. Once inFolder is tagged 6 it is nearer and wins; a layer outside the folders
    // gets 0.
    EXPECT_EQ(LayerPresenter(deep).inheritedColorTag(), 5);
    inFolder.setPrimitive("colorTag", Primitive(PaintData::EnumBase(6)));
    EXPECT_EQ(LayerPresenter(deep).inheritedColorTag(), 6);
    EXPECT_EQ(LayerPresenter(fillFirst).inheritedColorTag(), 0);
    EXPECT_EQ(LayerPresenter(deep).material(), doc.material);
    EXPECT_FALSE(LayerPresenter(doc.context.createObject("DataLayerColor")).material().isValid());

    // Runtime marks: false until set, and they let the null handle's failure through.
    EXPECT_FALSE(LayerPresenter(deep).isSelected());
    deep.setProperty("selected", true);
    deep.setProperty("maskSelected", QPoint(1, 1)); // cannot become a bool
    EXPECT_TRUE(LayerPresenter(deep).isSelected());
    EXPECT_FALSE(LayerPresenter(deep).isMaskSelected());
    EXPECT_THROW(LayerPresenter(Object()).isInstantiated(), DataException);

    LogCapture log;
    const LayerPresenter none { Object() };
    EXPECT_EQ(none.label(), QString());
    EXPECT_FALSE(none.enabled());
    EXPECT_EQ(none.colorTag(), 0);
    EXPECT_EQ(log.lines().size(), 3);
    EXPECT_EQ(LayerPresenter(folder).label(), QString());
}

TEST(Presenters, FollowUndoableEdits)
{
    TextureSetDocument doc;
    QUndoStack stack;
    DataModifier modifier(&stack);
    ObjectWatcher watcher(doc.document, true);
    QSignalSpy spy(&watcher, &ObjectWatcher::dataChanged);
    const DocumentPresenter document(doc.document);
    const MaterialPresenter material(doc.material);
    const MaterialStackPresenter mainStack(doc.stack);
    // The rows share one document and one undo stack and must run in this order. The undone macro
    // could still be redone, but the removal pushed next discards it, so the later undos reach the
    // removal and then the rename.
    const struct
    {
        const char* edit;
        std::function<void()> run;
        std::function<bool()> holds;
        int emitted;
    } cases[] = {
        { "rename the texture set",
            [&] { modifier.setPrimitive(doc.material, "sceneMaterialName", Primitive(std::string("Torso"))); },
            [&] { return document.materialByName("Torso") == doc.material && mainStack.displayName("_") == "Torso"; },
            1 },
        { "label the main stack in a macro of two edits",
            [&] {
                // The empty label moves from the main stack to the second one, and the default
                // stack moves with it. The macro brackets both edits, which makes them one undo
                // step and one notification instead of two.
                modifier.startMacro("Stack");
                modifier.setPrimitive(doc.stack, "label", Primitive(std::string("Paint")));
                modifier.setPrimitive(doc.second, "label", Primitive(std::string("")));
                modifier.endMacro();
            },
            [&] { return material.defaultStack() == doc.second && mainStack.displayName("_") == "Torso_Paint"; }, 1 },
        { "undo the macro", [&] { stack.undo(); }, [&] { return material.defaultStack() == doc.stack; }, 1 },
        { "remove the second texture set", [&] { modifier.removeObject(doc.document, "materials", 1); },
            [&] { return names(document.materials()) == QStringList { "Torso" }; }, 1 },
        { "undo the removal", [&] { stack.undo(); },
            [&] {
                return names(document.materials()) == (QStringList { "Arm", "Torso" });
            },
            1 },
        { "undo the rename", [&] { stack.undo(); }, [&] { return material.sceneMaterialName() == "Body"; }, 1 },
        { "redo the rename", [&] { stack.redo(); }, [&] { return document.materialByName("Torso") == doc.material; },
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        // Counting starts afresh for each row, so a signal from the previous edit can't be taken
        // for one of this edit.
        spy.clear();
        c.run();
        EXPECT_TRUE(c.holds());
        EXPECT_EQ(spy.count(), c.emitted);
    }
}
