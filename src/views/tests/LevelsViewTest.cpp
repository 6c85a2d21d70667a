// The levels view on a levels filter of the application's document, over a histogram the generator counts from a
// rendered texture, with the level strips start-up installs: the component list, the strips following the
// histogram's range, a gamma drag, Auto, Invert and Reset as single undo steps that "Edit > Undo" reverses, and
// the clamp box.

#include "views/src/LevelsView.h"

#include "HistogramRendering.h"
#include "datautils/src/ActionBuilders.h"
#include "k7widgets/src/ComboBox.h"
#include "views/src/HistogramDisplayOptions.h"
#include "views/src/HistogramView.h"
#include "views/src/InputSliders.h"
#include "views/src/OutputSliders.h"
#include "views/src/PanelFactories.h"
#include "views/src/PrimitiveEditor.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ViewRegistrations.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <random>

namespace ViewsTest {
namespace {

using Qvx::PaintData::Float3;

// The fixture puts a levels filter into the document and pairs a LevelsView with it. Tests act on
// the widgets, as a user would, then read results back from `levels`, the undo stack and
// `delegate->held`, where each histogram request lands.
class LevelsViews : public HistogramFixture
{
protected:
    void SetUp() override
    {
        HistogramFixture::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the code below would go on with a fixture that is not ready.
        if (IsSkipped())
            return;
        filter = Qvx::createLevelsFilter(doc.context, 0x1);
        fill.parent().appendObject("items", filter);
        levels = filter.getObject("levels");
        // Installed before the view is built, since the tests expect the view to carry start-up's
        // strips; inputStrip() and outputStrip() cast to those types.
        Qvx::installPanelFactories();
        view = std::make_unique<Qvx::LevelsView>();
        pair(view.get());
        view->setData(levels);
    }
    void TearDown() override
    {
        // The view goes first, while the factories and the document it was built on still exist.
        // After a skipped SetUp the pointer is null and the reset does nothing.
        view.reset();
        Qvx::PanelFactories::instance().reset();
        HistogramFixture::TearDown();
    }

    Float3 stored(const char* member) const { return levels.getFloat3Member(member); }
    // Writes straight to the document object and leaves no undo step, so a test can set starting
    // values and still expect the first user action to be step number one.
    void store(const char* member, const Float3& value) { levels.setPrimitive(member, Primitive(value)); }
    QWidget* container() const { return view->findChild<QWidget*>(QStringLiteral("histogram")); }
    QToolButton* button(const char* name) const { return view->findChild<QToolButton*>(QLatin1String(name)); }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < view->componentSelector()->count(); ++i)
            out << view->componentSelector()->itemText(i);
        return out;
    }
    void select(const QString& item)
    {
        // findText gives -1 for an absent item, which would clear the selection, so the item must
        // already be listed. Before a histogram arrives that holds for "Lum" alone.
        view->componentSelector()->setCurrentIndex(view->componentSelector()->findText(item));
    }

    // Shows the view, which asks for the histogram, and answers with red bytes 64 .. 191 (occupied range
    // 0.25 .. 0.75 over 256 bins), the other channels anywhere.
    TextureResult* showWithHistogram()
    {
        // The source is set while the view is still hidden, to show that the request waits for
        // show(). The returned result lets a test raise its dirty notice later; it is null when
        // the request count is wrong, because ASSERT macros cannot be used in a function that
        // returns a value.
        view->setHistogramSource(filter, 0x1);
        EXPECT_TRUE(delegate->held.empty()) << "hidden: nothing is generated";
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (delegate->held.size() != 1u) {
            ADD_FAILURE() << "showing asks for one histogram";
            return nullptr;
        }
        // The fixed seed repeats the same texels on each run. With 2048 texels over 128 red
        // values, both end bytes 64 and 191 turn up, which the exact 0.25 and 0.75 checks depend
        // on.
        std::mt19937 random(3);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<int> red(64, 191);
        std::vector<float> texels(64 * 32 * 4, 1.f);
        for (size_t i = 0; i < texels.size(); i += 4) {
            // Dividing by 255 makes the 8-bit texture hold the drawn byte again: 64 goes in as
            // 64/255 and is stored as 64. Alpha keeps its initial 1.
            texels[i] = float(red(random)) / 255.f;
            texels[i + 1] = float(byte(random)) / 255.f;
            texels[i + 2] = float(byte(random)) / 255.f;
        }
        TextureResult* result = answer(0, uploadTexture(64, 32, GL_RGBA8, texels));
        EXPECT_TRUE(view->histogramView()->histogram());
        return result;
    }

    // The cast yields null if the view holds some other kind of strip, so tests assert the pointer
    // before relying on it.
    Qvx::InputSliders* inputStrip() const { return dynamic_cast<Qvx::InputSliders*>(view->inputSliders()); }
    Qvx::OutputSliders* outputStrip() const { return dynamic_cast<Qvx::OutputSliders*>(view->outputSliders()); }
    // The user presses the handle `name` of `strip` and drags it to strip x `to`, through the halfway point.
    static void drag(Qvx::MultiSlider* strip, const char* name, int to)
    {
        // The start is read from the handle at the time of the call, so the drag still hits it
        // after earlier edits or a reload have moved it.
        const int from = strip->handle(QLatin1String(name))->position();
        const auto send = [strip](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
            const QPoint at(x, strip->height() / 2);
            QMouseEvent event(type, at, strip->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(strip, &event);
        };
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Two moves with the button held give the view two chances to send a request, which is
        // what lets a test tell one undo step per drag from one per move. Move events name no
        // button of their own and carry the held one in the button set.
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    Object filter, levels;
    std::unique_ptr<Qvx::LevelsView> view;
};

TEST_F(LevelsViews, WithoutAHistogramOnlyLumIsOfferedAndNothingCanBeUsed)
{
    EXPECT_EQ(view->objectName(), QStringLiteral("LevelsView"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Layer properties"));
    EXPECT_EQ(items(), QStringList { "Lum" });
    EXPECT_FALSE(container()->isEnabled());
    ASSERT_TRUE(inputStrip() && outputStrip()) << "start-up's strips";
    EXPECT_EQ(inputStrip()->objectName(), QStringLiteral("inputSliders"));
    EXPECT_EQ(outputStrip()->objectName(), QStringLiteral("outputSliders"));
    EXPECT_EQ(inputStrip()->parentWidget(), container());
    EXPECT_EQ(view->histogramView()->horizontalMargin(), 5);

    // The strips run over the histogram's range and follow its changes.
    view->histogramView()->displayOptions()->setRange(-1.f, 3.f);
    // Both strips are checked because each has its own handles, and a range change has to reach
    // them separately.
    for (Qvx::MultiSlider* strip : std::initializer_list<Qvx::MultiSlider*> { inputStrip(), outputStrip() }) {
        EXPECT_EQ(strip->handle(QStringLiteral("minimum"))->rangeMinimum(), -1.f);
        EXPECT_EQ(strip->handle(QStringLiteral("maximum"))->rangeMaximum(), 3.f);
    }
    EXPECT_EQ(outputStrip()->middleValue(), 0.f) << "the output strip has no middle";
    // Setting a middle value on the output strip has no effect: the getter still answers 0
    // afterwards.
    outputStrip()->setMiddleValue(0.5f);
    EXPECT_EQ(outputStrip()->middleValue(), 0.f);

    showWithHistogram();
    EXPECT_TRUE(container()->isEnabled());
    EXPECT_EQ(items(), (QStringList { "Colors", "RGB", "Red", "Green", "Blue", "Lum" }));
    EXPECT_EQ(view->componentSelector()->currentText(), QStringLiteral("Colors"));
    EXPECT_EQ(view->histogramView()->displayOptions()->component(), 7);

    // A dropped source drops the stored histogram; the drawing keeps the one it shares.
    view->setHistogramSource(Object(), 0x1);
    EXPECT_FALSE(container()->isEnabled());
    EXPECT_EQ(items(), QStringList { "Lum" });
    EXPECT_TRUE(view->histogramView()->histogram());
    EXPECT_EQ(undo()->count(), 0) << "showing writes nothing";
}

TEST_F(LevelsViews, AGammaDragIsOneUndoStepOfGammaOnly)
{
    showWithHistogram();
    Qvx::InputSliders* strip = inputStrip();
    ASSERT_TRUE(strip);
    Qvx::MultiSlider::Handle_* middle = strip->handle(QStringLiteral("middle"));
    QSignalSpy requests(view.get(), &Qvx::AbstractDataView::set_object_primitive_requested);
    // The stored gamma is 1, so this is a change of 0.0008, below the step at which the view sends
    // a request.
    middle->setValue(1.0008f);
    EXPECT_EQ(requests.count(), 0) << "within 0.001";

    // Three quarters of the way from the black handle to the white one is gamma 8.5.
    const int black = strip->handle(QStringLiteral("minimum"))->position();
    const int white = strip->handle(QStringLiteral("maximum"))->position();
    const int to = black + (white - black) * 3 / 4;
    // The pixel above is cut to a whole number, so the expected gamma is taken from the handle's
    // own mapping of that pixel and may differ a little from 8.5. The check against 4 makes sure
    // the target is well away from the starting 1.
    const float expected = strip->handle(QStringLiteral("middle"))->valueFromPosition(float(to));
    EXPECT_GT(expected, 4.f);
    drag(strip, "middle", to);
    ASSERT_GE(requests.count(), 2) << "each move of the drag asks";
    // Argument 1 of the request is the member name, so this shows that the drag writes no other
    // member.
    for (const QList<QVariant>& request : requests)
        EXPECT_EQ(request[1].toString(), QStringLiteral("gamma"));
    EXPECT_FLOAT_EQ(stored("gamma")[0], expected);
    EXPECT_EQ(stored("gamma")[0], stored("gamma")[2]) << "Colors edits the three components";
    ASSERT_EQ(undo()->count(), 1) << "the drag is one step";
    EXPECT_EQ(undo()->text(0), QStringLiteral("gamma"));
    EXPECT_FLOAT_EQ(strip->middleValue(), expected) << "the reload shows the stored value";

    std::unique_ptr<QAction> undoAction(undo()->createUndoAction(nullptr));
    undoAction->trigger();
    EXPECT_EQ(stored("gamma"), Float3(1.f, 1.f, 1.f));
    EXPECT_FLOAT_EQ(strip->middleValue(), 1.f) << "the undo shows on the handle";

    // The output ends are a step of their own.
    Qvx::OutputSliders* output = outputStrip();
    // The gamma step was undone above, so the stack index is 0. Pushing this edit discards the
    // undone step and moves the index to 1, and index - 1 names the newest step.
    drag(output, "maximum", output->handle(QStringLiteral("minimum"))->position() + 20);
    EXPECT_LT(stored("outputMaximum")[1], 1.f);
    EXPECT_EQ(undo()->text(undo()->index() - 1), QStringLiteral("outputMaximum"));
}

TEST_F(LevelsViews, AutoUnderRedChangesOnlyRedAndResetsGammaInOneStepThatUndoReverses)
{
    // Each component gets a different value, so a write to the wrong one would show. Storing
    // before the histogram is shown lets the sliders start from these values.
    store("inputMinimum", Float3(0.1f, 0.2f, 0.3f));
    store("inputMaximum", Float3(0.9f, 0.8f, 0.7f));
    store("gamma", Float3(0.5f, 0.6f, 0.7f));
    showWithHistogram();
    select(QStringLiteral("Red"));
    EXPECT_EQ(view->histogramView()->displayOptions()->component(), 1);
    EXPECT_FLOAT_EQ(inputStrip()->minimumValue(), 0.1f) << "the sliders show red";

    QTest::mouseClick(button("autoLevels"), Qt::LeftButton);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Auto level"));
    // Red bytes fill bins 64 to 191 of 256. The lower edge is 64/256 = 0.25 and the upper edge is
    // 192/256 = 0.75; green and blue keep what was stored.
    EXPECT_EQ(stored("inputMinimum"), Float3(0.25f, 0.2f, 0.3f));
    EXPECT_EQ(stored("inputMaximum"), Float3(0.75f, 0.8f, 0.7f));
    // Gamma returns to 1 in all three components, although red alone is selected.
    EXPECT_EQ(stored("gamma"), Float3(1.f, 1.f, 1.f));

    std::unique_ptr<QAction> undoAction(undo()->createUndoAction(nullptr));
    EXPECT_EQ(undoAction->text(), QStringLiteral("Undo Auto level"));
    undoAction->trigger();
    EXPECT_EQ(stored("inputMinimum"), Float3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(stored("inputMaximum"), Float3(0.9f, 0.8f, 0.7f));
    EXPECT_EQ(stored("gamma"), Float3(0.5f, 0.6f, 0.7f));

    // Colors takes all three components from their own histogram components.
    select(QStringLiteral("Colors"));
    QTest::mouseClick(button("autoLevels"), Qt::LeftButton);
    // Red has exact ends by construction. Green and blue are random over the whole byte range, so
    // their ends are checked loosely, near 0 and near 1.
    EXPECT_EQ(stored("inputMinimum")[0], 0.25f);
    EXPECT_LT(stored("inputMinimum")[1], 0.01f);
    EXPECT_GT(stored("inputMaximum")[2], 0.99f);
}

TEST_F(LevelsViews, InvertSwapsTheShownComponentAndResetOnDefaultsIsAnEmptyStep)
{
    showWithHistogram();
    select(QStringLiteral("Red"));
    QTest::mouseClick(button("invertOutput"), Qt::LeftButton);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Invert level"));
    // From the defaults, minimum 0 and maximum 1, the swap touches the first component alone,
    // giving (1, 0, 0) and (0, 1, 1).
    EXPECT_EQ(stored("outputMinimum"), Float3(1.f, 0.f, 0.f));
    EXPECT_EQ(stored("outputMaximum"), Float3(0.f, 1.f, 1.f));
    // Puts the defaults back, so that inverting under Lum starts from 0 and 1 in each component.
    undo()->undo();

    select(QStringLiteral("Lum"));
    QTest::mouseClick(button("invertOutput"), Qt::LeftButton);
    EXPECT_EQ(stored("outputMinimum"), Float3(1.f, 1.f, 1.f));
    EXPECT_EQ(stored("outputMaximum"), Float3(0.f, 0.f, 0.f));

    QTest::mouseClick(button("reset"), Qt::LeftButton);
    EXPECT_EQ(undo()->text(undo()->index() - 1), QStringLiteral("Reset level"));
    EXPECT_EQ(stored("outputMinimum"), Float3(0.f, 0.f, 0.f));

    // The spies are made after the first reset, so they count the second click alone. With the
    // values already at their defaults that click opens and closes a macro but requests no change.
    QSignalSpy starts(view.get(), &Qvx::AbstractDataView::startMacro);
    QSignalSpy ends(view.get(), &Qvx::AbstractDataView::endMacro);
    QSignalSpy requests(view.get(), &Qvx::AbstractDataView::set_object_primitive_requested);
    const int steps = undo()->count();
    QTest::mouseClick(button("reset"), Qt::LeftButton);
    EXPECT_EQ(starts.count(), 1);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(undo()->count(), steps) << "an empty macro is no step";
}

TEST_F(LevelsViews, TheClampBoxRequestsTheEnumThroughTheView)
{
    showWithHistogram();
    auto* box = qobject_cast<QCheckBox*>(view->clampInput()->editor()->widget());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Clamp"));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(levels.getPrimitive("clamp").enumValue().value, 1);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("clamp"));
    undo()->undo();
    EXPECT_EQ(levels.getPrimitive("clamp").enumValue().value, 0);
    EXPECT_FALSE(box->isChecked()) << "the undo shows";
    // The undo left the box unticked, so the first click ticks it and the second unticks it again.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(levels.getPrimitive("clamp").enumValue().value, 0) << "unticked asks for 0";

    // A float does not fit this enum member. The editor leaves the box as it was and the mismatch
    // is logged once under the view's name.
    view->clampInput()->editor()->setValue(Primitive(1.f));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(logLines().filter("Levels View").filter("DataPrimitive: type mismatch").size(), 1);
}

TEST_F(LevelsViews, AChangedInputImageIsCountedAgainWhileVisibleAndANewSourceAtOnce)
{
    TextureResult* result = showWithHistogram();
    ASSERT_TRUE(result);
    emit result->notifier.dirty();
    // Answered requests stay in `held`, so its size is the number of histograms asked for so far
    // and the index passed to answer() keeps counting up.
    EXPECT_EQ(delegate->held.size(), 1u) << "the notice is queued";
    QCoreApplication::processEvents();
    ASSERT_EQ(delegate->held.size(), 2u);
    answer(1, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 0.5f)));

    doc.addChannel(doc.stack, 0x80, 1);
    view->setHistogramSource(doc.fill(1), 0x80);
    // No event processing is needed here: unlike the dirty notice, a new source on a visible view
    // asks during the call itself.
    ASSERT_EQ(delegate->held.size(), 3u);
    answer(2, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 0.5f)));
    EXPECT_EQ(items(), QStringList { "Lum" }) << "a grey channel offers Lum alone";
    EXPECT_TRUE(container()->isEnabled());

    view->hide();
    view->setHistogramSource(filter, 0x1);
    EXPECT_EQ(delegate->held.size(), 3u) << "hidden, the source waits";
    view->show();
    // Showing the view again sends the request for the source set while it was hidden, the fourth
    // in this test.
    EXPECT_EQ(delegate->held.size(), 4u);
}

} // namespace
} // namespace ViewsTest
