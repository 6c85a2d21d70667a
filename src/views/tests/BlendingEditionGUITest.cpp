// The blending buttons of a row: what they show, the requests they emit, the stepping keys and wheel.

#include "views/src/BlendingEditionGUI.h"

#include "AppDocument.h"
#include "data/src/Struct.h"
#include "dataviews/src/AbstractDataView.h"
#include "k7widgets/src/Slider.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace ViewsTest {
namespace {

using Qvx::Struct;

// A row holding the two buttons; the editor emits through it.
class Row : public Qvx::AbstractDataView
{
public:
    // Both buttons are children of the row, which deletes them; the editor only receives pointers
    // to them.
    Row()
    {
        auto* layout = new QHBoxLayout(this);
        blending = new QToolButton(this);
        blending->setObjectName(QStringLiteral("blendingMode"));
        opacity = new QToolButton(this);
        opacity->setObjectName(QStringLiteral("opacity"));
        layout->addWidget(blending);
        layout->addWidget(opacity);
        // A row without data starts disabled; this one stands for a row showing its effect.
        setEnabled(true);
    }
    QToolButton* blending = nullptr;
    QToolButton* opacity = nullptr;

protected:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 0; }
};

class BlendingEditor : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Emptied first, so that the entry appended next is the one at index 0.
        fill.clearArray("perChannelBlending");
        entry = doc.context.createStruct("DataBlending");
        fill.appendStruct("perChannelBlending", entry);
        // Fetched back from the array, so the tests read and write the entry that sits in the
        // fill.
        entry = fill.getStructAt("perChannelBlending", 0);
        editor = std::make_unique<Qvx::BlendingEditionGUI>(row.blending, row.opacity, &row);
        pair(&row);
        show(2, 1.0f);
    }
    void TearDown() override
    {
        // The editor goes while the row, its buttons and the application state still exist.
        editor.reset();
        AppDocument::TearDown();
    }
    // Writes straight into the entry, past the undo stack, and then refreshes the editor. Tests
    // can therefore count undo steps from 0 after calling it.
    void show(int mode, float opacity)
    {
        entry.setPrimitive("blendingMode", Primitive(Qvx::PaintData::EnumBase(mode)));
        entry.setPrimitive("opacity", Primitive(opacity));
        editor->setBlending(entry);
    }
    int mode() const { return entry.getPrimitive("blendingMode").enumValue().value; }
    // Sends the event directly to the blending button, wherever the pointer is. A delta of 120 is
    // one notch of an ordinary wheel; smaller values imitate finer ones.
    void wheel(int delta)
    {
        QWheelEvent event(QPointF(5, 5), row.blending->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(row.blending, &event);
    }

    // Declared before the editor, so it is destroyed after it.
    Row row;
    Struct entry;
    std::unique_ptr<Qvx::BlendingEditionGUI> editor;
};

TEST_F(BlendingEditor, ShowsTheEntrysCodeAndPercentOrHidesBothButtons)
{
    EXPECT_EQ(row.blending->text(), QStringLiteral("Norm"));
    EXPECT_EQ(row.opacity->text(), QStringLiteral("100"));
    // One decimal is shown only where it is needed: 0.333 gives "33.3", while 0.25 gives "25" and
    // not "25.0".
    const std::pair<float, const char*> percents[] = { { 0.25f, "25" }, { 0.333f, "33.3" }, { 0.5f, "50" } };
    for (const auto& [opacity, text] : percents) {
        show(4, opacity);
        EXPECT_EQ(row.opacity->text(), QString::fromLatin1(text));
    }
    EXPECT_EQ(row.blending->text(), QStringLiteral("Mul"));

    editor->setBlending(Struct());
    // Asked relative to the row, and with isHidden() below, because the row is never shown here:
    // isVisible() would be false in either case.
    EXPECT_FALSE(row.blending->isEnabledTo(&row));
    EXPECT_FALSE(row.opacity->isEnabledTo(&row));
    EXPECT_TRUE(row.blending->isHidden());
    EXPECT_TRUE(row.opacity->isHidden());
    // 40 lies above 31, the highest mode in the menu. The buttons come back after the empty entry,
    // but the text stays empty.
    show(40, 1.0f);
    EXPECT_TRUE(row.blending->isEnabledTo(&row));
    EXPECT_FALSE(row.opacity->isHidden());
    EXPECT_EQ(row.blending->text(), QString()) << "a mode from a newer file has no code";
}

TEST_F(BlendingEditor, TheMenuListsEveryModeOnceBetweenSixSeparators)
{
    QMenu* menu = editor->blendingMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("blendingModeMenu"));
    EXPECT_EQ(row.blending->menu(), menu);
    EXPECT_EQ(row.blending->popupMode(), QToolButton::InstantPopup);
    int separators = 0;
    std::set<int> modes;
    // Both branches are cast to void because the conditional operator needs one common type.
    for (QAction* action : menu->actions())
        action->isSeparator() ? void(++separators) : void(modes.insert(action->data().toInt()));
    EXPECT_EQ(separators, 6);
    EXPECT_EQ(modes.size(), 32u);
    EXPECT_EQ(*modes.rbegin(), 31);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Normal"));
    EXPECT_EQ(editor->opacityMenu()->objectName(), QStringLiteral("opacityMenu"));
    EXPECT_EQ(row.opacity->menu(), editor->opacityMenu());
}

TEST_F(BlendingEditor, ChoosingMultiplyIsOneUndoStepSettingMode4)
{
    // In this signal, argument 1 is the field name and argument 2 the new value.
    QSignalSpy requests(&row, &Qvx::AbstractDataView::set_struct_primitive_requested);
    for (QAction* action : editor->blendingMenu()->actions())
        if (action->text() == QStringLiteral("Multiply"))
            action->trigger();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][1].toString(), QStringLiteral("blendingMode"));
    EXPECT_EQ(mode(), 4);
    ASSERT_EQ(undo()->count(), 1);
    undoByAction();
    EXPECT_EQ(mode(), 2);
}

struct Step
{
    int from;
    int key;
    int to; // -1: no request
};

class BlendingStep : public BlendingEditor, public ::testing::WithParamInterface<Step>
{
};

// Checks the request and the entry together: at either end of the menu, or from a mode outside it,
// there must be no request and the mode must stay.
TEST_P(BlendingStep, TheArrowsMoveOneMenuEntryWithoutWrapping)
{
    const Step& step = GetParam();
    show(step.from, 1.0f);
    QSignalSpy requests(&row, &Qvx::AbstractDataView::set_struct_primitive_requested);
    QTest::keyClick(row.blending, Qt::Key(step.key));
    if (step.to < 0) {
        EXPECT_EQ(requests.count(), 0);
        EXPECT_EQ(mode(), step.from);
    } else {
        EXPECT_EQ(requests.count(), 1);
        EXPECT_EQ(mode(), step.to);
    }
}

// Steps follow the order of the menu, not of the numbers: 7 lies between 3 and 10, and 25 comes
// right after 2. Right acts as Down and Left as Up.
const Step kSteps[] = {
    { 7, Qt::Key_Down, 10 }, // over the separator
    { 7, Qt::Key_Up, 3 }, { 2, Qt::Key_Right, 25 }, { 25, Qt::Key_Left, 2 }, { 2, Qt::Key_Up, -1 }, // the first entry
    { 28, Qt::Key_Down, -1 }, // the last entry
    { 40, Qt::Key_Down, -1 }, // not in the menu
};

// Names each case by its start and key, such as "From7Down". GoogleTest needs these names to be
// unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, BlendingStep, ::testing::ValuesIn(kSteps), [](const ::testing::TestParamInfo<Step>& info) {
        return "From" + std::to_string(info.param.from)
            + (info.param.key == Qt::Key_Down        ? "Down"
                    : info.param.key == Qt::Key_Up   ? "Up"
                    : info.param.key == Qt::Key_Left ? "Left"
                                                     : "Right");
    });

TEST_F(BlendingEditor, TheWheelStepsPerNotchOnlyWithTheFocus)
{
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    show(7, 1.0f);
    wheel(120);
    EXPECT_EQ(mode(), 7) << "without the focus the wheel is passed on";

    // A widget has the focus only in an active window, so the window is activated and waited for
    // before setFocus().
    row.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
    row.blending->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.blending->hasFocus(); }, 2000));
    // Partial deltas add up: 40 + 40 + 40 reaches 120, which moves one entry up, from 7 to 3.
    for (int i = 0; i < 3; ++i)
        wheel(40);
    EXPECT_EQ(mode(), 3) << "three notches of 40 are one step up";
    wheel(-120);
    EXPECT_EQ(mode(), 7);
    // The two turns of -80 would make -160 together, enough for a step down to 10. The leave event
    // between them clears the sum, and neither reaches 120 alone.
    wheel(-80);
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(row.blending, &leave);
    wheel(-80);
    EXPECT_EQ(mode(), 7) << "leaving the button drops a partial sum";
}

TEST_F(BlendingEditor, TheSliderEmitsTheOpacityAndARefreshSetsItSilently)
{
    QSignalSpy requests(&row, &Qvx::AbstractDataView::set_struct_primitive_requested);
    // The slider counts in percent and the entry in fractions, so 37 is requested as 0.37. Each
    // value is its own request, but the undo stack merges the three.
    for (double value : { 10.0, 20.0, 37.0 })
        editor->slider()->setValue(value);
    ASSERT_EQ(requests.count(), 3);
    EXPECT_EQ(requests[2][2].value<Primitive>().floatValue(), 0.37f);
    EXPECT_EQ(entry.getPrimitive("opacity").floatValue(), 0.37f);
    EXPECT_EQ(undo()->count(), 1) << "a drag of the slider is one step";

    // Cleared so that the count below covers only the refresh; a request from there would turn
    // showing a value into an edit.
    requests.clear();
    editor->setBlending(entry);
    EXPECT_EQ(editor->slider()->value(), 37.0);
    EXPECT_EQ(row.opacity->text(), QStringLiteral("37"));
    EXPECT_EQ(requests.count(), 0);
    undoByAction();
    // Back to the 1.0 set by the fixture, not to the 0.2 in the middle of the drag.
    EXPECT_EQ(entry.getPrimitive("opacity").floatValue(), 1.0f);
}

} // namespace
} // namespace ViewsTest
