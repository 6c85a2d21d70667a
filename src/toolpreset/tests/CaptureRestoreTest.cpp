// Which tools a preset type takes, the cleaned copy it stores, and the restore of material and brush presets as
// one undo step.

#include "ToolPresetTestSupport.h"
#include "datautils/src/DataModifier.h"
#include "paintdata/src/DataToolPreset.h"

#include <QUndoStack>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace ToolPresetTest;

// Tools live in one context and captured presets in the other, so the tests can tell a stored copy
// from the document's own object.
struct CaptureRestore : ::testing::Test
{
    CaptureRestore() { registerClasses(); }
    DataContext document;
    DataContext presets;
};

// Captures each tool class with four type values and checks both the answer and the stored copy.
// The two fill rows differ only in their tag: with 0 the fill is taken as a material, with 4 it is
// refused.
TEST_F(CaptureRestore, CaptureTableByToolAndType)
{
    const struct
    {
        const char* className;
        uint32_t tags;
        bool material, brush, tool; // types 1, 2, 4; type 3 is never a preset
    } rows[] = {
        { "DataActionEraser", 0, false, true, true },
        { "DataActionPaint", 0, true, true, true },
        { "DataActionPaintProj", 0, true, true, true },
        { "DataActionSmudge", 0, false, true, true },
        { "DataActionClone", 0, false, true, true },
        { "DataActionDecal", 0, false, false, false },
        { "DataActionFill", 0, true, false, false },
        { "DataActionFill", 4, false, false, false }, // a generator
        { "DataActionFilterProcedural", 0, false, false, false },
        { "DataActionFilterLevels", 0, false, false, false },
    };
    for (const auto& row : rows) {
        const Object tool = makeTool(document, row.className, "DataEmitterStroke", row.tags);
        // Taken before the four captures and compared after them, so a capture that cleaned the
        // document's tool instead of its clone would show.
        const uint64_t before = tool.hash({}, 1);
        // The cast brings in 3, a value the enum does not name, to show that material and brush
        // cannot be combined.
        const std::pair<DataToolPresetType, bool> types[] = { { MaterialPreset, row.material },
            { BrushPreset, row.brush }, { DataToolPresetType(3), false }, { ToolPreset, row.tool } };
        for (const auto& [type, stored] : types) {
            const Object data = makeToolPreset(tool, type, &presets);
            EXPECT_EQ(data.isValid(), stored) << row.className << " " << row.tags << " type " << type;
            if (!data.isValid())
                continue;
            EXPECT_EQ(data.getIntegerMember("type"), uint32_t(type));
            const Object copy = data.getObject("preset");
            // The copy has to belong to the presets context and carry its own uid, or it would
            // still be tied to the document.
            EXPECT_EQ(copy.context(), &presets);
            EXPECT_NE(copy.uid(), tool.uid());
            // Not each stored tool has this member, a fill being one that need not, so its
            // presence is asked first.
            if (copy.findMember("strokes")) {
                EXPECT_EQ(copy.arraySize("strokes"), 0u);
            }
        }
        EXPECT_EQ(tool.hash({}, 1), before) << row.className << ": the document's tool is left alone";
    }
}

TEST_F(CaptureRestore, PhysicsEmitterStartsFromTheBeginning)
{
    Object tool = makeTool(document, "DataActionPaint", "DataEmitterPhysics");
    // Moves the emitter away from its start, so that the stored 0 can only come from the cleaning.
    tool.getObject("brush").getObject("stampsEmitter").setPrimitive("time", Primitive(12.5f));
    const Object data = makeToolPreset(tool, BrushPreset, &presets);
    ASSERT_TRUE(data.isValid());
    EXPECT_EQ(getFloatPrimitive(data.getObject("preset").getObject("brush").getObject("stampsEmitter"), "time"), 0.0f);
    // The original keeps 12.5, which shows that the rewind reached the clone alone.
    EXPECT_EQ(getFloatPrimitive(tool.getObject("brush").getObject("stampsEmitter"), "time"), 12.5f);
}

// Adds an undo stack and a modifier writing to it. The stack is declared first because the
// modifier takes its address, and it is therefore also destroyed last.
struct RestoreCase : CaptureRestore
{
    RestoreCase()
        : modifier(&stack)
    {
    }
    QUndoStack stack;
    DataModifier modifier;
};

TEST_F(RestoreCase, BrushPresetRestoresAsOneUndoStep)
{
    // The source differs from the target in emitter kind, opacity and wrap mode, so each of the
    // three checks after the restore proves a copied value.
    Object source = makeTool(document, "DataActionPaint", "DataEmitterPhysics");
    source.setPrimitive("opacity", Primitive(0.75f));
    source.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(2)));
    const Object data = makeToolPreset(source, BrushPreset, &presets);
    ASSERT_TRUE(data.isValid());

    DataContext target;
    const Object paint = makeTool(target, "DataActionPaint");
    // The uids are named in the list here because undo has to bring back the content, not the
    // identity of the objects it rebuilds.
    const uint64_t before = paint.hash({ QStringLiteral("*/uid") }, 1);
    ASSERT_TRUE(applyToolPreset(data, paint, &modifier));
    // Brush, transparency sources and plain values are changed by separate steps, yet the macro
    // leaves a single entry.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Restore brush"));
    EXPECT_EQ(getFloatPrimitive(paint, "opacity"), 0.75f);
    EXPECT_EQ(paint.getIntValue("projSamplingWrap"), 2);
    EXPECT_EQ(paint.getObject("brush").getObject("stampsEmitter").typeName(), "DataEmitterPhysics");
    EXPECT_EQ(paint.arraySize("sourceTransparent"), 1u);
    EXPECT_TRUE(data.getObject("preset").isValid()) << "the preset is only read";
    stack.undo();
    EXPECT_EQ(paint.hash({ QStringLiteral("*/uid") }, 1), before);

    // A particle brush does not go onto a smudge tool: true, and nothing pushed.
    const Object smudge = makeTool(target, "DataActionSmudge");
    const uint64_t smudgeBefore = smudge.hash({}, 1);
    EXPECT_TRUE(applyToolPreset(data, smudge, &modifier));
    EXPECT_EQ(smudge.hash({}, 1), smudgeBefore);
    // The brush restore undone above still counts as the one entry.
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(RestoreCase, MaterialWholeToolAndBadData)
{
    // Two colour sources are added so that the fill's source count of 2 after the restore shows
    // where they came from.
    Object source = makeTool(document, "DataActionPaint");
    source.appendObject("sourceColor", document.createObject("DataSourceUniform"));
    source.appendObject("sourceColor", document.createObject("DataSourceUniform"));
    DataContext target;

    // Material onto a fill tool: its sources replaced, one entry.
    const Object fill = makeTool(target, "DataActionFill");
    const Object material = makeToolPreset(source, MaterialPreset, &presets);
    ASSERT_TRUE(applyToolPreset(material, fill, &modifier));
    EXPECT_EQ(fill.arraySize("sources"), 2u);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Restore material"));

    // Material onto an eraser: true, an empty macro, no entry.
    EXPECT_TRUE(applyToolPreset(material, makeTool(target, "DataActionEraser"), &modifier));
    EXPECT_EQ(stack.count(), 1);

    // A whole tool is applied by replacing the tool, not restored onto it.
    const Object whole = makeToolPreset(source, ToolPreset, &presets);
    EXPECT_FALSE(applyToolPreset(whole, makeTool(target, "DataActionPaint"), &modifier));
    EXPECT_EQ(stack.count(), 1);
    // A depth of 0 shows that each macro opened so far was closed again, the empty one included.
    EXPECT_EQ(modifier.macroDepth(), 0);

    // Data that is no preset: logged with the message, false, nothing pushed.
    QtMessages messages;
    // A bitmap has no "type" member, so the read fails before a macro is opened.
    EXPECT_FALSE(applyToolPreset(target.createObject("DataBitmap"), makeTool(target, "DataActionPaint"), &modifier));
    EXPECT_EQ(stack.count(), 1);
    ASSERT_EQ(messages.texts.size(), 1);
    // The backslash-escaped quotes are part of the text, because QDebug puts quotes around a
    // QString it streams.
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("\"[DBG ERROR][Preset Tool]\" ")))
        << messages.texts[0].toStdString();
    EXPECT_TRUE(messages.texts[0].endsWith(QStringLiteral(" The member 'type' in 'DataBitmap' doesn't exist")))
        << messages.texts[0].toStdString();
    // A null tool is refused before the preset's data is looked at.
    EXPECT_FALSE(applyToolPreset(material, Object(), &modifier));
}

} // namespace
} // namespace Qvx
