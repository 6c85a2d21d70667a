// The tool presenter over tools built in code: classification and its predicates, brush, emitter and source
// slots, the runtime flags, the procedural source set-up, the settings hash, and the module's helpers
// (edition location, the two hashes for Qt containers, the channels of a tool's sources).

#include "datautils/src/ToolPresenter.h"

#include "ToolDocument.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataTweaks.h"
#include "paintdata/src/PaintDataClassMacros.h"

#include <QHash>
#include <QMetaType>
#include <QVariant>

namespace DataUtilsTest {

// A filter class of its own is still a filter; a paint class of its own is no known tool.
class DerivedFilter : public Qvx::PaintData::DataActionFilterProcedural
{
    QVX_DATA_CLASS(DerivedFilter)
};
class DerivedPaint : public Qvx::PaintData::DataActionPaint
{
    QVX_DATA_CLASS(DerivedPaint)
};
// The descriptors add no fields, so the classes differ from their bases in type only. Any
// difference in classification below therefore comes from the class and not from its data.
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(DerivedFilter, DataActionFilterProcedural)
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(DerivedPaint, DataActionPaint)

} // namespace DataUtilsTest

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

class Tools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classification table creates these classes by name, so they must be registered
        // before a test body runs. This happens again for each test of the fixture, and the
        // registry has to accept the repetition.
        DataTypeRegistry::registerClass<DerivedFilter>();
        DataTypeRegistry::registerClass<DerivedPaint>();
    }
    ToolDocument doc;
};

} // namespace

TEST_F(Tools, TheClassDecidesTheToolTypeAndItsLabel)
{
    struct Case
    {
        const char* className;
        uint32_t tags;
        ToolPresenter::ToolType type;
        const char* label;
    };
    // Tags matter for fills only: bit 4 turns a fill into a generator, so tags 5 (4 and 1) give
    // Generator while tags 1 give Fill. A paint action with tags 4 stays Paint.
    const Case cases[] = {
        { "DataActionEraser", 0, ToolPresenter::Eraser, "Erase" },
        { "DataActionPaint", 4, ToolPresenter::Paint, "Paint" },
        { "DataActionPaintProj", 0, ToolPresenter::Projection, "Projection" },
        { "DataActionSmudge", 0, ToolPresenter::Smudge, "Smudge" },
        { "DataActionClone", 0, ToolPresenter::Clone, "Clone" },
        { "DataActionDecal", 0, ToolPresenter::Decal, "Selection" },
        { "DataActionFill", 1, ToolPresenter::Fill, "Fill" },
        { "DataActionFill", 5, ToolPresenter::Generator, "Generator" },
        { "DataActionFilterProcedural", 0, ToolPresenter::Filter, "Filter" },
        { "DerivedFilter", 0, ToolPresenter::Filter, "Filter" },
        { "DataActionFilterColorSelection", 0, ToolPresenter::ColorSelection, "Color selection" },
        { "DataActionFilterLevels", 0, ToolPresenter::Levels, "Levels" },
        { "DataActionFilterCompareOp", 0, ToolPresenter::CompareMask, "Compare mask" },
        { "DataActionGroup", 0, ToolPresenter::ActionGroup, "Paint" },
        { "DataActionAnchor", 0, ToolPresenter::AnchorPoint, "Anchor point" },
        { "DerivedPaint", 0, ToolPresenter::InvalidTool, "UNKNOWN" },
        { "DataActionSeparator", 0, ToolPresenter::InvalidTool, "UNKNOWN" },
        { "DataStackActions", 0, ToolPresenter::InvalidTool, "UNKNOWN" },
    };
    for (const Case& c : cases) {
        Object action = doc.make(c.className);
        // Not every class in the table has a "tags" member, so it is written only where it exists.
        if (action.findMember("tags"))
            action.setPrimitive("tags", Primitive(c.tags));
        const ToolPresenter tool(action);
        EXPECT_EQ(tool.toolType(), c.type) << c.className << " " << c.tags;
        // Validity follows the tool type and not the handle: DerivedPaint and a separator are live
        // objects, yet their presenters are invalid.
        EXPECT_EQ(tool.isValid(), c.type != ToolPresenter::InvalidTool) << c.className;
        EXPECT_EQ(toolLabel(action), c.label) << c.className;
    }
    EXPECT_EQ(ToolPresenter(Object()).toolType(), ToolPresenter::InvalidTool);
    EXPECT_EQ(toolLabel(Object()), "UNKNOWN");
}

TEST(ToolPresenterStatics, PredicatesByToolType)
{
    // One character per tool type 0 to 14.
    const struct
    {
        const char* name;
        bool (*predicate)(ToolPresenter::ToolType);
        const char* expected;
    } rows[] = {
        { "isBrushTool", &ToolPresenter::isBrushTool, "111110000000000" },
        { "isBrushOrDecalTool", &ToolPresenter::isBrushOrDecalTool, "111111000000000" },
        { "usesNoMaterial", &ToolPresenter::usesNoMaterial, "100110000000000" },
        { "supportsMaterialPreset", &ToolPresenter::supportsMaterialPreset, "011000100000000" },
    };
    // The loop includes InvalidTool, the last value, so each string has 15 characters. In
    // "100110000000000" types 0, 3 and 4 answer true. A type inserted before InvalidTool makes the
    // built string longer, and every row fails until its column is added.
    for (const auto& row : rows) {
        std::string got;
        for (int t = 0; t <= ToolPresenter::InvalidTool; ++t)
            got += row.predicate(static_cast<ToolPresenter::ToolType>(t)) ? '1' : '0';
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

TEST_F(Tools, AcceptingAPresetBrush)
{
    const char* classes[] = { "DataActionEraser", "DataActionPaint", "DataActionPaintProj", "DataActionSmudge",
        "DataActionClone", "DataActionDecal", "DataActionFill" };
    // Each string gets one character per class, in the order of the array above. The tools are
    // created without a brush, so the answer depends on the tool's type and the offered emitter,
    // not on a brush it already has.
    std::string physics, stroke, none;
    for (const char* className : classes) {
        const ToolPresenter tool(doc.make(className));
        physics += tool.acceptsBrushOf(ToolPresenter::PhysicsEmitter) ? '1' : '0';
        stroke += tool.acceptsBrushOf(ToolPresenter::StrokeEmitter) ? '1' : '0';
        none += tool.acceptsBrushOf(ToolPresenter::NoEmitter) ? '1' : '0';
    }
    EXPECT_EQ(physics, "1110000");
    // A stroke brush is accepted by the first five tools, while a physics brush or one without
    // emitter is accepted by the first three. The decal and fill tools take no brush at all.
    EXPECT_EQ(stroke, "1111100");
    EXPECT_EQ(none, "1110000");
}

TEST_F(Tools, EmitterLivesOnTheBrushAndNamesTheTitle)
{
    const struct
    {
        const char* emitter;
        ToolPresenter::EmitterType type;
        const char* paintTitle;
        const char* eraserTitle;
    } rows[] = {
        { "DataEmitterPhysics", ToolPresenter::PhysicsEmitter, "Physical paint", "Physical eraser" },
        { "DataEmitterStroke", ToolPresenter::StrokeEmitter, "Paint", "Eraser" },
        { "", ToolPresenter::NoEmitter, "Paint", "Eraser" },
    };
    for (const auto& row : rows) {
        // An empty class name makes brushTool leave the emitter unset, which is how the last row
        // gets a brush with no emitter.
        const ToolPresenter paint(doc.brushTool("DataActionPaint", row.emitter));
        EXPECT_EQ(paint.emitterType(), row.type) << row.emitter;
        // The slot belongs to the brush, not to the tool, so a write through it changes the brush
        // object.
        EXPECT_EQ(paint.stampsEmitterSlot().owner(), paint.brush());
        EXPECT_EQ(toolTitle(paint.toolType(), paint.emitterType()), row.paintTitle);
        // The eraser title is asked for by type alone: toolTitle needs no tool object, only the
        // tool type and the emitter type.
        EXPECT_EQ(toolTitle(ToolPresenter::Eraser, row.type), row.eraserTitle);
    }
    // A physics emitter changes only the first three titles.
    EXPECT_EQ(toolTitle(ToolPresenter::Clone, ToolPresenter::PhysicsEmitter), "Clone Tool");
    EXPECT_EQ(toolTitle(ToolPresenter::Projection, ToolPresenter::PhysicsEmitter), "Physical projection");
    // Title and label are separate texts: toolLabel gives "Paint" for an action group.
    EXPECT_EQ(toolTitle(ToolPresenter::ActionGroup, ToolPresenter::NoEmitter), "Action Group");
    // 15 lies one past InvalidTool, and a value outside the enum gives a null string.
    EXPECT_EQ(toolTitle(static_cast<ToolPresenter::ToolType>(15), ToolPresenter::NoEmitter), QString());

    // A brush tool without brush, a fill (no brush member), a null handle: no emitter, no slot owner.
    for (const Object& tool : { doc.make("DataActionPaint"), doc.newFill(), Object() }) {
        const ToolPresenter presenter(tool);
        EXPECT_EQ(presenter.emitterType(), ToolPresenter::NoEmitter);
        EXPECT_TRUE(presenter.stampsEmitterSlot().owner().isNull());
        // The slot keeps its member name even when there is no owner, so the owner has to be
        // tested and not the name.
        EXPECT_EQ(presenter.stampsEmitterSlot().memberName(), "stampsEmitter");
    }
}

TEST_F(Tools, MemberGettersAndTheirDefaults)
{
    Object paint = doc.brushTool("DataActionPaint");
    // The three values written here differ from the defaults 0, true and 0 checked further down,
    // so a getter that fell back to its default would be noticed.
    paint.setPrimitive("channelTypes", Primitive(uint32_t(0x9)));
    paint.setPrimitive("enabled", Primitive(false));
    paint.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(2)));
    const ToolPresenter tool(paint);
    EXPECT_EQ(tool.channelTypes(), 0x9u);
    EXPECT_FALSE(tool.enabled());
    EXPECT_EQ(tool.projSamplingWrap(), 2);

    // A fill has no "projSamplingWrap"; a null handle nothing: each read logs one line and gives its default.
    LogCapture log;
    EXPECT_EQ(ToolPresenter(doc.newFill()).projSamplingWrap(), 0);
    const ToolPresenter none { Object() };
    EXPECT_EQ(none.channelTypes(), 0u);
    EXPECT_TRUE(none.enabled());
    const QStringList lines = log.lines();
    // Three lines for three failed reads: "projSamplingWrap" on the fill, then the channels and
    // the enabled flag on the null handle.
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("\"[DBG ERROR][Tool Presenter]\" ToolPresenter.cpp ")) << line.toStdString();
}

TEST_F(Tools, SourcesSlotsAndLocations)
{
    Object paint = doc.brushTool("DataActionPaint");
    // The two colour sources feed separate channels, 0x1 for the first and 0x6 for the second. The
    // lookups below rely on both the masks and this order.
    const Object base = doc.uniform(0x1);
    const Object height = doc.bitmap(0x2 | 0x4);
    paint.appendObject("sourceColor", base);
    paint.appendObject("sourceColor", height);
    const Object alpha = doc.uniform(0);
    paint.appendObject("sourceTransparent", alpha);
    const ToolPresenter tool(paint);

    EXPECT_EQ(tool.sourcesSlot().memberName(), "sourceColor");
    EXPECT_EQ(tool.sources().first.distanceTo(tool.sources().second), 2);
    EXPECT_EQ(tool.sourceForChannels(0x4), height);
    // One shared channel is enough for a match, and the first match in list order wins. 0x5
    // overlaps the uniform in 0x1 and the bitmap in 0x4, and the uniform comes first.
    EXPECT_EQ(tool.sourceForChannels(0x5), base);
    EXPECT_TRUE(tool.sourceForChannels(0x100).isNull());
    // A key selects the member: the transparent and stencil keys lead to their own members, while
    // a channel key searches the colour sources by channel, so 0x2 finds the bitmap.
    EXPECT_EQ(tool.source(transparentSourceKey), alpha);
    EXPECT_TRUE(tool.source(stencilSourceKey).isNull());
    EXPECT_EQ(tool.source(UniformValue::channelDefault(0x2)), height);
    // The result is the union of the sources' masks: 0x1 and 0x6 give 0x7.
    EXPECT_EQ(toolSourcesChannelTypes(paint), 0x7u);

    // A location says where a source is or would go, so it is also given when nothing is there:
    // this tool has no stencil source, yet the stencil key gives its member and index 0.
    const struct
    {
        UniformValue key;
        const char* member;
        int index;
    } locations[] = {
        { transparentSourceKey, "sourceTransparent", 0 }, { stencilSourceKey, "sourceStencil", 0 },
        { UniformValue::channelDefault(0x4), "sourceColor", 1 },
        { UniformValue::channelDefault(0x1), "sourceColor", 0 },
        { UniformValue::channelDefault(0x100), "sourceColor", 0 }, // fed by none: the first place, not the end
    };
    for (const auto& l : locations) {
        const SourceLocation at = tool.sourceLocation(l.key);
        EXPECT_EQ(at.slot.owner(), paint);
        EXPECT_EQ(at.slot.memberName(), l.member);
        EXPECT_EQ(at.index, l.index) << l.member;
    }

    // Two transparent sources are no single one.
    paint.appendObject("sourceTransparent", doc.uniform(0));
    EXPECT_TRUE(tool.sourceTransparent().isNull());

    // A fill keeps its sources in "sources"; an eraser has none.
    Object fill = doc.newFill(4);
    fill.appendObject("sources", doc.uniform(0x1));
    EXPECT_EQ(ToolPresenter(fill).sourcesSlot().memberName(), "sources");
    EXPECT_EQ(toolSourcesChannelTypes(fill), 0x1u);
    const ToolPresenter eraser(doc.brushTool("DataActionEraser"));
    EXPECT_FALSE(eraser.sourcesSlot().isValid());
    EXPECT_EQ(eraser.sources().first, eraser.sources().second);
    // Without a source member the location has neither owner nor member name, and its index of 0
    // means nothing. Callers have to look at the slot before they use the index.
    const SourceLocation nowhere = eraser.sourceLocation(UniformValue::channelDefault(0x1));
    EXPECT_TRUE(nowhere.slot.owner().isNull());
    EXPECT_TRUE(nowhere.slot.memberName().isEmpty());
    EXPECT_EQ(nowhere.index, 0);

    // A fill has no transparent source member: one line on the tool's channel.
    LogCapture log;
    EXPECT_TRUE(ToolPresenter(fill).sourceTransparent().isNull());
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(Tools, StencilSources)
{
    Object paintWithStencil = doc.brushTool("DataActionPaint");
    paintWithStencil.setObject("sourceStencil", doc.bitmap(0));
    // The two paint rows differ only in the stencil source, so for a paint tool the answer follows
    // that member. Tools without a stencil, and a null handle, answer false.
    const struct
    {
        const char* name;
        Object tool;
        bool expected;
    } rows[] = {
        { "projection", doc.brushTool("DataActionPaintProj"), true }, // always, even without a stencil source
        { "paint", doc.brushTool("DataActionPaint"), false },
        { "paint with stencil", paintWithStencil, true },
        { "fill", doc.newFill(), false },
        { "decal", doc.make("DataActionDecal"), false },
        { "null", Object(), false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(ToolPresenter(row.tool).hasSourceStencil(), row.expected) << row.name;
}

TEST_F(Tools, RuntimeFlags)
{
    Object clone = doc.brushTool("DataActionClone");
    // The clone is attached before the notification log exists, so the first take() deals with the
    // flags alone and not with the append.
    doc.layer(0).getObject("actions").appendObject("items", clone);
    NotificationLog notifications(&doc.context);
    ToolPresenter tool(clone);

    // A clone tool whose flag was never written counts as not aligned, which is different from
    // NoAlignment, the answer of tools that have no such setting.
    EXPECT_EQ(tool.alignment(), ToolPresenter::NotAligned);
    tool.setAlignment(ToolPresenter::Aligned);
    EXPECT_EQ(tool.alignment(), ToolPresenter::Aligned);
    EXPECT_TRUE(notifications.take().empty()); // "aligned" is written without notification

    EXPECT_EQ(tool.defaultMaterialChannelType(), 1);
    tool.setDefaultMaterialChannelType(0x8);
    EXPECT_EQ(tool.defaultMaterialChannelType(), 8);
    // take() also empties the log, so each check sees only what happened since the previous one.
    // This flag and the stencil flag below announce themselves with the same notification.
    EXPECT_EQ(notifications.take(), std::vector<std::string>({ "2048" }));
    tool.setDefaultMaterialChannelType(0x8); // the same value: nobody hears of it
    EXPECT_TRUE(notifications.take().empty());

    EXPECT_FALSE(tool.sourceStencilDisabled());
    tool.setSourceStencilDisabled(true);
    EXPECT_TRUE(tool.sourceStencilDisabled());
    EXPECT_EQ(notifications.take(), std::vector<std::string>({ "2048" }));

    // A paint tool has no alignment, whatever "aligned" holds.
    ToolPresenter paint(doc.brushTool("DataActionPaint"));
    paint.setAlignment(ToolPresenter::Aligned);
    // The flag was stored, but the getter looks at the tool type first and ignores it for anything
    // that can't be aligned.
    EXPECT_EQ(paint.alignment(), ToolPresenter::NoAlignment);

    // A null handle: defaults, setters that do nothing, except setAlignment which lets the failure through.
    ToolPresenter none { Object() };
    EXPECT_EQ(none.defaultMaterialChannelType(), 1);
    EXPECT_FALSE(none.sourceStencilDisabled());
    none.setSourceStencilDisabled(true);
    // The setter had no object to write to, so the getter still gives its default and not the
    // value just passed.
    EXPECT_FALSE(none.sourceStencilDisabled());
    EXPECT_EQ(none.alignment(), ToolPresenter::NoAlignment);
    EXPECT_THROW(none.setAlignment(ToolPresenter::Aligned), DataException);
}

TEST_F(Tools, ProceduralSourceSetUp)
{
    // Several rows share this tool. That works because the set-up changes the source it is given
    // and leaves the tool as it was.
    Object paintStroke = doc.brushTool("DataActionPaint", "DataEmitterStroke");
    Object paintStencil = doc.brushTool("DataActionPaint", "DataEmitterStroke");
    paintStencil.setObject("sourceStencil", doc.bitmap(0));
    // Two tweaks with the wanted identifier surround one with another name. This shows that every
    // match is set, not just the first, and that the choice goes by identifier, as all three have
    // the same class.
    const std::initializer_list<std::pair<const char*, const char*>> tweaks
        = { { "DataTweakInt2", "$outputsize" }, { "DataTweakInt2", "tiling" }, { "DataTweakInt2", "$outputsize" } };
    const PaintData::Int2 zero(0, 0), set(11, 11);
    // Wires are added to those already present: a fill adds 0x10, so 0x1 becomes 0x11, and a
    // stroke brush adds 0x3, so 0x10 becomes 0x13. A paint tool adds them for a channel source, an
    // eraser for the transparent one. Output size is set for the stencil role, or whenever the
    // tool has a stencil, as a projection does.
    const struct
    {
        const char* name;
        Object tool;
        ToolPresenter::SourceRole role;
        uint32_t wiresBefore, wiresAfter;
        bool outputSizeSet;
    } cases[] = {
        { "fill", doc.newFill(), ToolPresenter::ChannelSource, 0x0, 0x10, false },
        { "generator", doc.newFill(4), ToolPresenter::TransparentSource, 0x1, 0x11, false },
        { "stroke paint, channel", paintStroke, ToolPresenter::ChannelSource, 0x0, 0x3, false },
        { "stroke paint keeps 0x10", paintStroke, ToolPresenter::ChannelSource, 0x10, 0x13, false },
        { "stroke paint, stencil role", paintStroke, ToolPresenter::StencilSource, 0x4, 0x4, true },
        { "physics paint", doc.brushTool("DataActionPaint", "DataEmitterPhysics"), ToolPresenter::ChannelSource, 0, 0,
            false },
        { "stroke eraser, transparent", doc.brushTool("DataActionEraser", "DataEmitterStroke"),
            ToolPresenter::TransparentSource, 0, 0x3, false },
        { "stroke eraser, channel", doc.brushTool("DataActionEraser", "DataEmitterStroke"),
            ToolPresenter::ChannelSource, 0, 0, false },
        { "paint with stencil", paintStencil, ToolPresenter::ChannelSource, 0, 0x3, true },
        { "projection", doc.brushTool("DataActionPaintProj"), ToolPresenter::ChannelSource, 0, 0, true },
    };
    for (const auto& c : cases) {
        // Each case needs a fresh source, because the call under test modifies it and the wires
        // before the call differ from row to row.
        const Object source = doc.procedural(0x1, c.wiresBefore, 0, tweaks);
        ToolPresenter(c.tool).configureProceduralSource(source, c.role);
        EXPECT_EQ(source.getIntegerMember("strokeWires"), c.wiresAfter) << c.name;
        // The value is read through typed access, which requires the tweak to be exactly of the
        // class named here; all three tweaks are.
        const auto value = [&](int i) { return ToolDocument::tweak(source, i).as<PaintData::DataTweakInt2>()->value; };
        EXPECT_EQ(value(0), c.outputSizeSet ? set : zero) << c.name;
        EXPECT_EQ(value(1), zero) << c.name;
        EXPECT_EQ(value(2), c.outputSizeSet ? set : zero) << c.name;
    }

    // Only a procedural source is touched.
    const Object image = doc.bitmap(0x1);
    // Equal hashes before and after stand for an untouched object. The stencil role is passed
    // because it would set output sizes on a procedural source.
    const uint64_t before = image.hash({}, 1);
    ToolPresenter(doc.newFill()).configureProceduralSource(image, ToolPresenter::StencilSource);
    EXPECT_EQ(image.hash({}, 1), before);
}

TEST_F(Tools, ProceduralSourceSetUpStopsAtTheFirstFailure)
{
    // An "$outputsize" tweak of another class fails typed access: logged; the wires written before stay.
    const Object source = doc.procedural(0x1, 0, 0,
        { { "DataTweakInt2", "$outputsize" }, { "DataTweakFloat", "$outputsize" },
            { "DataTweakInt2", "$outputsize" } });
    LogCapture log;
    ToolPresenter(doc.brushTool("DataActionPaintProj")).configureProceduralSource(source, ToolPresenter::ChannelSource);
    // A projection adds no wires, so 0 is also what a complete set-up leaves here.
    EXPECT_EQ(source.getIntegerMember("strokeWires"), 0u);
    EXPECT_EQ(ToolDocument::tweak(source, 0).as<PaintData::DataTweakInt2>()->value, PaintData::Int2(11, 11));
    // The third tweak has the right class and name but keeps its initial value: the exception
    // ended the loop, and nothing is rolled back, as the first tweak shows.
    EXPECT_EQ(ToolDocument::tweak(source, 2).as<PaintData::DataTweakInt2>()->value, PaintData::Int2(0, 0));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("\"[DBG ERROR][Tool Presenter]\""));
    EXPECT_TRUE(lines[0].endsWith("Bad typed access : invalid type")) << lines[0].toStdString();
}

TEST_F(Tools, SettingsHashIgnoresStrokesUidsHitsAndTimes)
{
    Object first = doc.brushTool("DataActionPaint", "DataEmitterPhysics");
    Object second = doc.brushTool("DataActionPaint", "DataEmitterPhysics");
    // The tools get 30 and 4 stroke points, and only the first gets an emitter time, so the two
    // differ in everything the hash has to leave out and in nothing else that is set here.
    doc.addStrokes(first, 3, 10);
    doc.addStrokes(second, 1, 4);
    first.getObject("brush").getObject("stampsEmitter").setPrimitive("time", Primitive(2.5f));
    // If both tools had the same uid, equal hashes would say nothing about uids being ignored.
    ASSERT_NE(first.uid(), second.uid());
    EXPECT_EQ(ToolPresenter(first).settingsHash(), ToolPresenter(second).settingsHash());

    Object decalA = doc.make("DataActionDecal");
    Object decalB = doc.make("DataActionDecal");
    // Only one of the two decals has a hit, and their hashes must still agree.
    doc.append(decalA, "hits", "DataDecalHitPunctual");
    EXPECT_EQ(ToolPresenter(decalA).settingsHash(), ToolPresenter(decalB).settingsHash());

    // A setting does count, also deep in the brush.
    const uint64_t before = ToolPresenter(second).settingsHash();
    second.getObject("brush").setPrimitive("brushSize", Primitive(0.5f));
    EXPECT_NE(ToolPresenter(second).settingsHash(), before);
    second.getObject("brush").setPrimitive("brushSize", Primitive(0.25f));
    // Writing the old size 0.25 again brings back the old hash, so it depends on the current
    // values and not on how often they were changed.
    EXPECT_EQ(ToolPresenter(second).settingsHash(), before);
    second.setPrimitive("opacity", Primitive(1.0f));
    EXPECT_NE(ToolPresenter(second).settingsHash(), before);
}

TEST_F(Tools, EditionLocation)
{
    Object layer = doc.layer(0);
    Object mask = doc.make("DataStackActions");
    layer.setObject("maskActions", mask);
    const Object inMask = doc.append(mask, "items", "DataActionFill");
    // The selection node is not attached to any layer, so the location of the paint action below
    // it comes from the node alone.
    Object node = doc.make("DataSelectionNode");
    Object nodeActions = doc.make("DataStackActions");
    node.setObject("actions", nodeActions);
    const Object underSelection = doc.append(nodeActions, "items", "DataActionPaint");
    // Locations combine as flags, so anything in a mask carries the layer flag too. An object
    // under a selection node counts as masked although its location has no mask flag. A detached
    // object and a null handle fall back to the layer.
    const struct
    {
        const char* name;
        Object object;
        int location;
        bool masked;
    } rows[] = {
        { "content action", doc.fill(0), InLayer, false },
        { "mask action", inMask, InLayer | InMask, true },
        { "mask stack", mask, InLayer | InMask, true },
        { "layer", layer, InLayer, false },
        { "under a selection node", underSelection, InSelection, true },
        { "detached", doc.make("DataActionFill"), InLayer, false },
        { "null", Object(), InLayer, false },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(editionLocation(row.object), row.location) << row.name;
        EXPECT_EQ(isInMask(row.object), row.masked) << row.name;
    }
    // isInMask also takes a location directly, so a caller that already has one need not search
    // the parents again.
    EXPECT_FALSE(isInMask(InLayer));
    EXPECT_TRUE(isInMask(InSelection));
}

TEST_F(Tools, HashesForQtContainers)
{
    // Keyed by uid, folded as Qt folds 64-bit keys.
    const Object a = doc.fill(0);
    // The global qHash is Qt's own for 64-bit keys. A null handle hashes like uid 0, so it can be
    // used as a key too.
    EXPECT_EQ(qHash(a), ::qHash(quint64(a.uid())));
    EXPECT_EQ(qHash(Object()), ::qHash(quint64(0)));
    // The first fill is inserted twice and kept once, which needs equality of handles as well as
    // equal hashes.
    QSet<Object> set { a, doc.fill(1), a };
    EXPECT_EQ(set.size(), 2);

    Struct key1 = doc.context.createStruct("DataStrokeKey");
    Struct key2 = doc.context.createStruct("DataStrokeKey");
    // Structs are hashed by content: two separate but equal keys agree, and changing the time of
    // one separates them. A struct used as a key must therefore not be changed while it is in a
    // container, or it can no longer be found.
    EXPECT_EQ(qHash(key1), qHash(key2));
    key2.setPrimitive("time", Primitive(1.0f));
    EXPECT_NE(qHash(key1), qHash(key2));
}

TEST_F(Tools, PresenterAndToolTypeTravelInVariants)
{
    const ToolPresenter tool(doc.fill(0));
    // The names are looked up with their full namespace, since Qt matches registered types by the
    // exact string and returns UnknownType for a name it doesn't know.
    EXPECT_NE(QMetaType::type("Qvx::ToolPresenter"), int(QMetaType::UnknownType));
    EXPECT_NE(QMetaType::type("Qvx::ToolPresenter::ToolType"), int(QMetaType::UnknownType));
    const QVariant carried = QVariant::fromValue(tool);
    // The presenter that comes out of the variant still refers to the same object in the document,
    // not to a copy of the fill.
    EXPECT_EQ(carried.value<ToolPresenter>().object(), doc.fill(0));
    EXPECT_EQ(QVariant::fromValue(ToolPresenter::Generator).value<ToolPresenter::ToolType>(), ToolPresenter::Generator);
}
