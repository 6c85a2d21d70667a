/*
 * These tests cover picking a colour through a dialog, through a button with a popup editor, and
 * through the action that holds a widget inside a menu. Both the dialog and the popup run an event
 * loop of their own, so the tests queue a timer callback first and then make the blocking call.
 * Signal spies check how often a change is reported and in what order the button and its editor
 * learn of it. The meta types are registered before a colour is read from a signal or a property.
 */
#include "k7widgets/src/ColorButton.h"

#include "WidgetTestWindow.h"
#include "k7widgets/src/ColorDialog.h"
#include "k7widgets/src/ColorSlider.h"
#include "k7widgets/src/ColorWidget.h"
#include "k7widgets/src/WidgetAction.h"
#include "k7widgets/src/WidgetTypes.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using PaintData::Float3;

TEST(ColorDialog, OkAcceptsAndCancelKeepsTheEditedColour)
{
    registerWidgetTypes();
    // Both ways of closing run the same edit. They differ in the result code alone: Cancel does
    // not bring back the colour that was set before.
    for (const bool ok : { true, false }) {
        ColorDialog dialog(true);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("ColorDialog"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
        EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("widget")));
        EXPECT_TRUE(dialog.findChild<QLayout*>(QStringLiteral("colorWidgetZone")));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(buttons);
        QSignalSpy spy(&dialog, &ColorDialog::colorChanged);
        dialog.setColor(Float3(0.1f, 0.2f, 0.3f));
        EXPECT_EQ(spy.count(), 0);
        // exec blocks, so the edit is queued beforehand and runs as soon as the dialog's own loop
        // starts.
        QTimer::singleShot(0, &dialog, [&] {
            // Box 4 is the red channel, so 0.1 becomes 0.75 while green and blue stay. The value
            // 0.75 is exact in binary, which allows the comparison by equality.
            auto* box = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("spinBox4"));
            box->setValue(0.75);
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(dialog.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<Float3>(), Float3(0.75f, 0.2f, 0.3f));
        EXPECT_EQ(dialog.color(), Float3(0.75f, 0.2f, 0.3f)) << "ok " << ok;
    }
}

// The window is a member and the button its child, so the button goes with the window. The types
// are registered before the button is made.
struct ButtonFixture
{
    ButtonFixture()
    {
        registerWidgetTypes();
        auto* layout = new QVBoxLayout(&window);
        button = new ColorButton(&window);
        layout->addWidget(button);
    }
    bool show() { return window.showActive(QRect(100, 100, 80, 40)); }
    // Only direct children are searched, so a tool button deeper down, such as those of the colour
    // editor, cannot be mistaken for the swatch.
    QToolButton* swatch() const { return button->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly); }
    QColor swatchColour() const
    {
        // The centre pixel of a real grab is used, which tests the painted colour and stays clear
        // of the border.
        const QImage image = swatch()->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    TestWindow window;
    ColorButton* button = nullptr;
};

TEST(ColorButton, SetValueEmitsOnceBeforeLoadingTheEditorSilently)
{
    ButtonFixture f;
    ASSERT_TRUE(f.show());
    ColorWidget* editor = f.button->colorWidget();
    ASSERT_TRUE(editor);
    QList<Float3> editorWhenEmitted;
    QSignalSpy spy(f.button, &ColorButton::valueChanged);
    // The callback notes the editor's colour at the moment of the signal. It still holds the
    // initial black, which proves the order: first the signal, then the update of the editor.
    QObject::connect(f.button, &ColorButton::valueChanged, f.button, [&] { editorWhenEmitted << editor->color(); });
    QSignalSpy editorSpy(editor, &ColorWidget::colorChanged);
    f.button->setValue(Float3(0.2f, 0.4f, 0.6f));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(editorWhenEmitted.value(0), Float3(0, 0, 0)) << "emitted before the editor is loaded";
    EXPECT_EQ(editor->color(), Float3(0.2f, 0.4f, 0.6f));
    f.button->setValue(Float3(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(spy.count(), 1) << "the same colour emits nothing";
    f.button->setColor(QColor::fromRgbF(1.0, 0.0, 0.0, 0.25));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(f.button->value(), Float3(1, 0, 0)) << "the alpha is ignored";
    // After two changes of the button's colour the editor has sent nothing. If loading it did
    // emit, its signal could come back to the button as a user's edit.
    EXPECT_EQ(editorSpy.count(), 0);
    EXPECT_EQ(f.button->property("value").value<Float3>(), Float3(1, 0, 0));
    EXPECT_EQ(f.swatchColour(), QColor(Qt::red));

    // Linear mode shows the sRGB encoding on the swatch, clamped, and emits nothing.
    f.button->setLinearMode(true);
    f.button->setValue(Float3(0.5f, 0.5f, 0.5f));
    // Linear 0.5 encodes to about 0.735 in sRGB. The tolerance of 0.004 is about one step of an
    // 8-bit channel.
    EXPECT_NEAR(f.swatchColour().redF(), 0.735, 0.004);
    // The value leaves the range on purpose. On the swatch 2.0 is clamped to 255 and -1.0 to 0,
    // and 0.001 lies on the straight part of the curve: 0.001 × 12.92 = 0.01292, or 3 of 255. The
    // stored value stays unclamped.
    f.button->setValue(Float3(2.0f, -1.0f, 0.001f));
    const QColor wide = f.swatchColour();
    EXPECT_EQ(wide.red(), 255);
    EXPECT_EQ(wide.green(), 0);
    EXPECT_EQ(wide.blue(), qRound(0.01292 * 255));
    EXPECT_EQ(f.button->value(), Float3(2.0f, -1.0f, 0.001f)) << "stored as given";
    EXPECT_EQ(spy.count(), 4);
    // The count stays at four: two changes before linear mode and two within it. Switching the
    // mode changes how the colour is shown, not the colour.
    f.button->setLinearMode(false);
    EXPECT_EQ(spy.count(), 4);

    f.button->setColorDialogTitle(QStringLiteral("Negative colour"));
    EXPECT_EQ(f.button->label(), QStringLiteral("Negative colour"));
    EXPECT_EQ(f.button->property("label").toString(), QStringLiteral("Negative colour"));
}

TEST(ColorButton, ThePopupAppliesEveryChangeAtOnceAndClosesWhenTheButtonHides)
{
    ButtonFixture f;
    ASSERT_TRUE(f.show());
    // Blue is a saturated colour, so moving the hue slider really changes it. From black or grey
    // the hue would have no effect on the result.
    f.button->setValue(Float3(0.0f, 0.0f, 1.0f));
    QSignalSpy spy(f.button, &ColorButton::valueChanged);
    auto* menu = qobject_cast<QMenu*>(f.button->popup());
    ASSERT_TRUE(menu);
    bool frameFound = false;
    bool stillOpen = false;
    // While QMenu::exec runs: drag the hue slider in the popup, click the frame around the editor, then close.
    QTimer::singleShot(100, f.button, [&] {
        ASSERT_TRUE(menu->isVisible());
        QWidget* frame = menu->findChild<QWidget*>(QStringLiteral("pickerContainer"));
        frameFound = frame != nullptr;
        QWidget* wrapper = menu->findChild<QWidget*>(QStringLiteral("slider1_wrapper"));
        auto* slider = menu->findChild<ColorSlider*>(QStringLiteral("slider1"));
        ASSERT_TRUE(wrapper && slider);
        // The events go to the wrapper and not to the slider, so the slider's corner is first
        // converted to wrapper coordinates.
        const QPoint top = slider->mapTo(wrapper, QPoint(0, 0));
        // The press and the two moves are the three emissions expected below; the release adds
        // none.
        sendMouse(wrapper, QEvent::MouseButtonPress, top + QPoint(2, 10), Qt::LeftButton, Qt::LeftButton);
        sendMouse(wrapper, QEvent::MouseMove, top + QPoint(2, 40), Qt::NoButton, Qt::LeftButton);
        sendMouse(wrapper, QEvent::MouseMove, top + QPoint(2, 70), Qt::NoButton, Qt::LeftButton);
        sendMouse(wrapper, QEvent::MouseButtonRelease, top + QPoint(2, 70), Qt::LeftButton, Qt::NoButton);
        if (frame) {
            sendMouse(frame, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
            sendMouse(frame, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
        }
        // Pending events are handled before looking, so that a close queued by the click on the
        // frame would be noticed.
        QCoreApplication::processEvents();
        stillOpen = menu->isVisible();
        // Hiding the button must close the menu. This is also what ends the menu's loop and lets
        // the click that opened it return.
        f.button->hide();
    });
    f.swatch()->click();
    EXPECT_TRUE(frameFound);
    EXPECT_TRUE(stillOpen) << "a click on the frame around the editor leaves the menu open";
    EXPECT_FALSE(menu->isVisible()) << "hiding the button closed the popup";
    ASSERT_EQ(spy.count(), 3) << "one emission per change in the popup";
    EXPECT_EQ(f.button->value(), f.button->colorWidget()->color());
    EXPECT_NE(f.button->value(), Float3(0.0f, 0.0f, 1.0f));
}

// Counts the Enter presses a menu receives.
struct EnterCounter : QObject
{
    // The filter returns false, so the menu still receives the event. It counts Key_Enter, which
    // is a different key code from Key_Return.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)
            ++count;
        return false;
    }
    int count = 0;
};

TEST(WidgetAction, SwallowsPressesAndPostsEnterToEveryMenuShowingIt)
{
    WidgetAction action(nullptr);
    auto* widget = new QWidget();
    action.setWidget(widget);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The press is consumed, so the menu does not take it for a click on an item. Moves and double
    // clicks are passed on.
    EXPECT_TRUE(action.eventFilter(widget, &press));
    EXPECT_FALSE(action.eventFilter(widget, &move));
    EXPECT_FALSE(action.eventFilter(widget, &twice));

    QSignalSpy triggered(&action, &QAction::triggered);
    action.activate(QAction::Trigger); // in no menu: only the signal
    EXPECT_EQ(triggered.count(), 1);

    QMenu first;
    QMenu second;
    first.addAction(&action);
    second.addAction(&action);
    EnterCounter firstCount;
    EnterCounter secondCount;
    first.installEventFilter(&firstCount);
    second.installEventFilter(&secondCount);
    action.activate(QAction::Trigger);
    // The key events are still in the queue at this point. They arrive when the posted events are
    // sent, one for each of the two menus.
    EXPECT_EQ(firstCount.count + secondCount.count, 0) << "posted, not sent";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(firstCount.count, 1);
    EXPECT_EQ(secondCount.count, 1);
    first.removeAction(&action);
    second.removeAction(&action);
}

} // namespace
} // namespace Qvx::test
