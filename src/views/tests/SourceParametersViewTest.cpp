// The source panels of a fill of the application's document, on real widgets: the slot's source and the editor
// it gets (by slot and channel format), the selector's clear button and picks emitted through its zone as one
// named step that "Edit > Undo" reverses, the output of a procedural source, and the two thin owners: the
// grey-level tool's panel and the stencil page.

#include "views/src/SourceParametersView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "data/src/Struct.h"
#include "paintdata/src/DataSources.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "k7widgets/src/ComboBox.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "views/src/ColorEditors.h"
#include "views/src/MonoChannelParametersView.h"
#include "views/src/PrimitiveView.h"
#include "views/src/SourceSelector.h"
#include "views/src/StencilParametersView.h"
#include "views/src/TilingSelection.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace ViewsTest {
namespace {

using Qvx::UniformValue;

// Channel masks: kColor and kHeight are one bit each, and kAll has all 32 bits set. They serve
// both as the key of a channel slot and as the "channelTypes" of a source.
constexpr uint32_t kColor = 0x1;
constexpr uint32_t kHeight = 0x2;
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Fixture with two uniform sources in the fill, colour at index 0 and height at index 1. Tests
// rely on that order: they remove index 1 to swap the height source, and they compare the whole
// list after an undo.
class SourceParametersViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        anchor = addAnchor(1);
        colorSource = uniform(kColor);
        heightSource = uniform(kHeight);
        // The edited brush tool: outside the document, with the transparency and stencil slots a fill lacks.
        paint = doc.context.createObject("DataActionPaint");
    }

    // Makes the default uniform source for the channel and appends it straight to the fill. This
    // is not an undo step, so tests start with an empty history.
    Object uniform(uint32_t channels)
    {
        Object source = Qvx::createUniformSource(doc.context, UniformValue::channelDefault(int(channels)));
        fill.appendObject("sources", source);
        return source;
    }
    // The slot is set before the data, so the first load already looks for the source of that
    // slot. Special slots, transparency and stencil, are shown on paint and channel slots on fill.
    // The caller owns the panel and has to keep it while using the widgets found in it.
    std::unique_ptr<Qvx::SourceParametersView> panel(const UniformValue& slot, bool mono = false)
    {
        auto made = std::make_unique<Qvx::SourceParametersView>();
        made->setSourceSlot(slot, QStringLiteral("Slot"), mono);
        pair(made.get());
        made->setData(slot.alternative() == UniformValue::SpecialSource ? paint : fill);
        return made;
    }
    static Qvx::DropZoneWidget* zone(QWidget* panel) { return panel->findChild<Qvx::DropZoneWidget*>(); }
    // Clicks the actual button inside the zone instead of emitting the zone's signal, so the way
    // from the button to the document is covered too.
    static void clickClear(QWidget* panel)
    {
        QTest::mouseClick(zone(panel)->findChild<QToolButton*>(QStringLiteral("clear")), Qt::LeftButton);
    }
    static Qvx::PrimitiveView* colorView(QWidget* panel)
    {
        return panel->findChild<Qvx::PrimitiveView*>(QStringLiteral("colorView"));
    }
    static QWidget* part(QWidget* panel, const char* name) { return panel->findChild<QWidget*>(QLatin1String(name)); }
    // Reads the list afresh at each call. Comparing two such vectors checks which sources there
    // are and their order at once.
    std::vector<Object> sources() const
    {
        std::vector<Object> out;
        for (size_t i = 0; i < fill.arraySize("sources"); ++i)
            out.push_back(fill.getObjectAt("sources", int32_t(i)));
        return out;
    }
    // A procedural source feeding the channels of `outputs` in order.
    Object proceduralSource(std::initializer_list<std::pair<const char*, uint32_t>> outputs, uint32_t channels)
    {
        Object source = doc.context.createObject("DataSourceProcedural");
        Object procedural = doc.context.createObject("DataProcedural");
        // Each pair is an output's identifier and the mask of the channels it feeds, 0 for none.
        // The mask of the source as a whole is given separately in channels, and nothing here
        // makes the two agree.
        for (const auto& [identifier, types] : outputs) {
            Qvx::Struct output = doc.context.createStruct("DataProceduralOutput");
            output.setPrimitive("identifier", Primitive(std::string(identifier)));
            output.setPrimitive("channelTypes", Primitive(types));
            procedural.appendStruct("outputs", output);
        }
        source.setObject("procedural", procedural);
        source.setPrimitive("channelTypes", Primitive(channels));
        return source;
    }
    // One mask for each output, in the order of the outputs: { kHeight, 0, 0 } means that the
    // first output alone feeds the height.
    static std::vector<uint32_t> outputTypes(const Object& source)
    {
        std::vector<uint32_t> out;
        const Object procedural = source.getObject("procedural");
        for (size_t i = 0; i < procedural.arraySize("outputs"); ++i)
            out.push_back(procedural.getStructAt("outputs", int32_t(i)).getPrimitive("channelTypes").uint32Value());
        return out;
    }

    InstalledFakePanels fakes;
    Object anchor, colorSource, heightSource, paint;
};

// The name is for failure messages, and slot and mono go to panel. The rest is the expectation:
// color3 asks for a Color3Editor, otherwise a GrayScaleEditor, and member is the property of the
// source that it edits.
struct EditorCase
{
    const char* name;
    UniformValue slot;
    bool mono;
    bool color3;
    const char* member;
};

TEST_F(SourceParametersViews, AUniformSourceGetsTheEditorOfItsSlotAndChannelFormat)
{
    // The fill already has its uniform sources from SetUp. The transparency slot belongs to paint
    // and gets one here, so that its row has something to edit.
    paint.appendObject("sourceTransparent", doc.context.createObject("DataSourceUniform"));
    const std::vector<EditorCase> cases {
        { "colour channel of an RGB format", UniformValue::channelDefault(kColor), false, true, "color" },
        { "height of a grey format", UniformValue::channelDefault(kHeight), false, false, "color" },
        { "transparency", Qvx::transparentSourceKey, false, false, "opacity" },
        { "grey-level tool", UniformValue::channelDefault(0), true, false, "color" },
    };
    for (const EditorCase& row : cases) {
        auto view = panel(row.slot, row.mono);
        EXPECT_FALSE(part(view.get(), "colorProperty")->isHidden()) << row.name;
        EXPECT_TRUE(part(view.get(), "outputProperty")->isHidden()) << row.name;
        EXPECT_TRUE(part(view.get(), "referenceView")->isHidden()) << row.name;
        Qvx::PrimitiveView* editorView = colorView(view.get());
        EXPECT_EQ(editorView->memberName(), QLatin1String(row.member)) << row.name;
        EXPECT_EQ(qobject_cast<Qvx::Color3Editor*>(editorView->editor()) != nullptr, row.color3) << row.name;
        // Together with the check above this pins the editor to one of two classes; an editor of a
        // third kind would fail one of them.
        EXPECT_EQ(qobject_cast<Qvx::GrayScaleEditor*>(editorView->editor()) != nullptr, !row.color3) << row.name;
        const Qvx::PrimitiveEditor* editor = editorView->editor();
        // A reload with an unchanged source must keep the same editor object. Replacing it would
        // take the widget away from a user who is in the middle of an edit.
        view->reloadData();
        EXPECT_EQ(editorView->editor(), editor) << row.name << ": the same source keeps its editor";
        EXPECT_EQ(undo()->count(), 0) << row.name << ": a refresh requests nothing";
    }
}

TEST_F(SourceParametersViews, ClearingAChannelAppendsAFreshUniformAndClearingTheStencilEmptiesItEachOneStep)
{
    // Puts a reference in the place of the uniform height source, so that there is something to
    // clear. It is done on the objects directly and leaves the history empty.
    Object picked = Qvx::createReferenceSource(doc.context, anchor);
    picked.setPrimitive("channelTypes", Primitive(kHeight));
    fill.removeAt("sources", 1);
    fill.appendObject("sources", picked);
    auto view = panel(UniformValue::channelDefault(kHeight));
    EXPECT_FALSE(part(view.get(), "referenceView")->isHidden());
    clickClear(view.get());
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set source"));
    ASSERT_EQ(sources().size(), 2u);
    EXPECT_EQ(sources()[0], colorSource) << "another channel's source stays";
    EXPECT_TRUE(sources()[1].is<Qvx::PaintData::DataSourceUniform>());
    EXPECT_EQ(sources()[1].getIntegerMember("channelTypes"), kHeight);
    EXPECT_FALSE(part(view.get(), "colorProperty")->isHidden()) << "the panel follows the new source";
    undoByAction();
    // The order counts as well: the undo has to bring the reference back to index 1, behind the
    // colour source.
    EXPECT_EQ(sources(), (std::vector<Object> { colorSource, picked }));

    Object stencil = doc.context.createObject("DataSourceBitmap");
    Object bitmap = doc.context.createObject("DataBitmap");
    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("resource://shelf/stencil.png")));
    stencil.setObject("bitmap", bitmap);
    paint.setObject("sourceStencil", stencil);
    auto stencilView = panel(Qvx::stencilSourceKey);
    clickClear(stencilView.get());
    // paint is not part of the document, yet clearing its stencil goes onto the same stack as the
    // edits of the fill, and the same undo action reverses it.
    ASSERT_EQ(undo()->index(), 1) << "the undone step gave way";
    EXPECT_EQ(undo()->undoText(), QStringLiteral("Remove stencil"));
    EXPECT_TRUE(paint.getObject("sourceStencil").isNull());
    undoByAction();
    EXPECT_EQ(paint.getObject("sourceStencil"), stencil);
}

TEST_F(SourceParametersViews, APickedAnchorReplacesTheSlotsSourceWithTheBindingOfItsSlot)
{
    struct Row
    {
        const char* name;
        UniformValue slot;
        bool mono;
        uint32_t channelTypes;
        size_t bindings;
    };
    // The reference made for a channel carries that channel's mask and no binding. The
    // transparency takes the full mask and one binding, and the grey-level tool a mask of 0 and
    // one binding.
    const std::vector<Row> rows {
        { "channel", UniformValue::channelDefault(kColor), false, kColor, 0 },
        { "transparency", Qvx::transparentSourceKey, false, kAll, 1 },
        { "grey-level tool", UniformValue::channelDefault(0), true, 0, 1 },
    };
    for (const Row& row : rows) {
        auto view = panel(row.slot, row.mono);
        // The mode is fixed before the pick, so the expected number of bindings refers to the same
        // mode in each row.
        view->selector()->setMode(Qvx::SourceSelector::SINGLE_CHANNEL);
        // The index is compared and not the count. From the second row on, the stack still holds
        // the undone step of the row before, so count is 1 both before and after the pick, while
        // index goes from 0 to 1.
        const int before = undo()->index();
        emit zone(view.get())->anchorSelected(anchor);
        ASSERT_EQ(undo()->index(), before + 1) << row.name;
        EXPECT_EQ(undo()->undoText(), QStringLiteral("Set source")) << row.name;
        // Index -1 reads the last element, which is where the replacement for the old source is
        // appended.
        const Object added = row.slot == Qvx::transparentSourceKey ? paint.getObjectAt("sourceTransparent", -1)
                                                                   : fill.getObjectAt("sources", -1);
        ASSERT_TRUE(added.is<Qvx::PaintData::DataSourceReference>()) << row.name;
        EXPECT_EQ(added.getIntegerMember("channelTypes"), row.channelTypes) << row.name;
        EXPECT_EQ(added.getObject("reference").arraySize("bindings"), row.bindings) << row.name;
        EXPECT_EQ(added.getObject("reference").getObject("source"), anchor);
        if (row.slot == UniformValue::channelDefault(kColor)) {
            EXPECT_EQ(sources(), (std::vector<Object> { heightSource, added })) << "replaced, moved to the end";
        }
        undoByAction();
    }
    EXPECT_EQ(sources(), (std::vector<Object> { colorSource, heightSource }));
}

TEST_F(SourceParametersViews, TheOutputRowShowsTheLastMatchAndAChoiceMovesTheChannelInOneStep)
{
    // The height is fed by two outputs at once, "height" and "rough", so the row has to settle on
    // one of them.
    Object source = proceduralSource({ { "basecolor", 0 }, { "height", kHeight }, { "rough", kHeight } }, kHeight);
    fill.removeAt("sources", 1);
    fill.appendObject("sources", source);
    auto view = panel(UniformValue::channelDefault(kHeight));
    auto* outputs = view->findChild<Qvx::ComboBox*>(QStringLiteral("outputSelector_"));
    EXPECT_FALSE(part(view.get(), "outputProperty")->isHidden());
    ASSERT_EQ(outputs->count(), 3);
    EXPECT_EQ(outputs->currentText(), QStringLiteral("rough")) << "the later of two matches";
    // Filling the box changes its current index; that must not be taken for a choice by the user.
    EXPECT_EQ(undo()->count(), 0);

    // Choosing "basecolor" takes the height away from both outputs that had it, so the masks go
    // from { 0, kHeight, kHeight } to { kHeight, 0, 0 }. These writes have to form one step, or a
    // single undo would leave the channel routed halfway.
    outputs->setCurrentIndex(0);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set output"));
    EXPECT_EQ(outputTypes(source), (std::vector<uint32_t> { kHeight, 0, 0 }));
    EXPECT_EQ(source.getObject("procedural").getIntegerMember("monoChannelOutputIndex"), 0u);
    EXPECT_EQ(outputs->currentText(), QStringLiteral("basecolor")) << "the first output, the slot's only match";
    undoByAction();
    EXPECT_EQ(outputTypes(source), (std::vector<uint32_t> { 0, kHeight, kHeight }));

    // The source is swapped while the panel is showing it, so the row has to be worked out again
    // from the changed list.
    fill.removeAt("sources", 1);
    fill.appendObject("sources", proceduralSource({ { "only", kHeight } }, kHeight));
    EXPECT_TRUE(part(view.get(), "outputProperty")->isHidden()) << "one output: no row";
}

TEST_F(SourceParametersViews, TheGreyLevelPanelRoutesByTheMonoIndexAlone)
{
    Object source = proceduralSource({ { "basecolor", kColor }, { "mask", 0 } }, kColor);
    // The index points at "mask" while the channel mask belongs to "basecolor". The two disagree,
    // so a panel that went by the channels would show the wrong output.
    source.getObject("procedural").setPrimitive("monoChannelOutputIndex", Primitive(uint32_t(1)));
    // The grey-level panel shows the first source of the list, so the list is emptied to bring the
    // procedural one to the front.
    fill.clearArray("sources");
    fill.appendObject("sources", source);
    auto view = panel(UniformValue::channelDefault(0), true);
    auto* outputs = view->findChild<Qvx::ComboBox*>(QStringLiteral("outputSelector_"));
    EXPECT_EQ(outputs->currentText(), QStringLiteral("mask")) << "by the index, not by the channels";

    outputs->setCurrentIndex(0);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set output"));
    EXPECT_EQ(source.getObject("procedural").getIntegerMember("monoChannelOutputIndex"), 0u);
    EXPECT_EQ(outputTypes(source), (std::vector<uint32_t> { kColor, 0 })) << "the channels stay";
    EXPECT_EQ(source.getIntegerMember("channelTypes"), kColor);

    // Two outputs allow the indices 0 and 1. For 5 the box shows no selection; it is not clamped
    // to the last output, and the stored index is left to the document.
    source.getObject("procedural").setPrimitive("monoChannelOutputIndex", Primitive(uint32_t(5)));
    EXPECT_EQ(outputs->currentIndex(), -1) << "an index past the outputs shows none";
}

TEST_F(SourceParametersViews, TheGreyLevelPanelFollowsToolsOnlyAndTheStencilPageTilesOutsideTheHistory)
{
    Qvx::MonoChannelParametersView mono;
    pair(&mono);
    mono.setData(fill);
    EXPECT_EQ(mono.sourceView()->data(), fill);
    EXPECT_EQ(colorView(&mono)->data(), colorSource) << "the tool's first source";
    // An object that is not a tool and an empty one are treated differently: the first is passed
    // over, the second clears the inner panel.
    mono.setData(doc.layers);
    EXPECT_EQ(mono.sourceView()->data(), fill) << "no tool: the inner panel stays";
    mono.setData(Object());
    EXPECT_TRUE(mono.sourceView()->data().isNull());

    Qvx::StencilParametersView stencil;
    pair(&stencil);
    // The mode is stored before the page gets the tool, so the 2 read below comes from the load.
    // The number passes unchanged both ways, as the 3 set on the page shows.
    paint.setPrimitive("projSamplingWrap", Primitive(Qvx::PaintData::EnumBase(2)));
    stencil.setData(paint);
    EXPECT_EQ(stencil.tiling()->tilingMode(), 2);
    stencil.tiling()->setTilingMode(3);
    EXPECT_EQ(paint.getPrimitive("projSamplingWrap").enumValue().value, 3);
    EXPECT_EQ(undo()->count(), 0) << "tiling is outside the history";
    // On the same page a pick does go through the history, so the single step counted next comes
    // from the pick and not from the tiling.
    emit zone(&stencil)->anchorSelected(anchor);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set stencil"));
    EXPECT_TRUE(paint.getObject("sourceStencil").is<Qvx::PaintData::DataSourceReference>());

    Qvx::ToolPresenter(paint).setSourceStencilDisabled(true);
    // Written after the stencil is disabled: the tool now holds 1 while the page stays at 3. The
    // inner panel still keeps paint as its data.
    paint.setPrimitive("projSamplingWrap", Primitive(Qvx::PaintData::EnumBase(1)));
    EXPECT_FALSE(stencil.isEnabled());
    EXPECT_EQ(stencil.tiling()->tilingMode(), 3) << "a disabled page keeps its mode";
    EXPECT_EQ(stencil.sourceView()->data(), paint);
    stencil.setData(Object());
    EXPECT_TRUE(stencil.sourceView()->data().isNull());
    // Without a tool there is no mode to read, so clearing empties the inner panel and leaves the
    // last tiling mode as it was.
    EXPECT_EQ(stencil.tiling()->tilingMode(), 3);
}

} // namespace
} // namespace ViewsTest
