// The panel of one image input of a fill's procedural, on real widgets: the colour row and its clear button,
// the output routed to the diffuse channel and a choice of another as one "Set output" step, picks emitted
// through the selector's zone (an anchor, a graph) as one "Set source" step, and the visibility the procedural
// delegate announces.

#include "views/src/ProceduralInputView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "TavrelShelf.h"
#include "data/src/Struct.h"
#include "paintdata/src/DataSources.h"
#include "datautils/src/SourceBuilders.h"
#include "k7widgets/src/ComboBox.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "views/src/ColorEditors.h"
#include "views/src/PrimitiveView.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <map>

namespace ViewsTest {
namespace {

// Drives the panel of one input element through its child widgets and checks what reaches the
// document. A pick, a clear or a choice of output changes the element in one undo step, and the
// panel then shows the rows that suit the new source. For a graph, the routing lies in several
// places that have to agree: the channel mask of each output, the mask of the source and the
// channel the input reads. This bit is what links them in the tests.
constexpr uint32_t kDiffuse = 0x1000000;

// Answers the descriptions the test gives.
class DescribingDelegate : public FakeTweaksDelegate
{
public:
    Qvx::TweakDescPtr tweakDesc(const std::string& identifier) const override
    {
        // Uses find, so an identifier without an entry gives null and the map stays as the test
        // filled it.
        const auto found = descs.find(identifier);
        return found == descs.end() ? nullptr : found->second;
    }
    std::map<std::string, Qvx::TweakDescPtr> descs;
};

class ProceduralInputViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Made before the panel gets its data and kept for the test that picks it.
        anchor = addAnchor(1);
        Object source = doc.context.createObject("DataSourceProcedural");
        procedural = doc.context.createObject("DataProcedural");
        source.setObject("procedural", procedural);
        fill.appendObject("sources", source);
        element = doc.context.createObject("DataProceduralInputsSource");
        Qvx::Struct input = doc.context.createStruct("DataProceduralInput");
        // This identifier is what the delegate's descriptions are matched against; the "Photo"
        // given to the view below is another string.
        input.setPrimitive("identifier", Primitive(std::string("photo")));
        element.appendStruct("inputs", input);
        // A mid grey, so the white stored by the clear button is a visible change.
        element.setObject("source", Qvx::createUniformSource(doc.context, 0.5f, 0.5f, 0.5f));
        procedural.appendObject("sourcesInputs", element);
        pair(&view);
        // Tells the view that this is a colour input before the data arrives, which decides the
        // editor of the colour row.
        view.setInput(QStringLiteral("Photo"), true, std::nullopt);
        view.setData(element);
    }

    QWidget* part(const char* name) const { return view.findChild<QWidget*>(QLatin1String(name)); }
    Qvx::DropZoneWidget* zone() const { return view.findChild<Qvx::DropZoneWidget*>(); }
    Qvx::ComboBox* outputs() const { return view.findChild<Qvx::ComboBox*>(QStringLiteral("outputSelector_")); }
    int inputChannel() const { return element.getStructAt("inputs", 0).getPrimitive("channelType").enumValue().value; }
    // One mask for each output, in the order of the graph, so a test sees which output is routed
    // and that the others are not.
    std::vector<uint32_t> outputTypes(const Object& source) const
    {
        std::vector<uint32_t> out;
        const Object graph = source.getObject("procedural");
        for (size_t i = 0; i < graph.arraySize("outputs"); ++i)
            out.push_back(graph.getStructAt("outputs", int32_t(i)).getPrimitive("channelTypes").uint32Value());
        return out;
    }

    // Declared before the view, so the fakes are installed when the view is constructed and still
    // there when it is destroyed.
    InstalledFakePanels fakes;
    Object anchor, procedural, element;
    // A plain member: it exists before SetUp runs and outlives the body of each test, which
    // matters for a delegate local to a test.
    Qvx::ProceduralInputView view;
};

TEST_F(ProceduralInputViews, AUniformShowsItsColourAndTheClearButtonStoresWhiteInOneStep)
{
    // isHidden tells whether a row was hidden itself; isVisible would also depend on the window
    // being shown.
    EXPECT_FALSE(part("colorProperty")->isHidden());
    EXPECT_TRUE(part("outputProperty")->isHidden());
    auto* colours = view.findChild<Qvx::PrimitiveView*>(QStringLiteral("colorView"));
    EXPECT_NE(qobject_cast<Qvx::Color3Editor*>(colours->editor()), nullptr) << "a colour input";
    EXPECT_EQ(undo()->count(), 0) << "showing requests nothing";

    // Held so the undo can be checked against the earlier source itself and not only against its
    // type.
    const Object before = element.getObject("source");
    QTest::mouseClick(zone()->findChild<QToolButton*>(QStringLiteral("clear")), Qt::LeftButton);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set source"));
    const Object white = element.getObject("source");
    ASSERT_TRUE(white.is<Qvx::PaintData::DataSourceUniform>());
    EXPECT_EQ(white.getFloat3Member("color"), Qvx::PaintData::Float3(1.f, 1.f, 1.f));
    undoByAction();
    EXPECT_EQ(element.getObject("source"), before);
}

TEST_F(ProceduralInputViews, TheRoutedOutputIsShownAndAnotherChoiceRoutesItAloneInOneStep)
{
    Object source = doc.context.createObject("DataSourceProcedural");
    Object graph = doc.context.createObject("DataProcedural");
    // The middle output alone carries the diffuse bit, so the box must select by routing and not
    // just take the first entry.
    for (const auto& [identifier, types] : std::vector<std::pair<std::string, uint32_t>> {
             { "basecolor", 0 }, { "height", kDiffuse }, { "mask", 0 } }) {
        Qvx::Struct output = doc.context.createStruct("DataProceduralOutput");
        output.setPrimitive("identifier", Primitive(identifier));
        output.setPrimitive("channelTypes", Primitive(types));
        graph.appendStruct("outputs", output);
    }
    source.setObject("procedural", graph);
    element.setObject("source", source);
    // The input has to read the same channel the output feeds; the shown choice, "height", follows
    // from that match.
    element.getStructAt("inputs", 0).setPrimitive("channelType", Primitive(Qvx::PaintData::EnumBase(int(kDiffuse))));
    EXPECT_FALSE(part("outputProperty")->isHidden());
    EXPECT_TRUE(part("colorProperty")->isHidden());
    ASSERT_EQ(outputs()->count(), 3);
    EXPECT_EQ(outputs()->currentText(), QStringLiteral("height"));
    // Everything so far was written directly to the objects, so neither the writes nor the reloads
    // may leave a step.
    EXPECT_EQ(undo()->count(), 0);

    // Choosing "mask" moves the bit from output 1 to output 2: the masks go from 0, diffuse, 0 to
    // 0, 0, diffuse.
    outputs()->setCurrentIndex(2);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set output"));
    EXPECT_EQ(outputTypes(source), (std::vector<uint32_t> { 0, 0, kDiffuse }));
    EXPECT_EQ(source.getIntegerMember("channelTypes"), kDiffuse);
    EXPECT_EQ(outputs()->currentText(), QStringLiteral("mask"));
    undoByAction();
    // One undo returns the bit to "height", so clearing the old output and setting the new one
    // belong to the same step.
    EXPECT_EQ(outputTypes(source), (std::vector<uint32_t> { 0, kDiffuse, 0 }));
}

TEST_F(ProceduralInputViews, APickedAnchorOrGraphFeedsTheInputInOneStep)
{
    emit zone()->anchorSelected(anchor);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set source"));
    Object stored = element.getObject("source");
    ASSERT_TRUE(stored.is<Qvx::PaintData::DataSourceReference>());
    // An anchor is routed by the binding in its reference, so the source's mask is 0 and so is the
    // input's channel.
    EXPECT_EQ(stored.getIntegerMember("channelTypes"), 0u);
    EXPECT_EQ(stored.getObject("reference").arraySize("bindings"), 1u) << "base colour to output 0";
    EXPECT_EQ(inputChannel(), 0);
    EXPECT_FALSE(part("referenceView")->isHidden());

    TavrelShelf shelf;
    // open() makes assertions of its own; without this wrapper a failure inside it would not stop
    // the test before graphs[0] is used.
    ASSERT_NO_FATAL_FAILURE(shelf.open(R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tvsdescription asmuid="7">
  <graphs count="1">
    <graph pkgurl="pkg://two" label="Two">
      <outputs>
        <output uid="1" identifier="basecolor" type="5" format="0" width="256" height="256"/>
        <output uid="2" identifier="height" type="5" format="0" width="256" height="256"/>
      </outputs>
      <inputs/>
    </graph>
  </graphs>
</tvsdescription>
)xml"));
    emit zone()->resourceSelected(shelf.graphs[0]);
    ASSERT_EQ(undo()->count(), 2);
    stored = element.getObject("source");
    ASSERT_TRUE(stored.is<Qvx::PaintData::DataSourceProcedural>());
    // The first output, basecolor, takes the diffuse bit and height gets none.
    EXPECT_EQ(outputTypes(stored), (std::vector<uint32_t> { kDiffuse, 0 }));
    EXPECT_EQ(stored.getIntegerMember("strokeWires"), 16u);
    // The channel goes from the anchor's 0 to the diffuse one in the same step as the source, so
    // the input reads what the graph now feeds.
    EXPECT_EQ(inputChannel(), int(kDiffuse));
    EXPECT_TRUE(part("referenceView")->isHidden());
    undoByAction();
    // A single undo leads from the graph back to the anchor's reference, not to the first uniform.
    EXPECT_TRUE(element.getObject("source").is<Qvx::PaintData::DataSourceReference>());
}

TEST_F(ProceduralInputViews, TheDelegateHidesTheInputItNamesOnly)
{
    DescribingDelegate delegate;
    auto hidden = std::make_shared<Qvx::TweakDesc>();
    hidden->options()[QStringLiteral("visible")] = false;
    // The key equals the identifier of the fixture's input, so the view finds this description
    // when it reloads.
    delegate.descs["photo"] = hidden;
    view.setTweaksDelegate(&delegate);
    // Listens before the reload, which is where the view asks the delegate and hides.
    QSignalSpy changes(&view, &Qvx::IProceduralInputView::visibilityChanged);
    view.reloadData();
    EXPECT_TRUE(view.isHidden());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());

    auto shown = std::make_shared<Qvx::TweakDesc>();
    // The description travels with the signal, but the name is not this input's, so the view has
    // to ignore it.
    emit delegate.tweakUpdated(QStringLiteral("other"), shown);
    EXPECT_TRUE(view.isHidden()) << "another input's news";
    // The map still holds the hiding description; the one sent with the signal is what shows the
    // view again.
    emit delegate.tweakUpdated(QStringLiteral("photo"), shown);
    EXPECT_FALSE(view.isHidden()) << "no \"visible\": shown";
    // The delegate is a local and is destroyed before the view, so the view must let go of it
    // here.
    view.setTweaksDelegate(nullptr);
}

} // namespace
} // namespace ViewsTest
