// The compare-mask panel of an effect in the first layer of the application's document (channels "color" and
// "height"): operand and operation choices as named steps of the project's history that "Edit > Undo" reverses,
// the rows each choice shows, two constants as one narrow bin each in the histogram, histograms left alone while
// the panel is hidden, and a refresh of something else logged with the widgets kept.

#include "views/src/EffectCompareOpView.h"

#include "AppDocument.h"
#include "SliderGestures.h"
#include "datautils/src/ActionBuilders.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/Slider.h"
#include "views/src/Histogram.h"
#include "views/src/HistogramDisplayOptions.h"
#include "views/src/HistogramView.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace ViewsTest {
namespace {

// Works the panel through its own combo boxes, operation menu and slider, then reads the result
// back from the effect, the undo history and the visible rows. Widgets are found by object name,
// and a choice is made by its stored value, not its position in the list. SetUp leaves the panel
// hidden, so visibility is asked relative to the panel. Only the histogram test puts it on screen,
// because the bars are drawn only then.
class EffectCompareOpViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        effect = Qvx::createCompareFilter(doc.context, false);
        doc.layer(0).getObject("actions").appendObject("items", effect);
        view = std::make_unique<Qvx::EffectCompareOpView>();
        view->setData(effect);
    }
    void TearDown() override
    {
        // The panel refers to an effect in the document, so it goes before the base fixture is
        // taken down.
        view.reset();
        AppDocument::TearDown();
    }

    Qvx::ComboBox* combo(const char* name) const { return view->findChild<Qvx::ComboBox*>(QLatin1String(name)); }
    QWidget* part(const char* name) const { return view->findChild<QWidget*>(QLatin1String(name)); }
    // Tells whether the part would be visible if the panel were. A plain isVisible() would be
    // false for every part while the panel itself is hidden.
    bool shown(const char* name) const { return part(name)->isVisibleTo(view.get()); }
    void choose(const char* name, int value) const
    {
        Qvx::ComboBox* box = combo(name);
        // The value is looked up in the item data. A value that is not in the list gives index -1,
        // which clears the selection, and choosing the current value again emits no change and so
        // makes no step.
        box->setCurrentIndex(box->findData(value));
    }
    int stored(const char* member) const { return int(effect.getPrimitive(member).enumValue().value); }

    Object effect;
    std::unique_ptr<Qvx::EffectCompareOpView> view;
};

// A row per choice: operands and operation, then what the panel shows.
TEST_F(EffectCompareOpViews, EachChoiceIsOneStepAndShowsItsRows)
{
    struct Case
    {
        int left, right, operation;
        bool channel, constant, tolerance, same;
    };
    // Each row starts from the state the previous one left. In these rows the channel is enabled
    // when either operand is 0 or 1, the constant is shown when either is 2, the tolerance only
    // for operation 0, and the warning when both operands are equal.
    const Case cases[] = {
        { 0, 1, 0, true, false, true, false },
        { 1, 1, 0, true, false, true, true },
        { 2, 3, 0, false, true, true, false },
        { 2, 2, 1, false, true, false, true },
        { 3, 0, 2, true, false, false, false },
    };
    for (const Case& c : cases) {
        const int before = undo()->index();
        choose("operandLeft", c.left);
        choose("operandRight", c.right);
        // The operation is chosen from a menu whose actions carry the value as data. It is
        // triggered only when it differs from the stored one.
        for (QAction* action : part("operation")->findChild<QMenu*>()->actions())
            if (action->data().toInt() == c.operation && stored("operation") != c.operation)
                action->trigger();
        EXPECT_EQ(stored("operandLeft"), c.left);
        EXPECT_EQ(stored("operandRight"), c.right);
        EXPECT_EQ(stored("operation"), c.operation);
        // Three is the upper limit: two operands and one operation. A row may need fewer, as the
        // second one does, where only the left operand changes from 0 to 1.
        EXPECT_LE(undo()->index() - before, 3) << "one step per change";
        EXPECT_EQ(part("layerChannel")->isEnabled(), c.channel) << c.left << c.right;
        EXPECT_EQ(shown("constantValue"), c.constant) << c.left << c.right;
        EXPECT_EQ(shown("tolerance"), c.tolerance) << c.operation;
        EXPECT_TRUE(shown("hardness"));
        EXPECT_EQ(shown("labelSameOperand"), c.same);
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("operandLabel"))->text(),
            c.same ? QStringLiteral("Compare <font color='#ef4e03'>*</font>") : QStringLiteral("Compare"));
    }
    const QStringList texts = [&] {
        QStringList out;
        for (int i = 0; i < undo()->count(); ++i)
            out << undo()->text(i);
        return out;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Change left operand")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Change right operand")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Change operation")));
    // The index counts the applied steps, so the latest one sits just below it. The last row went
    // from 2, 2, 1 to 3, 0, 2 and changed the operation last.
    ASSERT_EQ(undo()->text(undo()->index() - 1), QStringLiteral("Change operation"));
    undoByAction();
    EXPECT_EQ(stored("operation"), 1) << "back to (lesser than)";
    // Takes back the right operand, from 0 to 2. The left one is still 3, so the constant is shown
    // again because of the right operand alone.
    undoByAction();
    EXPECT_EQ(stored("operandRight"), 2);
    EXPECT_TRUE(shown("constantValue")) << "the panel follows the undo";
}

TEST_F(EffectCompareOpViews, TwoConstantsAreOneNarrowBinEachOnceThePanelIsShown)
{
    // Set directly on the effect before the panel is shown, so the first histogram already has a
    // known centre.
    effect.setPrimitive("constantValue", Primitive(0.5f));
    choose("operandLeft", 2);
    choose("operandRight", 2);
    auto* histogram = view->findChild<Qvx::HistogramView*>(QStringLiteral("histogramView"));
    EXPECT_FALSE(histogram->histogram()) << "nothing is drawn while hidden";
    view->resize(400, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // This pointer keeps the histogram of this moment. The check after the drag asks the view
    // again, because the moved bar has to be read from its current histogram.
    const QSharedPointer<const Qvx::Histogram> shownHistogram = histogram->histogram();
    ASSERT_TRUE(shownHistogram);
    EXPECT_EQ(histogram->displayOptions()->component(), 6);
    // Both operands read the same constant, so the two components must be identical.
    for (int component : { 1, 2 }) {
        const Qvx::HistogramComponent& bar = shownHistogram->componentAt(component);
        // One bin holding the count 1. For 0.5 it reaches 1/256 to each side, from 0.49609375 to
        // 0.50390625.
        EXPECT_EQ(bar.bins, std::vector<int> { 1 });
        EXPECT_FLOAT_EQ(bar.rangeMin, 0.5f - 1.f / 256.f);
        EXPECT_FLOAT_EQ(bar.rangeMax, 0.5f + 1.f / 256.f);
    }

    const int before = undo()->index();
    dragSlider(view->findChild<Qvx::Slider*>(QStringLiteral("constantValue")));
    ASSERT_EQ(undo()->index(), before + 1) << "one merged step";
    EXPECT_EQ(undo()->text(before), QStringLiteral("Change constant value"));
    // Where the drag ends depends on the slider's size on screen, so the value is read back and
    // only required to differ from 0.5.
    const float moved = effect.getPrimitive("constantValue").floatValue();
    EXPECT_NE(moved, 0.5f);
    EXPECT_FLOAT_EQ(histogram->histogram()->componentAt(1).rangeMin, moved - 1.f / 256.f) << "the bar follows";
    undoByAction();
    EXPECT_FLOAT_EQ(effect.getPrimitive("constantValue").floatValue(), 0.5f);
}

TEST_F(EffectCompareOpViews, ARefreshOfSomethingElseIsLoggedAndKeepsTheWidgets)
{
    choose("operandLeft", 2);
    // A layer is passed where the panel expects its compare effect. The operand chosen above must
    // survive, and the refusal must show up in the log.
    view->setData(doc.layer(0));
    EXPECT_EQ(combo("operandLeft")->currentData().toInt(), 2);
    const QStringList lines = logLines();
    EXPECT_FALSE(lines.filter(QStringLiteral("Compare Mask View")).isEmpty()) << lines.join('\n').toStdString();
}

} // namespace
} // namespace ViewsTest
