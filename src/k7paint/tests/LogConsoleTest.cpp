/*
 * Follows a log line from the log manager through the console into a list model, and from there
 * into two views of that model: a dockable list window and a status bar announcer. The console
 * tests replace the log manager first, then build the shell host and after it the console, which
 * puts its dock and announcer into that host. The window and announcer tests feed a LogModel
 * directly and need no manager. Delivery, scrolling and dock changes go through the event loop, so
 * expectations on them follow drainEvents, while the announcer's pacing is stepped by calling its
 * timeout by hand.
 */
#include "k7paint/src/LogConsole.h"

#include "FakeShellHost.h"
#include "k7paint/src/LogModel.h"
#include "k7paint/src/LogWindow.h"
#include "k7paint/src/StatusBarUserMessage.h"
#include "k7widgets/src/ElidedLabel.h"
#include "testsupport/src/SharedClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using Qvx::LogModel;
using Qvx::LogSeverity;
using Qvx::StatusBarUserMessage;

namespace {

// A log manager of the test's own, so that buffering and replay start from a clean state.
struct FreshLogManager
{
    // An instance left by an earlier test is destroyed first, since its buffer would be replayed
    // into this test's console. Declare this object before the console, so that it is destroyed
    // after it.
    FreshLogManager()
    {
        Qvx::LogManager_::destroyInstance();
        Qvx::LogManager_::createInstance();
    }
    ~FreshLogManager() { Qvx::LogManager_::destroyInstance(); }
};

// Handling one event can post another or start a zero timer, so a few passes let such chains
// finish. Three is a fixed bound, not a wait for an empty queue.
void drainEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The text goes into the model as given. The "[channel]" prefix is the console's work, so tests
// that feed the model directly write it themselves where they want it.
LogModel::Entry line(const QString& text, LogSeverity severity)
{
    return { text, severity };
}

} // namespace

TEST(LogConsole, LinesArriveFromEveryThreadWithoutDebugSeveritiesAndReplayWithoutIRay)
{
    FreshLogManager manager;
    // No console exists yet, so the manager buffers both lines. Building the console replays them
    // and leaves out the IRay one, which makes "[Main] buffered main" row 0.
    Qvx::logWarning(QStringLiteral("IRay"), QStringLiteral("buffered iray"));
    Qvx::logInfo(QStringLiteral("Main"), QStringLiteral("buffered main"));
    // The console gets no argument, yet its dock and announcer end up in this host's window, so
    // the host has to exist first.
    FakeShellHost host;
    Qvx::LogConsole console;
    EXPECT_FALSE(Qvx::LogManager_::instance()->isBuffering());

    // The IRay channel is left out of the replay only, so this live line is kept, while the
    // DebugWarning is dropped. The last channel holds place markers, which would be filled in if
    // the line were built by chained QString::arg calls.
    std::thread worker([] {
        Qvx::logWarning(QStringLiteral("IRay"), QStringLiteral("live iray"));
        Qvx::LogManager_::instance()->log(LogSeverity::DebugWarning, QStringLiteral("Qt"), QStringLiteral("hidden"));
        Qvx::logError(QStringLiteral("50%2 %1"), QStringLiteral("multi\nline"));
    });
    // After the join the three log calls have returned, so an empty model proves queued delivery
    // and not a thread that has yet to run.
    worker.join();
    // Queued: nothing reaches the model before the main thread runs its events.
    EXPECT_EQ(console.model()->rowCount(), 0);
    drainEvents();

    LogModel* model = console.model();
    // Five lines were logged and two dropped, the buffered IRay one and the DebugWarning, which
    // leaves three.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->entry(model->index(0, 0)).text, QStringLiteral("[Main] buffered main"));
    EXPECT_EQ(model->entry(model->index(1, 0)).text, QStringLiteral("[IRay] live iray"));
    EXPECT_EQ(model->entry(model->index(1, 0)).severity, LogSeverity::Warning);
    // A "%2" in a channel stays as written; line breaks are kept in the model.
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), QStringLiteral("[50%2 %1] multi\nline"));
    // The model offers no colour of its own; the window paints lines from its colour properties.
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::ForegroundRole).isValid());
    // A flat list must report no children below a valid index, or views would take its rows for
    // branches.
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);

    // The window is docked at the bottom in both modes under its object name; the announcer is in the
    // status bar.
    auto* dock = host.window.findChild<QDockWidget*>(QStringLiteral("Log Window"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), console.window());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Log"));
    EXPECT_EQ(host.window.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    EXPECT_EQ(host.dockModes, 3);
    EXPECT_EQ(console.statusMessage()->parentWidget(), host.window.statusBar());
}

TEST(LogConsole, TheDockDrivesTheAnnouncerAndAClickOpensTheLogAtTheLine)
{
    FreshLogManager manager;
    FakeShellHost host;
    Qvx::LogConsole console;
    // A dock counts as visible only while its main window is, so without this the final isVisible
    // check could not pass.
    host.window.show();
    auto* dock = host.window.findChild<QDockWidget*>(QStringLiteral("Log Window"));
    ASSERT_NE(dock, nullptr);
    StatusBarUserMessage* message = console.statusMessage();

    dock->hide();
    drainEvents();
    EXPECT_EQ(message->displayMode(), StatusBarUserMessage::Visible);
    console.appendMessage(LogSeverity::Warning, QStringLiteral("Main"), QStringLiteral("look"));
    // Puts the appended line into the model at once, so the label can be checked without running
    // events.
    console.flush();
    EXPECT_EQ(message->label()->text(), QStringLiteral("[Main] look"));

    QSignalSpy clicked(message, &StatusBarUserMessage::messageClicked);
    QTest::mouseClick(message->label()->label(), Qt::LeftButton);
    // The filter sits on the elided label; the press reaches it through the inner label's parent chain.
    QTest::mousePress(message->label(), Qt::LeftButton);
    // Not an exact count, because the click and the press above can each emit the signal.
    ASSERT_GE(clicked.count(), 1);
    EXPECT_EQ(clicked.last().at(0).value<QModelIndex>().row(), 0);
    drainEvents();
    EXPECT_TRUE(dock->isVisible());
    // Opening the log reverses the first step: with the dock on screen the announcer steps aside.
    EXPECT_EQ(message->displayMode(), StatusBarUserMessage::Hidden);
}

TEST(LogWindow, AnErrorAlwaysScrollsOtherLinesOnlyAtTheBottomAndABurstScrollsOnce)
{
    LogModel model;
    Qvx::LogWindow window(&model);
    // Small enough that fifty lines overflow it; the check on maximum() below makes sure of that,
    // since with no scroll range value and maximum would both be 0 and prove nothing.
    window.resize(300, 120);
    window.show();
    for (int i = 0; i < 50; ++i)
        model.addMessage(line(QStringLiteral("line %1").arg(i), LogSeverity::Info));
    drainEvents();
    QScrollBar* bar = window.view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(window.scrollCount(), 1); // fifty lines, one scroll

    bar->setValue(0); // the user reads older lines
    const int before = window.scrollCount();
    // Neither severity may pull the view away from the lines being read; only an error does that,
    // further down.
    model.addMessage(line(QStringLiteral("info"), LogSeverity::Info));
    model.addMessage(line(QStringLiteral("warning"), LogSeverity::Warning));
    drainEvents();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(window.scrollCount(), before);

    model.addMessage(line(QStringLiteral("error"), LogSeverity::Error));
    drainEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(window.scrollCount(), before + 1);
}

TEST(LogWindow, CopyJoinsTheSelectionClearAsksNothingAndColoursFollowTheSheet)
{
    LogModel model;
    Qvx::LogWindow window(&model);
    for (const char* text : { "a", "b", "c", "d" })
        model.addMessage(line(QString::fromLatin1(text), LogSeverity::Info));
    auto* selection = window.view()->selectionModel();
    // Selected in the order 2, 0, 3. The copy gives "c\na\nd", so it follows the order of
    // selection and not that of the rows.
    selection->select(model.index(2, 0), QItemSelectionModel::Select);
    selection->select(model.index(0, 0), QItemSelectionModel::Select);
    selection->select(model.index(3, 0), QItemSelectionModel::Select);
    const auto copy = [&] { window.copyAction()->trigger(); };
    const auto text = [] { return QApplication::clipboard()->text(); };
    EXPECT_EQ(Qvx::readOwnCopy(copy, text), QStringLiteral("c\na\nd"));
    selection->clearSelection();
    // An empty selection yields an empty string.
    EXPECT_EQ(Qvx::readOwnCopy(copy, text), QString());

    // Clearing is a single model reset, done with no question asked although the action's text
    // ends in dots.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    window.clearAction()->trigger();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(window.clearAction()->text(), QStringLiteral("Clear..."));

    EXPECT_EQ(window.infoColor(), QColor(Qt::black));
    EXPECT_EQ(window.warningColor(), QColor(Qt::darkYellow));
    // A style sheet writes the "::" of a namespace as "--". The qproperty values are set when the
    // widget is polished, and as this window is never shown, the polish is asked for below.
    window.setStyleSheet(QStringLiteral("Qvx--LogWindow { qproperty-warningColor: #ffb91a; }"));
    window.ensurePolished();
    EXPECT_EQ(window.warningColor(), QColor(0xff, 0xb9, 0x1a));
}

TEST(LogWindow, LinesArePaintedInTheirSeverityColour)
{
    LogModel model;
    Qvx::LogWindow window(&model);
    window.setInfoColor(QColor(0, 0, 255));
    window.setWarningColor(QColor(0, 255, 0));
    window.setErrorColor(QColor(255, 0, 0));
    window.resize(200, 100);
    // Black falls into neither of the two pixel counts below, so only the text is counted.
    window.view()->setStyleSheet(QStringLiteral("QListView { background: #000000; font-size: 30px; }"));
    // Full block characters fill their cells, which gives large areas of plain text colour instead
    // of thin smoothed strokes.
    model.addMessage(line(QStringLiteral("\u2588\u2588\u2588\u2588"), LogSeverity::Warning));
    window.show();
    drainEvents();
    const QImage image = window.view()->viewport()->grab().toImage();
    int green = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The margins allow for smoothed edges. The warning's (0, 255, 0) counts as green,
            // whereas the info blue, the error red or a white highlight would land in the other
            // count.
            if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
                ++green;
            else if (c.red() > 200 || c.blue() > 200)
                ++other;
        }
    EXPECT_GT(green, 50);
    EXPECT_EQ(other, 0);
}

TEST(LogWindow, ShowRaisesTheDockAndBringsTheLineIntoView)
{
    LogModel model;
    for (int i = 0; i < 100; ++i)
        model.addMessage(line(QStringLiteral("line %1").arg(i), LogSeverity::Info));
    // On the heap because the dock takes ownership in setWidget, and the main window in turn
    // deletes the dock.
    auto* window = new Qvx::LogWindow(&model);
    window->show(QModelIndex()); // no dock: nothing happens
    EXPECT_FALSE(window->isVisible());

    QMainWindow main;
    auto* dock = new QDockWidget(QStringLiteral("Log"), &main);
    dock->setWidget(window);
    main.addDockWidget(Qt::BottomDockWidgetArea, dock);
    main.resize(400, 300);
    main.show();
    dock->hide();
    drainEvents();
    window->show(model.index(3, 0));
    drainEvents();
    EXPECT_TRUE(dock->isVisible());
    // A partly visible row is enough.
    EXPECT_TRUE(window->view()->viewport()->rect().intersects(window->view()->visualRect(model.index(3, 0))));
    // Showing a line leaves the selection alone, so it cannot change what a copy would take.
    EXPECT_TRUE(window->view()->selectionModel()->selectedIndexes().isEmpty());
}

TEST(StatusBarUserMessage, BurstsArePacedAndTheQueueKeepsTheLastTen)
{
    LogModel model;
    StatusBarUserMessage message(&model);
    // An info line is not announced and starts no pacing, but it still takes row 0 of the model.
    model.addMessage(line(QStringLiteral("[Main] info"), LogSeverity::Info));
    EXPECT_TRUE(message.label()->text().isEmpty());
    EXPECT_FALSE(message.isPacing());

    for (int i = 1; i <= 15; ++i)
        model.addMessage(line(QStringLiteral("[Main] error %1").arg(i), LogSeverity::Error));
    // The first error shows at once and starts the pacing. The other fourteen queue up, and the
    // limit of ten drops the oldest, errors 2 to 5.
    EXPECT_EQ(message.label()->text(), QStringLiteral("[Main] error 1"));
    EXPECT_TRUE(message.isPacing());
    EXPECT_EQ(message.queuedCount(), 10);
    EXPECT_EQ(message.label()->label()->property("messageType").toString(), QStringLiteral("error"));

    // The timer's ticks, in firing order: lines 6 to 15, then the end of pacing with the last one kept.
    for (int i = 6; i <= 15; ++i) {
        message.onTimeout();
        EXPECT_EQ(message.label()->text(), QStringLiteral("[Main] error %1").arg(i));
    }
    EXPECT_TRUE(message.isPacing());
    // The eleventh tick finds the queue empty: it ends the pacing and leaves the text standing.
    message.onTimeout();
    EXPECT_FALSE(message.isPacing());
    EXPECT_EQ(message.label()->text(), QStringLiteral("[Main] error 15"));
    // The info line holds row 0, so error 15 is in row 15.
    EXPECT_EQ(message.currentIndex().row(), 15);

    // A warning alone shows at once; the next one waits for the next tick.
    model.addMessage(line(QStringLiteral("[Main] first\n  warning"), LogSeverity::Warning));
    // The label has one line, so the break and the spaces after it become a single space.
    EXPECT_EQ(message.label()->text(), QStringLiteral("[Main] first warning"));
    EXPECT_EQ(message.label()->label()->property("messageType").toString(), QStringLiteral("warning"));
    model.addMessage(line(QStringLiteral("[Main] second"), LogSeverity::Warning));
    EXPECT_EQ(message.label()->text(), QStringLiteral("[Main] first warning"));
    message.onTimeout();
    EXPECT_EQ(message.label()->text(), QStringLiteral("[Main] second"));
}

TEST(StatusBarUserMessage, DisplayModesHoverClearAndReset)
{
    LogModel model;
    StatusBarUserMessage message(&model);
    message.show();
    model.addMessage(line(QStringLiteral("one"), LogSeverity::Warning));
    model.addMessage(line(QStringLiteral("two"), LogSeverity::Error));
    model.addMessage(line(QStringLiteral("three"), LogSeverity::Warning));
    // "one" is on display; "two" and "three" wait.
    ASSERT_EQ(message.queuedCount(), 2);

    // The dock shows: the newest waiting line at once, no pacing, the widget hidden.
    message.setDisplayMode(StatusBarUserMessage::Hidden);
    // The label jumps to the newest line, and "two" is dropped without being shown.
    EXPECT_EQ(message.label()->text(), QStringLiteral("three"));
    EXPECT_EQ(message.queuedCount(), 0);
    EXPECT_FALSE(message.isPacing());
    EXPECT_FALSE(message.isVisible());
    model.addMessage(line(QStringLiteral("four"), LogSeverity::Error));
    // While hidden, the label still follows the model, now without pacing, so it is current when
    // the widget returns.
    EXPECT_EQ(message.label()->text(), QStringLiteral("four"));
    EXPECT_FALSE(message.isPacing());
    message.setDisplayMode(StatusBarUserMessage::Visible);
    EXPECT_TRUE(message.isVisible());
    EXPECT_EQ(message.label()->text(), QStringLiteral("four"));

    QLabel* inner = message.label()->label();
    QEvent enter(QEvent::HoverEnter);
    // The event goes to the elided label, but the property is set on the inner one.
    QApplication::sendEvent(message.label(), &enter);
    EXPECT_EQ(inner->property("messageHovered"), QVariant(true));
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(message.label(), &leave);
    EXPECT_EQ(inner->property("messageHovered"), QVariant(false));
    // Hovered again, so that the reset below has something to undo.
    QApplication::sendEvent(message.label(), &enter);

    model.clear();
    EXPECT_TRUE(message.label()->text().isEmpty());
    EXPECT_EQ(inner->property("messageHovered"), QVariant(false));

    // With no text, hovering and clicking do nothing.
    QSignalSpy clicked(&message, &StatusBarUserMessage::messageClicked);
    QApplication::sendEvent(message.label(), &enter);
    QTest::mousePress(message.label(), Qt::LeftButton);
    EXPECT_EQ(inner->property("messageHovered"), QVariant(false));
    EXPECT_EQ(clicked.count(), 0);
}

TEST(LogWindow, RowsOnScreenTakeTheirLineBreaksIntoAccount)
{
    LogModel model;
    Qvx::LogWindow window(&model);
    window.resize(200, 400);
    model.addMessage(line(QStringLiteral("one"), LogSeverity::Info));
    model.addMessage(line(QStringLiteral("first\nsecond\nthird"), LogSeverity::Info));
    model.addMessage(line(QStringLiteral("last"), LogSeverity::Info));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Painting measures the rows on screen; a row taller than estimated asks for a new layout.
    for (int i = 0; i < 3; ++i) {
        // repaint() paints immediately, and the events that follow carry out the layout it asked
        // for.
        window.view()->viewport()->repaint();
        drainEvents();
    }
    QListView* view = window.view();
    const int single = view->visualRect(model.index(0, 0)).height();
    const int lineSpacing = view->fontMetrics().lineSpacing();
    // Three lines of text need at least two line spacings more than a row of one line.
    EXPECT_GE(view->visualRect(model.index(1, 0)).height(), single + 2 * lineSpacing);
    // The tall row does not stretch its neighbours: heights are kept per row.
    EXPECT_EQ(view->visualRect(model.index(2, 0)).height(), single);
    // Rows follow each other without overlapping.
    EXPECT_LE(view->visualRect(model.index(1, 0)).bottom(), view->visualRect(model.index(2, 0)).top());
}
