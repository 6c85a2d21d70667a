// The geometry fill's two views: the layer stack panel on a fill action of the application's document and the
// tool bar's strip on the editor's tool (its own undo stack). One click on a mode is one "granularity" step,
// a refresh checks a button without a request, a colour pick is a "color" step, and the colour editor is
// replaced only when the edition target's in-mask answer flips.

#include "views/src/GeometryDecalView.h"

#include "AppDocument.h"
#include "k7widgets/src/ColorButton.h"
#include "views/src/ColorEditors.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ToolBarDecalParametersView.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

namespace ViewsTest {
namespace {

using Qvx::PaintData::Float3;

// Keeps one decal in the content of layer 0 and another in the mask of layer 1, so a test can
// switch between the two situations by changing the edition target and the view's data.
class GeometryDecalViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        decal = makeDecal();
        doc.layer(0).getObject("actions").appendObject("items", decal);
        // A handle to the hit stored in the document: what a view's request changes is read
        // through it, and writing through it acts as an edit from elsewhere.
        hit = decal.getObjectAt("hits", 0);
        Object mask = doc.context.createObject("DataStackActions");
        doc.layer(1).setObject("maskActions", mask);
        maskDecal = makeDecal();
        mask.appendObject("items", maskDecal);
        // Drops whatever steps the setup may have left, so the tests can expect exact counts and
        // read texts from index 0.
        undo()->clear();
    }
    // The hit starts at granularity 1, the mode of the "triangle" button, and gets no colour. That
    // is why undoing the first colour pick is expected to show zero.
    Object makeDecal()
    {
        Object made = doc.context.createObject("DataActionDecal");
        Object first = doc.context.createObject("DataDecalHitPunctual");
        first.setPrimitive("granularity", Primitive(Qvx::PaintData::EnumBase(1)));
        made.appendObject("hits", first);
        return made;
    }
    // Looks the button up by object name, so the names used in the tests must match those the
    // views give their buttons.
    static QToolButton* button(QWidget* view, const char* name)
    {
        return view->findChild<QToolButton*>(QLatin1String(name));
    }

    Object decal, hit, maskDecal;
};

// The modes used here are 0 for "polygon", 1 for "triangle" and 3 for "uvchunk"; the strip's test
// adds 2 for "element". The spy counts requests while the undo stack counts their effect, so a
// request that changed nothing and a change made without a request would both stand out.
TEST_F(GeometryDecalViews, OneClickIsOneGranularityStepAndARefreshChecksWithoutARequest)
{
    state->setEditionTarget(decal);
    Qvx::GeometryDecalView view;
    pair(&view);
    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    view.setData(decal);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(button(&view, "triangle")->isChecked());
    EXPECT_EQ(button(&view, "element")->toolTip(), QStringLiteral("Mesh fill"));
    EXPECT_EQ(button(&view, "uvchunk")->toolTip(), QStringLiteral("UV chunk fill"));

    QTest::mouseClick(button(&view, "triangle"), Qt::LeftButton);
    EXPECT_EQ(requests.count(), 0) << "the button already on";
    // This click changes two buttons, "triangle" going off and "polygon" coming on, yet a single
    // request may result. Answering both changes would make the count 2.
    QTest::mouseClick(button(&view, "polygon"), Qt::LeftButton);
    ASSERT_EQ(requests.count(), 1) << "the button switched off sends nothing";
    EXPECT_EQ(hit.getIntValue("granularity"), 0);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("granularity"));

    // An edit made elsewhere checks its button without a request.
    hit.setPrimitive("granularity", Primitive(Qvx::PaintData::EnumBase(3)));
    EXPECT_TRUE(button(&view, "uvchunk")->isChecked());
    EXPECT_FALSE(button(&view, "polygon")->isChecked());
    EXPECT_EQ(requests.count(), 1);
    // No button stands for 9, so "uvchunk" stays checked from the earlier 3 although the document
    // now holds another value.
    hit.setPrimitive("granularity", Primitive(Qvx::PaintData::EnumBase(9)));
    EXPECT_TRUE(button(&view, "uvchunk")->isChecked()) << "an unknown mode leaves the buttons";

    // A colour picked on the button is one "color" step of the panel.
    auto* colour = qobject_cast<Qvx::Color3Editor*>(view.colorEditor());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->widget()->toolTip(), QStringLiteral("Color selection"));
    // Emits the button's own signal as a finished pick would, without opening a colour dialog.
    emit colour->button()->valueChanged(Float3(0.25f, 0.5f, 1.f));
    EXPECT_EQ(hit.getPrimitive("color").float3Value(), Float3(0.25f, 0.5f, 1.f));
    // The two direct writes to the hit added no steps, so the colour is the second one, at index
    // 1.
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("color"));
    // Takes back the colour step only; the granularity step stays on the stack.
    undo()->undo();
    EXPECT_EQ(colour->color(), Float3::Zero()) << "the undo shows, and the same editor stays";
    EXPECT_EQ(view.colorEditor(), colour);
}

// No controller is paired here, because the test is about which editor the view builds and not
// about requests.
TEST_F(GeometryDecalViews, TheColourEditorIsReplacedOnlyWhenTheInMaskAnswerFlips)
{
    Qvx::GeometryDecalView view;
    state->setEditionTarget(decal);
    view.setData(decal);
    Qvx::PrimitiveEditor* first = view.colorEditor();
    ASSERT_NE(qobject_cast<Qvx::Color3Editor*>(first), nullptr);
    view.reloadData();
    EXPECT_EQ(view.colorEditor(), first);

    // The target is changed before setData, so the view already finds the mask's answer when it
    // refreshes and chooses the grey editor.
    state->setEditionTarget(maskDecal);
    view.setData(maskDecal);
    ASSERT_NE(qobject_cast<Qvx::GrayScaleEditor*>(view.colorEditor()), nullptr);
    Qvx::PrimitiveEditor* grey = view.colorEditor();
    // A colour edit refreshes the view without changing the in-mask answer, so the pointer must
    // stay the same.
    maskDecal.getObjectAt("hits", 0).setPrimitive("color", Primitive(Float3(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(view.colorEditor(), grey);

    state->setEditionTarget(decal);
    view.setData(decal);
    EXPECT_NE(qobject_cast<Qvx::Color3Editor*>(view.colorEditor()), nullptr);
}

// The decal has no "hits" entry, so the buttons and the colour view have no object to address.
TEST_F(GeometryDecalViews, WithoutAHitTheLookupIsLoggedAndAClickSendsNothing)
{
    Object empty = doc.context.createObject("DataActionDecal");
    doc.layer(2).getObject("actions").appendObject("items", empty);
    undo()->clear();
    Qvx::GeometryDecalView view;
    pair(&view);
    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    view.setData(empty);
    // Asks for at least one line, leaving open how often the view repeats the lookup during a
    // refresh.
    EXPECT_GE(logLines().filter(QStringLiteral("Decal view")).size(), 1);
    EXPECT_FALSE(view.colorView()->data().isValid());
    button(&view, "element")->click();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(undo()->count(), 0);
}

// The tool lives in its own data context and the strip is connected to a separate controller. The
// edition target is still set, to a decal outside any mask, and the strip is expected to offer the
// colour editor.
TEST_F(GeometryDecalViews, TheStripWritesTheToolsFirstHitOnItsControllersStack)
{
    state->setEditionTarget(decal);
    Qvx::DataContext tools;
    Object tool = tools.createObject("DataActionDecal");
    Object toolHit = tools.createObject("DataDecalHitPunctual");
    tool.appendObject("hits", toolHit);
    // The stack, the controller and the strip are declared in this order so that they are
    // destroyed in reverse: the strip goes before the controller, and the controller before the
    // stack it was given.
    QUndoStack own;
    Qvx::DataController stripController(&own);
    Qvx::ToolBarDecalParametersView strip;
    Qvx::connectSlotsByName(&strip, &stripController);
    strip.setData(tool);
    EXPECT_EQ(strip.objectName(), QStringLiteral("ToolBarDecalParametersView"));
    // The tool's hit was given no granularity, and the strip shows that as mode 0, "polygon".
    EXPECT_TRUE(button(&strip, "polygon")->isChecked());
    EXPECT_GE(strip.colorView()->minimumWidth(), 70);

    button(&strip, "element")->click();
    EXPECT_EQ(toolHit.getIntValue("granularity"), 2);
    ASSERT_EQ(own.count(), 1);
    EXPECT_EQ(own.text(0), QStringLiteral("granularity"));
    auto* colour = qobject_cast<Qvx::Color3Editor*>(strip.colorEditor());
    ASSERT_NE(colour, nullptr);
    emit colour->button()->valueChanged(Float3(1.f, 0.f, 0.f));
    EXPECT_EQ(toolHit.getPrimitive("color").float3Value(), Float3(1.f, 0.f, 0.f));
    EXPECT_EQ(own.text(1), QStringLiteral("color"));
    EXPECT_EQ(undo()->count(), 0) << "nothing reaches the project";

    // A tool without hits must log exactly one line. Since the filter runs over the collected log,
    // the count also shows that the earlier refreshes with a hit logged none.
    strip.setData(tools.createObject("DataActionDecal"));
    EXPECT_EQ(logLines().filter(QStringLiteral("toolbar decal parameters view")).size(), 1);
}

} // namespace
} // namespace ViewsTest
