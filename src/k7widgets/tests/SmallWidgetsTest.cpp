/*
 * Checks several small widgets and helpers: an on/off button, a label edited in place, a drop
 * zone, scrolling at the edges during a drag, and a blocker for keyboard shortcuts. Most tests
 * send events to widgets and compare state, signal counts and what a recording delegate was asked.
 * EditLabelWindow and DropFixture build the window and widgets that their tests share. Tests that
 * depend on focus or visibility show the window first. One drag test moves the real pointer of an
 * X display and skips itself on other platforms.
 */
#include "WidgetTestWindow.h"
#include "k7widgets/src/BoolWidget.h"
#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/KeyboardShortcutsBlocker.h"
#include "k7widgets/src/ScrollAreaTarget.h"
#include "k7widgets/src/WidgetTypes.h"

#include <QAction>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

TEST(BoolWidget, ReadsOnAndOffAndEmitsOnlyOnChange)
{
    // Comes before the spy and the QVariant property access, which both go through Qt's type
    // registry.
    registerWidgetTypes();
    BoolWidget widget;
    QSignalSpy changed(&widget, &BoolWidget::valueChanged);
    EXPECT_EQ(widget.button()->text(), QStringLiteral("Off"));
    EXPECT_EQ(widget.value(), 0u);
    // A nonzero number is stored as 1, so 7 reads back as 1 and the setValue(1) further down
    // changes nothing and emits nothing.
    widget.setValue(7);
    EXPECT_EQ(widget.value(), 1u);
    EXPECT_EQ(widget.button()->text(), QStringLiteral("On"));
    EXPECT_EQ(changed.count(), 1);
    widget.setValue(1);
    EXPECT_EQ(changed.count(), 1);
    // The user property is what panels bind.
    const QMetaProperty user = widget.metaObject()->userProperty();
    EXPECT_STREQ(user.name(), "value");
    EXPECT_STREQ(user.typeName(), "QVXUInt32");
    // Writing through the property takes the same effect as setValue(): the button's text changes
    // and a second signal is emitted.
    EXPECT_TRUE(widget.setProperty("value", QVariant::fromValue<QVXUInt32>(0)));
    EXPECT_EQ(widget.button()->text(), QStringLiteral("Off"));
    EXPECT_EQ(changed.count(), 2);
}

TEST(BoolWidget, AClickTogglesAndEmits)
{
    TestWindow window;
    auto* widget = new BoolWidget(&window);
    widget->setGeometry(10, 10, 120, 30);
    ASSERT_TRUE(window.showActive());
    QSignalSpy changed(widget, &BoolWidget::valueChanged);
    QTest::mouseClick(widget->button(), Qt::LeftButton);
    EXPECT_EQ(widget->value(), 1u);
    EXPECT_EQ(changed.count(), 1);
}

struct EditLabelWindow
{
    EditLabelWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        label = new EditLabel();
        label->setText(QStringLiteral("Layer 1"));
        other = new QLineEdit();
        layout->addWidget(label);
        layout->addWidget(other);
        layout->addStretch(1);
    }
    // Double clicks the label's text.
    void doubleClick(Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // The events go to the innermost QLabel in the order Qt delivers a double click: press,
        // release, double click, release. The button that changed is Left throughout; the
        // parameter sets which buttons count as held, so a test can add the right one.
        QLabel* inner = label->label()->label();
        sendMouse(inner, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, buttons);
        sendMouse(inner, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
        sendMouse(inner, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, buttons);
        sendMouse(inner, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    }
    // isVisible() is false for any child of a hidden window, so this can become true only once the
    // window is shown.
    bool editing() const { return label->lineEdit()->isVisible() && !label->label()->isVisible(); }

    TestWindow window;
    EditLabel* label;
    QLineEdit* other;
};

TEST(EditLabel, DoubleClickEditsWithTextSelectedAndReturnCommits)
{
    EditLabelWindow w;
    ASSERT_TRUE(w.window.showActive());
    QSignalSpy started(w.label, &EditLabel::startEdition);
    QSignalSpy finished(w.label, &EditLabel::textEditionFinished);
    // The label is as high as its line edit from the start, so swapping the two for an edition
    // does not move the widgets below. The height is compared again while editing.
    const int height = w.label->height();
    EXPECT_EQ(height, w.label->lineEdit()->sizeHint().height());

    w.doubleClick();
    ASSERT_TRUE(w.editing());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(w.label->lineEdit()->selectedText(), QStringLiteral("Layer 1"));
    EXPECT_TRUE(w.label->lineEdit()->hasFocus());
    EXPECT_EQ(w.label->lineEdit()->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(w.label->height(), height);

    // The old text is selected, so typing replaces it and the result is "Base" and not "Layer
    // 1Base".
    QTest::keyClicks(w.label->lineEdit(), QStringLiteral("Base"));
    QTest::keyClick(w.label->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(w.label->text(), QStringLiteral("Base"));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(w.label->lineEdit()->cursor().shape(), Qt::ArrowCursor);

    // Committing the unchanged text announces too.
    w.label->enterEdition();
    QTest::keyClick(w.label->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.label->text(), QStringLiteral("Base"));
    EXPECT_EQ(finished.count(), 2);
}

TEST(EditLabel, OnlyAPlainLeftDoubleClickOnAnEditableEnabledLabelEdits)
{
    EditLabelWindow w;
    ASSERT_TRUE(w.window.showActive());
    QSignalSpy started(w.label, &EditLabel::startEdition);
    w.doubleClick(Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(w.editing());
    w.label->setEditable(false);
    w.doubleClick();
    EXPECT_FALSE(w.editing());
    w.label->setEditable(true);
    w.label->setEnabled(false);
    w.doubleClick();
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(started.count(), 0);
    // A program can always start an edition.
    w.label->enterEdition();
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(started.count(), 1);
    // Disabling the widget leaves its editable flag alone: the inner label still reports true
    // although the widget is disabled and ignored the double click.
    EXPECT_EQ(w.label->label()->label()->property("editable"), QVariant(true));
}

TEST(EditLabel, EscapeCancelsSilently)
{
    EditLabelWindow w;
    ASSERT_TRUE(w.window.showActive());
    QSignalSpy finished(w.label, &EditLabel::textEditionFinished);
    w.label->enterEdition();
    QTest::keyClicks(w.label->lineEdit(), QStringLiteral("Other"));
    QTest::keyClick(w.label->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(w.editing());
    // The line edit gets the old text back as well as the label, so the rejected "Other" does not
    // return with the next edition.
    EXPECT_EQ(w.label->lineEdit()->text(), QStringLiteral("Layer 1"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Layer 1"));
    EXPECT_EQ(finished.count(), 0);
}

// Accepts names of letters only; the repair strips trailing digits.
class LettersValidator : public QValidator
{
public:
    State validate(QString& input, int&) const override
    {
        // The first character that is not a letter decides: "Base12" stops at the 1 and is
        // Intermediate, while "Ba-1" stops at the dash and is Invalid.
        for (QChar c : input)
            if (!c.isLetter())
                return c.isDigit() ? Intermediate : Invalid;
        return input.isEmpty() ? Intermediate : Acceptable;
    }
    void fixup(QString& input) const override
    {
        // Digits go from the end until a letter or nothing is left: "Base12" becomes "Base", which
        // is acceptable, but "12" becomes empty, which is still Intermediate.
        while (!input.isEmpty() && input.back().isDigit())
            input.chop(1);
    }
};

TEST(EditLabel, FocusLossRepairsOrCancels)
{
    EditLabelWindow w;
    LettersValidator validator;
    w.label->setValidator(&validator);
    ASSERT_TRUE(w.window.showActive());
    QSignalSpy finished(w.label, &EditLabel::textEditionFinished);

    // "Base12" is repaired to "Base", which commits.
    w.label->enterEdition();
    w.label->lineEdit()->setText(QStringLiteral("Base12"));
    // The reason matters: QLineEdit does not finish editing when focus leaves because of a window
    // change or a popup, but it does for a mouse click elsewhere.
    w.other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(w.label->text(), QStringLiteral("Base"));
    EXPECT_EQ(finished.count(), 1);

    // "12" cannot be repaired: the edition is cancelled.
    w.label->enterEdition();
    w.label->lineEdit()->setText(QStringLiteral("12"));
    w.other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(w.label->text(), QStringLiteral("Base"));
    EXPECT_EQ(w.label->lineEdit()->text(), QStringLiteral("Base"));
    EXPECT_EQ(finished.count(), 1);
}

// A delegate that records its calls and allows what it is told.
struct RecordingDropDelegate : DragAndDropDelegate
{
    // Returns a set of positions combined as bits, while canDrop() and drop() get a single
    // position out of it. Tests change allowed and accepting between events to steer the answers.
    int dropPositions(QDropEvent*, QObject* item) override
    {
        ++positionsAsked;
        lastItem = item;
        return allowed;
    }
    bool canDrop(QDropEvent*, QObject*, int position) override
    {
        asked.push_back(position);
        return accepting;
    }
    void drop(QDropEvent* event, QObject*, int position) override
    {
        dropped.push_back(position);
        event->acceptProposedAction();
    }
    int allowed = DragAndDropDelegate::OnItem | DragAndDropDelegate::AboveItem | DragAndDropDelegate::BelowItem;
    bool accepting = true;
    int positionsAsked = 0;
    QObject* lastItem = nullptr;
    std::vector<int> asked;
    std::vector<int> dropped;
};

TEST(DragAndDropWidget, PositionUnderThePoint)
{
    using D = DragAndDropDelegate;
    // The rows are for a height of 40 and stand in pairs around the borders: 7 and 8, 23 and 24
    // with three positions; 18 and 19, 8 and 9, 30 and 31 with two. A single allowed position
    // takes the whole height, and an empty set gives NoPosition.
    const int all = D::OnItem | D::AboveItem | D::BelowItem;
    const struct
    {
        int positions;
        int y;
        int expected;
    } rows[] = {
        { all, 0, D::AboveItem },
        { all, 7, D::AboveItem },
        { all, 8, D::OnItem },
        { all, 23, D::OnItem },
        { all, 24, D::BelowItem },
        { all, 39, D::BelowItem },
        { 0, 20, D::NoPosition },
        { D::OnItem, 0, D::OnItem },
        { D::AboveItem, 39, D::AboveItem },
        { D::BelowItem, 0, D::BelowItem },
        { D::AboveItem | D::BelowItem, 18, D::AboveItem },
        { D::AboveItem | D::BelowItem, 19, D::BelowItem },
        { D::OnItem | D::AboveItem, 8, D::AboveItem },
        { D::OnItem | D::AboveItem, 9, D::OnItem },
        { D::OnItem | D::BelowItem, 30, D::OnItem },
        { D::OnItem | D::BelowItem, 31, D::BelowItem },
    };
    for (const auto& row : rows)
        EXPECT_EQ(DragAndDropWidget::positionAt(row.positions, row.y, 40), row.expected)
            << "positions " << row.positions << " y " << row.y;
}

struct DropFixture
{
    DropFixture()
    {
        item = new QLabel(QStringLiteral("row"), &window);
        zone = new DragAndDropWidget(item, &window, &window);
        // The height of 40 matches the table of positions above, so y = 5, 15 and 30 mean above,
        // on and below.
        zone->setGeometry(10, 10, 200, 40);
        zone->setDelegate(&delegate);
        mime.setText(QStringLiteral("payload"));
    }
    bool send(QEvent::Type type, int y, Qt::DropAction action = Qt::CopyAction)
    {
        // A leave event cannot be refused, so the result true carries no information here.
        if (type == QEvent::DragLeave) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(zone, &leave);
            return true;
        }
        std::unique_ptr<QDropEvent> event;
        const QPoint pos(50, y);
        if (type == QEvent::DragEnter)
            event = std::make_unique<QDragEnterEvent>(pos, action, &mime, Qt::LeftButton, Qt::NoModifier);
        else if (type == QEvent::DragMove)
            event = std::make_unique<QDragMoveEvent>(pos, action, &mime, Qt::LeftButton, Qt::NoModifier);
        else
            event = std::make_unique<QDropEvent>(pos, action, &mime, Qt::LeftButton, Qt::NoModifier);
        // Clearing the flag first means that a true result can come only from the handling of the
        // event.
        event->setAccepted(false);
        QApplication::sendEvent(zone, event.get());
        return event->isAccepted();
    }
    // The indicator is read as a property by name; with none set the result is an empty string,
    // which is what the tests compare with.
    QString indicator() const { return zone->property("dropIndicator").toString(); }

    TestWindow window;
    QLabel* item;
    DragAndDropWidget* zone;
    RecordingDropDelegate delegate;
    QMimeData mime;
};

TEST(DragAndDropWidget, ShowsThePositionAndHandsTheDropOver)
{
    DropFixture f;
    QSignalSpy accepted(f.zone, &DragAndDropWidget::onAcceptedDrag);
    EXPECT_TRUE(f.send(QEvent::DragEnter, 20));
    EXPECT_EQ(f.delegate.lastItem, f.item);
    EXPECT_EQ(accepted.count(), 1);
    const struct
    {
        int y;
        const char* indicator;
    } moves[] = { { 5, "aboveItem" }, { 15, "onItem" }, { 30, "belowItem" } };
    for (const auto& move : moves) {
        EXPECT_TRUE(f.send(QEvent::DragMove, move.y));
        EXPECT_EQ(f.indicator(), QString::fromLatin1(move.indicator));
    }
    // A refused position clears the indicator, yet the move is accepted and reported.
    f.delegate.accepting = false;
    EXPECT_TRUE(f.send(QEvent::DragMove, 15));
    EXPECT_EQ(f.indicator(), QString());
    // One signal for the enter, three for the allowed moves and one for the refused move.
    EXPECT_EQ(accepted.count(), 5);
    EXPECT_EQ(accepted.last().at(0).toBool(), true);
    // The enter at 20 is missing from the list because it asks for the possible positions and not
    // canDrop(). The entries are above (2), on (1), below (4) and on (1) again for the refused
    // move.
    EXPECT_EQ(f.delegate.asked, (std::vector<int> { 2, 1, 4, 1 }));

    f.send(QEvent::Drop, 2);
    // At the drop, canDrop() is not asked again: the delegate still refuses at this point, yet
    // drop() is called with the position under y = 2.
    EXPECT_EQ(f.delegate.dropped, std::vector<int> { DragAndDropDelegate::AboveItem });
    EXPECT_EQ(accepted.last().at(0).toBool(), false);
    EXPECT_EQ(f.indicator(), QString());
    // Idle again: moves without a new enter ask nothing.
    f.send(QEvent::DragMove, 15);
    EXPECT_EQ(f.delegate.asked.size(), 4u);
}

TEST(DragAndDropWidget, RefusedOrLeftDragsShowNothing)
{
    DropFixture f;
    QSignalSpy accepted(f.zone, &DragAndDropWidget::onAcceptedDrag);
    f.delegate.allowed = 0;
    EXPECT_FALSE(f.send(QEvent::DragEnter, 20));
    EXPECT_FALSE(f.send(QEvent::DragMove, 20));
    EXPECT_EQ(accepted.count(), 0);
    // After a refused enter the zone stays idle, so the move that follows does not reach
    // canDrop().
    EXPECT_TRUE(f.delegate.asked.empty());

    f.delegate.allowed = DragAndDropDelegate::OnItem;
    EXPECT_TRUE(f.send(QEvent::DragEnter, 20));
    f.send(QEvent::DragMove, 20);
    EXPECT_EQ(f.indicator(), QStringLiteral("onItem"));
    f.send(QEvent::DragLeave, 0);
    EXPECT_EQ(f.indicator(), QString());
    f.send(QEvent::DragMove, 20);
    // The one entry is from before the leave; the move after it asks nothing until a new enter
    // arrives.
    EXPECT_EQ(f.delegate.asked.size(), 1u);

    // Without delegate, drags pass by.
    f.zone->setDelegate(nullptr);
    EXPECT_FALSE(f.send(QEvent::DragEnter, 20));
}

// A real drag from the row's own item onto its frame: refused before the delegate is asked for a move,
// asked for a copy. The drag is driven by the pointer of the display; a timer cancels it should the
// display not deliver.
TEST(DragAndDropWidget, ARowIsNeverMovedOntoItself)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    for (const Qt::DropAction action : { Qt::MoveAction, Qt::CopyAction }) {
        DropFixture f;
        ASSERT_TRUE(f.window.showActive());
        const QPoint start = f.item->mapToGlobal(QPoint(2, 2));
        const QPoint target = f.zone->mapToGlobal(QPoint(100, 20));
        auto xdotool = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
        // The real button has to be down before the drag starts, because the drag follows the
        // pointer and ends when that button is released.
        xdotool({ QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()) });
        xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
        QTest::qWait(50);
        int step = 0;
        QTimer driver;
        // exec() blocks in its own event loop until the drag ends, so the pointer is moved from a
        // timer that fires inside that loop.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            ++step;
            if (step <= 4) {
                // Four moves approach the target in steps of 2 pixels, from 6 to its left up to
                // the target itself, and the fifth tick releases the button. If the drag is still
                // running after 40 ticks of 50 ms, about two seconds, it is cancelled.
                xdotool({ QStringLiteral("mousemove"), QString::number(target.x() - 8 + 2 * step),
                    QString::number(target.y()) });
            } else if (step == 5) {
                xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
            } else if (step > 40) {
                QDrag::cancel();
            }
        });
        driver.start(50);
        // The drag's source is the zone's own item, which is how the zone can recognise a row
        // dropped onto itself. The QDrag is not deleted here, as Qt does that after the drag.
        auto* drag = new QDrag(f.item);
        auto* mime = new QMimeData;
        mime->setText(QStringLiteral("row"));
        drag->setMimeData(mime);
        drag->exec(action, action);
        driver.stop();
        // Releases the button again in case the drag ended before the fifth tick, so the next
        // round starts with it up.
        xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
        if (action == Qt::MoveAction) {
            // Not even the possible positions were asked for, so the move is turned down before
            // the delegate is involved.
            EXPECT_EQ(f.delegate.positionsAsked, 0);
            EXPECT_TRUE(f.delegate.dropped.empty());
        } else {
            EXPECT_GE(f.delegate.positionsAsked, 1);
            EXPECT_EQ(f.delegate.dropped.size(), 1u);
        }
    }
}

TEST(ScrollAreaTarget, EdgeZonesAreAFifthUpToFiftyPixels)
{
    // A fifth of 300 is 60 and is cut to 50, a fifth of 100 is 20, and 249 gives 49 because the
    // division drops the fraction.
    EXPECT_EQ(ScrollAreaTarget::edgeZone(300), 50);
    EXPECT_EQ(ScrollAreaTarget::edgeZone(100), 20);
    EXPECT_EQ(ScrollAreaTarget::edgeZone(249), 49);
}

TEST(ScrollAreaTarget, ScrollsWhileTheCursorRestsInAnEdgeZone)
{
    TestWindow window;
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 200, 300);
    auto* content = new QWidget();
    content->setFixedSize(180, 3000);
    area->setWidget(content);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 200, 300)));
    ScrollAreaTarget target(area);
    QScrollBar* bar = area->verticalScrollBar();

    // Disabled: nothing starts.
    QCursor::setPos(area->mapToGlobal(QPoint(100, 290)));
    // dragMoved() takes no position: the target looks at the global cursor, which therefore has to
    // be placed first. At y = 290 of 300 it lies in the bottom zone of 50 pixels.
    target.dragMoved();
    EXPECT_FALSE(target.isScrolling());

    target.setAutoScrollEnabled(true);
    target.dragMoved();
    EXPECT_TRUE(target.isScrolling());
    // Scrolling starts after a delay, so a cursor that merely crosses the zone does not move the
    // content. After 150 ms isScrolling() is already true but the bar still stands at 0.
    QTest::qWait(150);
    EXPECT_EQ(bar->value(), 0); // still waiting
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= 30; }, 1000));
    // The bar moves in steps of 10, so from 0 it can stop only on a multiple of 10.
    EXPECT_EQ(bar->value() % 10, 0);
    target.stopAutoScroll();
    const int stopped = bar->value();
    QTest::qWait(120);
    EXPECT_EQ(bar->value(), stopped);

    // In the middle the cursor rests without scrolling.
    QCursor::setPos(area->mapToGlobal(QPoint(100, 150)));
    target.dragMoved();
    // The state is checked after a wait longer than the one above, so a scroll that was merely
    // delayed would have shown up.
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), stopped);
    EXPECT_FALSE(target.isScrolling());

    // At the top, it scrolls back and stops at the end of the range.
    QCursor::setPos(area->mapToGlobal(QPoint(100, 5)));
    target.dragMoved();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 3000));
    // Once the bar is at 0 the scrolling ends by itself, without a call to stopAutoScroll() or
    // another move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target.isScrolling(); }, 500));
}

TEST(KeyboardShortcutsBlocker, TheApplicationKeepsASingleInstance)
{
    // The caller owns the blocker, and instance() is a plain pointer to it. While it lives a
    // second createInstance() gives null, and destroying it sets instance() back to null.
    std::unique_ptr<KeyboardShortcutsBlocker> blocker = KeyboardShortcutsBlocker::createInstance();
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(KeyboardShortcutsBlocker::instance(), blocker.get());
    EXPECT_EQ(KeyboardShortcutsBlocker::createInstance(), nullptr);

    QLineEdit edit;
    auto* action = new QAction(&edit);
    action->setShortcut(QKeySequence(Qt::Key_F8));
    edit.addAction(action);
    int fired = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    int pressed = 0;
    struct KeyCounter : QObject
    {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The type is checked before the cast, because only key events may be read as
            // QKeyEvent.
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F8)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &pressed;
    edit.installEventFilter(&counter);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // A shortcut of a widget fires only while its window is active, so without this the zero below
    // would prove nothing.
    QApplication::setActiveWindow(&edit);
    KeyboardShortcutsBlocker::installOnApplication();
    QTest::keyClick(&edit, Qt::Key_F8);
    KeyboardShortcutsBlocker::removeFromApplication();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(pressed, 1); // the key went to the focus widget
    // The same key without the blocker does fire the action, which shows that the zero before was
    // the blocker's work.
    QTest::keyClick(&edit, Qt::Key_F8);
    EXPECT_EQ(fired, 1);
    blocker.reset();
    EXPECT_EQ(KeyboardShortcutsBlocker::instance(), nullptr);
}

} // namespace
} // namespace Qvx::test
