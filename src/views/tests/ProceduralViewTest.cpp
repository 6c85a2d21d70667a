// The procedural view on a procedural source of the application's document, over a real graph package: the
// presets menu and a preset as one undo step, the input panels reconciled with "sourcesInputs", the random-seed
// editors following the stroke wire, the groups that hide when empty, and a graph that cannot be found.

#include "views/src/ProceduralView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "TavrelShelf.h"
#include "k7widgets/src/GroupWidget.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace ViewsTest {
namespace {

using Qvx::PaintData::Float3;

// A graph with a float3, an integer, an image and a string input, and two presets; a second graph without either.
std::string woodDescription()
{
    // The uids tie the parts together: a presetinput names its input by uid, so 2 is tint, 3 is
    // count, 4 is photo and 5 is name. "Short" gives two numbers where tint has three, and the
    // usertag of photo carries the default colour that the input panel has to show.
    return R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tvsdescription asmuid="7">
  <graphs count="2">
    <graph pkgurl="pkg://wood" label="Wood">
      <outputs>
        <output uid="1" identifier="basecolor" type="5" format="0" width="256" height="256"/>
      </outputs>
      <inputs>
        <input type="2" identifier="tint" uid="2" alteroutputs="1" default="0,0,0"/>
        <input type="4" identifier="count" uid="3" alteroutputs="1" default="0"/>
        <input type="5" identifier="photo" uid="4" alteroutputs="1" usertag="defaultcolor=(255,0,0)">
          <inputgui label="Photo" description="The photo to print">
            <guiimage colortype="color"/>
          </inputgui>
        </input>
        <input type="6" identifier="name" uid="5" alteroutputs="1" default=""/>
      </inputs>
      <tvspresets>
        <tvspreset label="Warm" description="A warm oak">
          <presetinput uid="2" value="0.5,0.25,1"/>
          <presetinput uid="3" value="7"/>
          <presetinput uid="4" filepath="photo.png"/>
          <presetinput uid="5" value="oak"/>
        </tvspreset>
        <tvspreset label="Short">
          <presetinput uid="2" value="0.5,0.25"/>
        </tvspreset>
      </tvspresets>
    </graph>
    <graph pkgurl="pkg://plain" label="Plain">
      <outputs>
        <output uid="9" identifier="basecolor" type="5" format="0" width="256" height="256"/>
      </outputs>
      <inputs/>
    </graph>
  </graphs>
</tvsdescription>
)xml";
}

class ProceduralViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // A fatal assertion inside open would only leave open itself; this wrapper makes SetUp
        // stop too. The size check after it guards the two index accesses.
        ASSERT_NO_FATAL_FAILURE(shelf.open(woodDescription()));
        ASSERT_EQ(graphs.size(), 2u);
        lookup.resources[QStringLiteral("graph://wood")] = graphs[0];
        lookup.resources[QStringLiteral("graph://plain")] = graphs[1];
        // The lookup is global, so the earlier one is kept before it is replaced. The new one is a
        // member of this fixture and must not stay installed once the fixture is gone.
        previousLookup = Qvx::resourceLookup();
        Qvx::setResourceLookup(&lookup);

        procedural = doc.context.createObject("DataProcedural");
        procedural.setPrimitive("urlToTvsRes", Primitive(std::string("graph://wood")));
        // Only tint, count and name get a tweak. The image input photo is bound through
        // "sourcesInputs" instead.
        tint = tweak("DataTweakFloat3", "tint");
        count = tweak("DataTweakInt", "count");
        name = tweak("DataTweakByteArray", "name");
        Object source = doc.context.createObject("DataSourceProcedural");
        source.setObject("procedural", procedural);
        fill.appendObject("sources", source);
    }
    void TearDown() override
    {
        Qvx::setResourceLookup(previousLookup);
        AppDocument::TearDown();
    }

    // Appends the tweak without giving it a value, so tests read the initial value until something
    // writes one: (0, 0, 0) for tint and 0 for count.
    Object tweak(const char* className, const char* identifier)
    {
        Object made = doc.context.createObject(className);
        made.setPrimitive("identifier", Primitive(std::string(identifier)));
        procedural.appendObject("tweaks", made);
        return made;
    }
    // A "sourcesInputs" element naming the graph input `identifier`.
    Object addImageInput(const char* identifier)
    {
        Object element = doc.context.createObject("DataProceduralInputsSource");
        // The struct is named and put into the element before the element joins "sourcesInputs",
        // so a view that already follows the procedural meets a complete element.
        Qvx::Struct input = doc.context.createStruct("DataProceduralInput");
        input.setPrimitive("identifier", Primitive(std::string(identifier)));
        element.appendStruct("inputs", input);
        procedural.appendObject("sourcesInputs", element);
        return element;
    }
    QMenu* presetsMenu(Qvx::ProceduralView& view) const
    {
        // The view must own a button named "presets", because the result of the search is used
        // directly.
        return view.findChild<QPushButton*>(QStringLiteral("presets"))->menu();
    }
    Qvx::GroupWidget* group(Qvx::ProceduralView& view, const char* name) const
    {
        return view.findChild<Qvx::GroupWidget*>(QLatin1String(name));
    }

    // As a member it is in place before a test body builds its view, which is how tweaks, inputs
    // and delegate come to point at the parts of that view.
    InstalledFakePanels fakes;
    TavrelShelf shelf;
    // A reference into shelf, so it shows the graphs that open adds later. Members are initialised
    // in declaration order, so shelf has to stay above this line.
    std::vector<Qvx::ResourceTavrel*>& graphs = shelf.graphs;
    UrlLookup lookup;
    const Qvx::IResourceLookup* previousLookup = nullptr;
    Object procedural, tint, count, name;
};

TEST_F(ProceduralViews, APresetFromTheMenuIsOneStepAndSkipsImages)
{
    Qvx::ProceduralView view;
    // This test lets the view write, so the view is paired for its requests to become undo steps.
    // The other tests here change the objects directly and do without.
    pair(&view);
    view.setData(procedural);
    EXPECT_EQ(view.objectName(), QStringLiteral("ProceduralView"));
    ASSERT_TRUE(fakes.tweaks);
    EXPECT_EQ(fakes.tweaks->path, QStringLiteral("tweaks"));
    EXPECT_EQ(fakes.tweaks->data(), procedural);
    EXPECT_EQ(fakes.tweaks->delegate, fakes.delegate);
    // isHidden reads the widget's own flag. The view is never shown here, so isVisible would be
    // false for a group that is meant to be seen.
    EXPECT_FALSE(group(view, "tweaksGroup")->isHidden());
    EXPECT_EQ(group(view, "tweaksGroup")->title(), QStringLiteral("Parameters"));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("presetsArea"))->isHidden());

    QMenu* menu = presetsMenu(view);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Warm"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Short"));

    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    menu->actions()[0]->trigger();
    // "Warm" lists uids 2, 3, 4 and 5. The image, uid 4, is left out, so three writes remain, and
    // they share one undo step.
    EXPECT_EQ(requests.count(), 3) << "the image value is never written";
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Preset changed"));
    EXPECT_EQ(tint.getFloat3Member("value"), Float3(0.5f, 0.25f, 1.f));
    // The preset holds the text "7", so the type is checked as well as the number: the value has
    // to arrive as an integer.
    EXPECT_EQ(count.getPrimitive("value").type(), Qvx::PaintData::DataType_Int);
    EXPECT_EQ(count.getPrimitive("value").intValue(), 7);
    EXPECT_EQ(name.getByteArray("value"), "oak");

    // Two numbers for a float3: the missing one reads 0.
    presetsMenu(view)->actions()[1]->trigger();
    EXPECT_EQ(tint.getFloat3Member("value"), Float3(0.5f, 0.25f, 0.f));
    // The stack holds "Warm" and then "Short". The first undo takes tint from (0.5, 0.25, 0) to
    // (0.5, 0.25, 1), the second to its initial zeros.
    undo()->undo();
    undo()->undo();
    EXPECT_EQ(tint.getFloat3Member("value"), Float3(0.f, 0.f, 0.f));
    EXPECT_EQ(count.getPrimitive("value").intValue(), 0);

    // An action for a row the model does not hold does nothing.
    QAction stray;
    // The menu has rows 0 and 1, so 5 lies past the end. The signal is emitted by hand because the
    // menu itself does not own this action.
    stray.setData(5);
    // The two undone steps still count, so this is 2. A push would discard them and leave 1, so
    // even a single unwanted step shows as a difference.
    const int steps = undo()->count();
    emit menu->triggered(&stray);
    EXPECT_EQ(undo()->count(), steps);
}

TEST_F(ProceduralViews, ReloadingTheSameGraphKeepsTheMenuAndAnotherGraphRebuildsIt)
{
    Qvx::ProceduralView view;
    view.setData(procedural);
    // Actions are compared by pointer, not by text, so a menu rebuilt with the same two labels
    // would not pass for the old one.
    const QList<QAction*> before = presetsMenu(view)->actions();
    view.reloadData();
    EXPECT_EQ(presetsMenu(view)->actions(), before) << "an open menu survives";
    EXPECT_EQ(fakes.delegatesMade, 2) << "each load builds its delegate";

    // The plain graph: no presets, and a procedural without tweaks hides the parameters.
    Object plain = doc.context.createObject("DataProcedural");
    plain.setPrimitive("urlToTvsRes", Primitive(std::string("graph://plain")));
    view.setData(plain);
    EXPECT_TRUE(presetsMenu(view)->actions().isEmpty());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("presetsArea"))->isHidden());
    EXPECT_TRUE(group(view, "tweaksGroup")->isHidden());

    // A graph that cannot be found only updates the attributes.
    Object missing = doc.context.createObject("DataProcedural");
    missing.setPrimitive("urlToTvsRes", Primitive(std::string("graph://none")));
    view.setData(missing);
    EXPECT_EQ(fakes.attributes->data(), missing);
    EXPECT_EQ(fakes.tweaks->data(), plain) << "the previous load stays";
    // Two loads of wood and one of plain make three; the graph that is not found builds no
    // delegate.
    EXPECT_EQ(fakes.delegatesMade, 3);
}

TEST_F(ProceduralViews, InputPanelsFollowSourcesInputsFromTheFront)
{
    Object photo = addImageInput("photo");
    // The wood graph declares no input of this name, so the element still gets a panel, but one
    // without data or tool tip.
    addImageInput("nothing");
    Qvx::ProceduralView view;
    view.setData(procedural);
    ASSERT_EQ(fakes.inputs.size(), 2u);
    FakeInputView* first = fakes.inputs[0];
    EXPECT_EQ(first->label, QStringLiteral("Photo"));
    EXPECT_TRUE(first->colour_);
    ASSERT_TRUE(first->defaultColour);
    // The usertag gives (255,0,0), and dividing by 255 turns that into (1, 0, 0).
    EXPECT_EQ(*first->defaultColour, Float3(1.f, 0.f, 0.f));
    EXPECT_EQ(first->data(), photo);
    EXPECT_EQ(first->toolTip(), QStringLiteral("The photo to print"));
    EXPECT_EQ(first->delegate, fakes.delegate);
    EXPECT_FALSE(fakes.inputs[1]->data().isValid()) << "an input the graph does not declare";
    EXPECT_TRUE(fakes.inputs[1]->toolTip().isEmpty());
    EXPECT_FALSE(group(view, "inputsGroup")->isHidden());

    // Three panels, then two elements: the first panel goes, the other two are reused in order.
    addImageInput("photo");
    ASSERT_EQ(fakes.inputs.size(), 3u);
    // The elements are photo, nothing, photo for panels 0, 1 and 2. With element 0 gone, panel 0
    // is destroyed, panel 1 moves to "nothing" and so loses its data, and panel 2 moves to the
    // second photo, now at index 1.
    procedural.removeAt("sourcesInputs", 0);
    // A destroyed panel leaves a null entry behind, so the indices of the others keep their
    // meaning. The raw pointer first must not be used from here on.
    EXPECT_TRUE(fakes.inputs[0].isNull());
    EXPECT_FALSE(fakes.inputs[1].isNull());
    EXPECT_FALSE(fakes.inputs[2].isNull());
    EXPECT_FALSE(fakes.inputs[1]->data().isValid());
    EXPECT_EQ(fakes.inputs[2]->data(), procedural.getObjectAt("sourcesInputs", 1));

    view.setData(Object());
    EXPECT_TRUE(fakes.inputs[1].isNull() && fakes.inputs[2].isNull()) << "cleared";
    EXPECT_TRUE(group(view, "inputsGroup")->isHidden());
}

TEST_F(ProceduralViews, TheRandomSeedFollowsTheStrokeWireAndEditsRefreshTheDelegate)
{
    Qvx::ProceduralView view;
    FakeDynamicStrokeView stroke;
    stroke.setData(procedural);
    view.setDynamicStrokeView(&stroke);
    view.setData(procedural);
    EXPECT_FALSE(group(view, "dynamicStrokeGroup")->isHidden());
    stroke.switchRandomSeedWire(true);
    // The fallback given to value is the opposite of what is expected, so a missing "$randomseed"
    // entry fails the check instead of slipping through.
    EXPECT_EQ(fakes.tweaks->enabledTweaks.value(QStringLiteral("$randomseed"), true), false);
    stroke.switchRandomSeedWire(false);
    EXPECT_EQ(fakes.tweaks->enabledTweaks.value(QStringLiteral("$randomseed"), false), true);

    FakeTweaksDelegate* delegate = fakes.delegate;
    tint.setPrimitive("value", Primitive(Float3(1.f, 1.f, 1.f)));
    EXPECT_EQ(delegate->refreshes, 1);
    // One changed tweak refreshes the delegate once but updates visibility for tint, count, photo
    // and name, since the value of one input can decide whether another is shown.
    EXPECT_EQ(delegate->visibilityUpdates, 4) << "every input of the graph";

    view.insertWidget(new QWidget);
    auto* second = new QWidget;
    view.insertWidget(second);
    auto* layout = static_cast<QBoxLayout*>(view.layout());
    // The first widget sits directly after infoGroup and the second after that, so inserted
    // widgets keep the order of the calls.
    EXPECT_EQ(layout->indexOf(second), layout->indexOf(group(view, "infoGroup")) + 2);

    view.setEmbedded(true);
    EXPECT_TRUE(view.isEmbedded());
}

} // namespace
} // namespace ViewsTest
