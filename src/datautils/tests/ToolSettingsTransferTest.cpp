// Copying brushes, brush alphas and material sources from one tool into another through the edit front end,
// undone as one step; and the anchors a separator may take as input.

#include "ToolDocument.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/InstancesInfo.h"

#include <QUndoStack>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// Checks what the copying methods of ToolPresenter do to a target tool and to the undo stack. Each
// copying test builds tools in the shared document, copies from one to another and reads the
// target back, comparing uids where it matters whether an object is the old one or a copy. The
// modifier is bound to the shared undo stack, so edits between startMacro and endMacro are
// collected and take effect at endMacro as one step; results must be read after that call. The
// last two tests only query a tool: which anchors it may use, and whether it holds references.
struct Transfer : ::testing::Test
{
    std::vector<std::string> classesOf(const Object& tool, const std::string& member)
    {
        std::vector<std::string> out;
        for (auto [it, end] = tool.objects(member); it != end; ++it)
            out.push_back(it->typeName());
        return out;
    }
    // Uids identify objects, so comparing two such lists checks that the same objects stand in the
    // same order, not merely equal ones.
    std::vector<uint64_t> uidsOf(const Object& tool, const std::string& member)
    {
        std::vector<uint64_t> out;
        for (auto [it, end] = tool.objects(member); it != end; ++it)
            out.push_back(it->uid());
        return out;
    }

    ToolDocument doc;
    QUndoStack undo;
    // Must stay below undo, whose address it takes: members are built in order of declaration and
    // destroyed in reverse, so the stack outlives the modifier.
    DataModifier modifier { &undo };
};

} // namespace

TEST_F(Transfer, SourcesOfAFillIntoAPaintToolAsOneUndoStep)
{
    Object fill = doc.newFill();
    // The arguments are channel bits, stroke wires and mode, as the checks below read them back.
    // Here the mode is 0, unset, while material has mode 1, so both branches of the mode rule are
    // met.
    const Object unset = doc.procedural(0x1, 0x10, 0);
    const Object image = doc.bitmap(0x2, "/img.png");
    const Object material = doc.procedural(0x4, 0, 1);
    for (const Object& s : { unset, image, material })
        fill.appendObject("sources", s);
    Object paint = doc.brushTool("DataActionPaint", "DataEmitterStroke");
    paint.appendObject("sourceColor", doc.uniform(0x1));
    paint.appendObject("sourceColor", doc.uniform(0x2));
    const std::vector<uint64_t> before = uidsOf(paint, "sourceColor");

    modifier.startMacro("Apply tool preset");
    ToolPresenter(paint).copySourcesFrom(fill, &modifier);
    EXPECT_EQ(uidsOf(paint, "sourceColor"), before); // nothing applied inside the collected macro
    modifier.endMacro();

    // Two old sources go and three new ones come, yet the stack holds a single entry. The ASSERT
    // stops the test here, since the undo below relies on that count.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(classesOf(paint, "sourceColor"),
        (std::vector<std::string> { "DataSourceProcedural", "DataSourceBitmap", "DataSourceProcedural" }));
    // Fetched after endMacro, because until then the tool still lists its two uniform sources.
    const Object first = paint.getObjectAt("sourceColor", 0);
    const Object second = paint.getObjectAt("sourceColor", 1);
    const Object third = paint.getObjectAt("sourceColor", 2);
    EXPECT_NE(first.uid(), unset.uid());
    EXPECT_EQ(first.getIntegerMember("channelTypes"), 0x1u);
    EXPECT_EQ(second.getIntegerMember("channelTypes"), 0x2u);
    EXPECT_EQ(third.getIntegerMember("channelTypes"), 0x4u);
    // The tool types differ: procedural copies are set up for a stroke-emitter paint tool.
    EXPECT_EQ(first.getIntegerMember("strokeWires"), 0x13u);
    // The set-up adds the bits 0x3 to the wires a source already has: 0x10 becomes 0x13 above, and
    // 0 becomes 0x3 here.
    EXPECT_EQ(third.getIntegerMember("strokeWires"), 0x3u);
    // Three sources: an unset mode becomes separate channels; a set mode stays.
    EXPECT_EQ(SourcePresenter(first).mode(), 2);
    EXPECT_EQ(SourcePresenter(third).mode(), 1);
    // The fill's own sources are untouched.
    EXPECT_EQ(unset.getIntegerMember("strokeWires"), 0x10u);
    EXPECT_EQ(SourcePresenter(unset).mode(), 0);

    undo.undo();
    // Undo brings back the original source objects themselves, with their old uids and order,
    // rather than fresh copies of them.
    EXPECT_EQ(uidsOf(paint, "sourceColor"), before);
    undo.redo();
    EXPECT_EQ(paint.arraySize("sourceColor"), 3u);
}

TEST_F(Transfer, SourceModesAndWiresBetweenToolsOfOneType)
{
    // Both sides of the limit for an unset mode: a lone source gets mode 1, and from two sources
    // on it gets mode 2.
    for (int count : { 1, 2 }) {
        Object from = doc.brushTool("DataActionPaint", "DataEmitterStroke");
        // Shifting gives every source a channel bit of its own: 0x1 for the first, 0x2 for the
        // second.
        for (int i = 0; i < count; ++i)
            from.appendObject("sourceColor", doc.procedural(1u << i, 0x10, 0));
        Object to = doc.brushTool("DataActionPaint", "DataEmitterStroke");
        // No macro is open, so the copy takes effect within the call and can be read on the next
        // line.
        ToolPresenter(to).copySourcesFrom(from, &modifier);
        ASSERT_EQ(to.arraySize("sourceColor"), std::size_t(count));
        const Object copied = to.getObjectAt("sourceColor", 0);
        EXPECT_EQ(SourcePresenter(copied).mode(), count == 1 ? 1 : 2) << count;
        EXPECT_EQ(copied.getIntegerMember("strokeWires"), 0x10u) << "same tool type: no set-up";
    }
}

// Each of the four calls has one side that lacks the setting: the eraser and the decal have no
// sources to exchange, and a fill has no brush, whether it is target or origin. Such a call must
// leave no step on the stack, not even an empty one.
TEST_F(Transfer, ToolsWithoutSourcesTakeNoPart)
{
    Object paint = doc.brushTool("DataActionPaint");
    paint.appendObject("sourceColor", doc.uniform(0x1));
    Object eraser = doc.brushTool("DataActionEraser");
    Object decal = doc.make("DataActionDecal");
    ToolPresenter(eraser).copySourcesFrom(paint, &modifier);
    ToolPresenter(paint).copySourcesFrom(decal, &modifier);
    ToolPresenter(doc.newFill()).copyBrushFrom(paint, &modifier);
    ToolPresenter(paint).copyBrushFrom(doc.newFill(), &modifier);
    EXPECT_EQ(undo.count(), 0);
    // A source tool that cannot supply sources must not empty the target: paint keeps the one it
    // had.
    EXPECT_EQ(paint.arraySize("sourceColor"), 1u);
}

TEST_F(Transfer, BrushOpacityAndWrapFromAPaintToolIntoAClone)
{
    Object paint = doc.brushTool("DataActionPaint", "DataEmitterStroke");
    paint.getObject("brush").setPrimitive("brushSize", Primitive(0.75f));
    paint.setPrimitive("opacity", Primitive(0.3f));
    paint.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(2)));
    // Starts with another emitter than paint's, so that the check for StrokeEmitter below can only
    // pass if the emitter was copied.
    Object clone = doc.brushTool("DataActionClone", "DataEmitterPhysics");
    const Object oldBrush = clone.getObject("brush");

    // Without an undo stack every edit is applied at once and nothing is recorded.
    DataModifier immediate(nullptr);
    ToolPresenter(clone).copyBrushFrom(paint, &immediate);
    const Object brush = clone.getObject("brush");
    // The brush object is replaced, not edited in place, and the next check shows that it is not
    // shared with paint either. Sharing it would let a later edit of one tool's brush change the
    // other's.
    EXPECT_NE(brush, oldBrush);
    EXPECT_NE(brush.uid(), paint.getObject("brush").uid());
    EXPECT_FLOAT_EQ(brush.getPrimitive("brushSize").floatValue(), 0.75f);
    EXPECT_EQ(ToolPresenter(clone).emitterType(), ToolPresenter::StrokeEmitter); // the emitter travels along
    EXPECT_FLOAT_EQ(clone.getPrimitive("opacity").floatValue(), 0.3f);
    EXPECT_EQ(ToolPresenter(clone).projSamplingWrap(), 2);
    EXPECT_EQ(undo.count(), 0);

    // With no modifier at all, the same.
    Object eraser = doc.brushTool("DataActionEraser");
    ToolPresenter(eraser).copyBrushFrom(paint, nullptr);
    EXPECT_FLOAT_EQ(eraser.getPrimitive("opacity").floatValue(), 0.3f);
}

TEST_F(Transfer, BrushAlphaIsReplacedOrRemoved)
{
    Object from = doc.brushTool("DataActionPaint");
    const Object alpha = doc.bitmap(0, "/alpha.png");
    from.appendObject("sourceTransparent", alpha);
    Object to = doc.brushTool("DataActionSmudge");
    // Kept as a handle so that the last line can tell whether undo restores this very object.
    const Object old = doc.uniform(0);
    to.appendObject("sourceTransparent", old);

    modifier.startMacro("Apply brush preset");
    ToolPresenter(to).copySourceTransparentFrom(from, &modifier);
    modifier.endMacro();
    ASSERT_EQ(to.arraySize("sourceTransparent"), 1u);
    EXPECT_EQ(to.getObjectAt("sourceTransparent", 0).getObject("bitmap").getByteArray("urlToBitmapRes"), "/alpha.png");
    EXPECT_EQ(undo.count(), 1);

    // A preset without a single brush alpha leaves the tool without one, and hands over no failing add.
    LogCapture log;
    Object none = doc.brushTool("DataActionPaint");
    modifier.startMacro("Apply brush preset");
    ToolPresenter(to).copySourceTransparentFrom(none, &modifier);
    modifier.endMacro();
    EXPECT_EQ(to.arraySize("sourceTransparent"), 0u);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    // Two steps are on the stack by now. The first undo brings back the copied alpha, the second
    // the uniform source the tool began with.
    undo.undo();
    EXPECT_EQ(to.arraySize("sourceTransparent"), 1u);
    undo.undo();
    EXPECT_EQ(to.getObjectAt("sourceTransparent", 0), old);
}

TEST_F(Transfer, AnchorsBelowASeparatorByLabel)
{
    // The first layer holds two anchors above its fill; the third layer's fill lies above them all.
    Object lowActions = doc.layer(0).getObject("actions");
    Object dirt = doc.append(lowActions, "items", "DataActionAnchor");
    dirt.setPrimitive("label", Primitive(std::string("Dirt")));
    Object base = doc.append(lowActions, "items", "DataActionAnchor");
    base.setPrimitive("label", Primitive(std::string("Base")));
    const PaintData::InstancesInfo info(*doc.document.as<PaintData::DataDocument>());

    // Dirt was appended first but comes second: the list is sorted by label, not by place in the
    // stack.
    EXPECT_EQ(ToolPresenter(doc.fill(2)).availableAnchors(info), (QVector<Object> { base, dirt }));
    // Below the anchors: taking one would close a loop.
    EXPECT_TRUE(ToolPresenter(doc.fill(0)).availableAnchors(info).isEmpty());
    // Not a separator; a separator outside any texture set.
    Object paint = doc.append(doc.layer(2).getObject("actions"), "items", "DataActionPaint");
    // This tool sits in the same layer as the fill that was offered both anchors, so its type
    // alone rules it out.
    EXPECT_TRUE(ToolPresenter(paint).availableAnchors(info).isEmpty());
    EXPECT_TRUE(ToolPresenter(doc.newFill()).availableAnchors(info).isEmpty());
    // A null object gives an empty list too, so callers need not test for it first.
    EXPECT_TRUE(ToolPresenter(Object()).availableAnchors(info).isEmpty());
}

TEST_F(Transfer, ReferencesMakeAToolUnfitForAMaterialPreset)
{
    Object fill = doc.newFill();
    fill.appendObject("sources", doc.uniform(0x1));
    EXPECT_FALSE(hasReferences(fill));
    // Appended to the fill's sources, whereas the question is put to the fill: the search must go
    // down into the tool's sources.
    Object reference = doc.append(fill, "sources", "DataSourceReference");
    reference.setObject("reference", doc.make("DataReference"));
    EXPECT_TRUE(hasReferences(fill));
}
