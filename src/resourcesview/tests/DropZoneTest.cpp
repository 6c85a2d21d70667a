// The resource slot on shown widgets: its look (centred or left-aligned lines, the icon at the display's ratio,
// the middle elision and the tool tip that follows the text), which drags it accepts, what a drop and a click
// give, the picker's grid sizes, search field and pages, and the anchor points a tool may take.

#include "ResourcesViewTestSupport.h"
#include "datautils/src/ReferenceHoverScope.h"
#include "datautils/tests/ToolDocument.h"
#include "k7applicationstate/src/K7AppState.h"
#include "resourcesview/src/AnchorListModel.h"
#include "resourcesview/src/DropZonePlugin.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "resourcesview/src/ResourcePicker.h"
#include "resourcesview/src/ResourcePickerWidgets.h"
#include "resourcesview/src/ResourcesFilter.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace ResourcesViewTest;
using A = AbstractResource;

// One flat colour, so that reading a single pixel is enough to recognise the icon later.
QPixmap solid(const QColor& color, int side = 16)
{
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    return pixmap;
}

// Runs `inspect` on the open pop-up menu once it shows, then closes it unless `inspect` did.
void whenMenuOpens(std::function<void(QMenu*)> inspect, bool* seen)
{
    // To be called before the click or popup() that opens the menu, since that call returns only
    // once the menu is closed; the timer still fires meanwhile. The polling goes on until some
    // menu shows, so one call can span several clicks that open nothing. `seen` must live until
    // then.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect, seen] {
        // Null when no pop-up is open or the open one is not a menu; the next tick tries again.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before `inspect` runs: its simulated clicks and key presses may process events,
        // and another tick would then inspect the same menu twice. The timer is deleted later
        // because its own signal is still being delivered.
        timer->stop();
        timer->deleteLater();
        *seen = true;
        inspect(menu);
        // A picked entry has closed the menu already. Without a pick it must be closed here, or
        // the call that opened it would keep the test waiting.
        if (menu->isVisible())
            menu->close();
    });
    timer->start();
}

// A zone whose filter admits textures, with a registry of two resources that pass (Ash, Birch) and
// one that does not (Rust, a mask).
struct DropZoneTest : ::testing::Test
{
    DropZoneTest()
    {
        ash = registry.add({ QStringLiteral("Ash"), "shelf", A::TEXTURE });
        birch = registry.add({ QStringLiteral("Birch"), "shelf", A::TEXTURE });
        rust = registry.add({ QStringLiteral("Rust"), "shelf", A::MASK });
        zone.setResourcesFilterName(&filter);
        zone.setGeometry(100, 100, 240, 48);
    }
    // False when the window did not get exposed in time. Visibility, pixmaps and mouse events are
    // checked only after this, as isVisible() stays false for children of a hidden window.
    bool show()
    {
        zone.show();
        zone.activateWindow();
        return QTest::qWaitForWindowExposed(&zone);
    }
    // The inner widget that takes the clicks and drags; events are sent to it and not to the zone
    // around it.
    QWidget* area() const { return zone.findChild<QWidget*>(QStringLiteral("dropzone")); }
    // Null when no child has both that type and that object name.
    template <typename T> T* part(const char* name) const { return zone.findChild<T*>(QString::fromLatin1(name)); }
    // The caller owns the result.
    static QMimeData* urls(const QList<QUrl>& list)
    {
        auto* data = new QMimeData;
        data->setUrls(list);
        return data;
    }

    ShelfRegistry registry;
    FakeResource* ash = nullptr;
    FakeResource* birch = nullptr;
    FakeResource* rust = nullptr;
    ResourcesFilter filter { QStringLiteral("Textures"), QString(), A::TEXTURE };
    // Declared last, so destroyed first: the zone holds a pointer to `filter` and must go before
    // it.
    DropZoneWidget zone;
};

// Walks one zone through its states in order: empty, text only, text with title, icon and buttons,
// a text too long for its line, and last a tool tip set from outside. Each step builds on the one
// before.
TEST_F(DropZoneTest, LinesAlignWithTheIconAndTheToolTipFollowsTheTextUntilTheCallerSetsOne)
{
    ASSERT_TRUE(show());
    EXPECT_EQ(zone.objectName(), QStringLiteral("Qvx__DropZoneWidget"));
    EXPECT_EQ(part<QToolButton>("advanced")->toolTip(), QStringLiteral("Advanced options"));
    auto* icon = part<QLabel>("icon");
    auto* title = part<QLabel>("title");
    auto* text = part<QLabel>("text");
    // An empty zone shows none of its optional parts, though the window itself is visible by now.
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(title->isVisible());
    EXPECT_FALSE(part<QToolButton>("clear")->isVisible());
    EXPECT_FALSE(part<QToolButton>("advanced")->isVisible());

    setToolTipIfChanged(&zone, QStringLiteral("Short"));
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(title->isVisible()) << "an empty title hides its line";
    // With neither icon nor title the text is centred; once they are set below, both lines move to
    // the left.
    EXPECT_EQ(text->alignment(), Qt::AlignCenter);
    EXPECT_EQ(zone.toolTip(), QStringLiteral("Short"));

    zone.setTitle(QStringLiteral("Base color"));
    zone.setIcon(QIcon(solid(Qt::red)));
    zone.setClearable(true);
    zone.setAdvancedOptionsVisible(true);
    EXPECT_TRUE(icon->isVisible());
    // The title is rich text: bold, with a line break after it.
    EXPECT_EQ(title->text(), QStringLiteral("<b>Base color</b><br/>"));
    EXPECT_EQ(text->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(title->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_TRUE(part<QToolButton>("clear")->isVisible());
    EXPECT_TRUE(part<QToolButton>("advanced")->isVisible());
    // The pixmap given was 16 pixels wide, so this size shows that it was scaled up.
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).size(), QSize(24, 24));

    // 6 + 200 + 4 = 210 characters, far more than a zone 240 pixels wide can show on one line. The
    // tool tip keeps the whole text, while the label keeps its start and end around an ellipsis.
    const QString longText = QStringLiteral("start_") + QString(200, QLatin1Char('x')) + QStringLiteral("_end");
    setToolTipIfChanged(&zone, longText);
    EXPECT_EQ(zone.toolTip(), longText);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("start_")));
    EXPECT_TRUE(text->text().endsWith(QStringLiteral("_end")));
    EXPECT_TRUE(text->text().contains(QChar(0x2026))) << "elided in the middle";
    // The elided text leaves at least 6 pixels of the label's width free.
    EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), text->width() - 6);

    // A tool tip set directly on the zone wins over the one that follows the text. Setting an
    // empty one gives the control back, so the next text shows up in the tool tip again.
    zone.setToolTip(QStringLiteral("the caller's"));
    setToolTipIfChanged(&zone, QStringLiteral("Other"));
    EXPECT_EQ(zone.toolTip(), QStringLiteral("the caller's"));
    zone.setToolTip(QString());
    setToolTipIfChanged(&zone, QStringLiteral("Again"));
    EXPECT_EQ(zone.toolTip(), QStringLiteral("Again"));
}

TEST_F(DropZoneTest, TheIconIsScaledToItsSizeInDevicePixels)
{
    ASSERT_TRUE(show());
    // The icon's only pixmap is smaller than the zone's size: the icon gives it as it is, the zone scales it.
    zone.setIcon(QIcon(solid(Qt::green, 16)));
    // Kept for its device pixel ratio too: at a ratio of 2 the 24 by 24 icon must have 48 by 48
    // pixels.
    const QPixmap shown = part<QLabel>("icon")->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(shown.size(), QSize(24, 24) * shown.devicePixelRatio());
    // At a ratio of 1 this is the middle of the scaled icon; it would be empty if the 16 pixel
    // image had merely been placed in a larger pixmap's corner and cut short of it.
    EXPECT_EQ(shown.toImage().pixelColor(12, 12), QColor(Qt::green));
    // A new size alone redraws the current icon; setIcon() need not be called again.
    zone.setIconSize(QSize(10, 10));
    EXPECT_EQ(part<QLabel>("icon")->pixmap(Qt::ReturnByValue).size(), QSize(10, 10) * shown.devicePixelRatio());
}

// Sends the events by hand, without a real drag, and runs the same data through enter and drop. A
// single bad URL refuses the whole drag: Ash would pass alone, but not together with Rust.
TEST_F(DropZoneTest, ADragIsAcceptedOnlyWhenEveryUrlNamesAResourceTheFirstTermAdmits)
{
    // Well-formed, but no resource was registered under it.
    const QUrl unregistered = QUrl(QStringLiteral("resource://shelf/Nothing"));
    struct Case
    {
        // Printed with a failed expectation to tell which row of the table it came from.
        const char* name;
        QList<QUrl> urls;
        bool withFilter;
        bool accepted;
    };
    const QList<Case> cases {
        { "all pass", { ash->resourceUrl().absolute(), birch->resourceUrl().absolute() }, true, true },
        { "one fails", { ash->resourceUrl().absolute(), rust->resourceUrl().absolute() }, true, false },
        { "an unregistered URL", { ash->resourceUrl().absolute(), unregistered }, true, false },
        { "no resource URL", { QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")) }, true, false },
        { "no filter", { ash->resourceUrl().absolute() }, false, false },
    };
    ASSERT_TRUE(show());
    QSignalSpy selected(&zone, &DropZoneWidget::resourceSelected);
    for (const Case& c : cases) {
        zone.setResourcesFilterName(c.withFilter ? &filter : nullptr);
        // The events only point to the data, so it is declared before them and outlives both.
        std::unique_ptr<QMimeData> data(urls(c.urls));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, {});
        // Starts out refused, so an accepted event can only be the zone's doing. The same goes for
        // the drop below.
        enter.ignore();
        QApplication::sendEvent(area(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.name;
        if (c.accepted) {
            // The drag offers copy and link, and the zone picks the link.
            EXPECT_EQ(enter.dropAction(), Qt::LinkAction) << c.name;
        }
        // Sent even after a refused enter, which a real drag would not do: this shows that the
        // drop checks the URLs by itself.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, {});
        drop.ignore();
        QApplication::sendEvent(area(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << c.name;
    }
    // Both signals come from the first case, the only accepted one with its two URLs; the four
    // refused cases add none, not even for the Ash they carry.
    ASSERT_EQ(selected.count(), 2) << "one signal per dropped resource, in order";
    EXPECT_EQ(selected.at(0).at(0).value<A*>(), ash);
    EXPECT_EQ(selected.at(1).at(0).value<A*>(), birch);
    EXPECT_EQ(zone.resourcesFilterName(), QString()) << "the last case left it without a filter";
    zone.setResourcesFilterName(&filter);
    EXPECT_EQ(zone.resourcesFilterName(), QStringLiteral("Textures"));
    // A name that matches no filter does not keep the previous one: the zone is left without a
    // filter.
    zone.setResourcesFilterName(QStringLiteral("no such filter"));
    EXPECT_EQ(zone.resourcesFilterName(), QString());
}

TEST_F(DropZoneTest, ALeftClickOpensThePickerAndItsChoiceComesOutOfTheZone)
{
    ASSERT_TRUE(show());
    QSignalSpy selected(&zone, &DropZoneWidget::resourceSelected);
    bool seen = false;

    // Other buttons, a disabled zone and a zone without filter open nothing.
    whenMenuOpens([](QMenu*) {}, &seen);
    // The timer armed above keeps running through these three clicks, as none of them opens a menu
    // for it to find.
    QTest::mouseClick(area(), Qt::RightButton, {}, QPoint(20, 20));
    zone.setEnabled(false);
    QTest::mouseClick(area(), Qt::LeftButton, {}, QPoint(20, 20));
    zone.setEnabled(true);
    zone.setResourcesFilterName(nullptr);
    QTest::mouseClick(area(), Qt::LeftButton, {}, QPoint(20, 20));
    // Five periods of the 10 ms timer, enough for it to notice a menu if one had opened.
    QTest::qWait(50);
    EXPECT_FALSE(seen);
    // With the filter back, the next click does open the picker, and the timer still waiting from
    // above closes it.
    zone.setResourcesFilterName(&filter);

    // Closed without a choice: nothing.
    QTest::mouseClick(area(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(seen) << "the click opened the picker (closed by the timer)";
    EXPECT_EQ(selected.count(), 0);

    // A click on the second cell of the grid picks Birch; the menu closes.
    seen = false;
    // The first timer stopped when it found its menu, so a second one is needed for the second
    // opening.
    whenMenuOpens(
        [](QMenu* menu) {
            QListView* grid = nullptr;
            for (QListView* view : menu->findChildren<QListView*>()) {
                // The grid is recognised by its dynamic property, so other list views in the menu
                // do not matter.
                if (view->property("resourcePicker").toBool())
                    grid = view;
            }
            // Inside the lambda a failed assertion only leaves the lambda; `seen` is true by then
            // and the menu is still closed afterwards.
            ASSERT_TRUE(grid);
            // Row 0 is Ash and row 1 Birch; Rust has no cell because the filter admits textures
            // only. The rectangle is in viewport coordinates, hence the click on the viewport.
            const QRect cell = grid->visualRect(grid->model()->index(1, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        },
        &seen);
    QTest::mouseClick(area(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(seen);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<A*>(), birch);
}

// Loads the application's own style sheet and compares rendered pixels, so a change of these
// colours in the sheet has to be repeated here.
TEST_F(DropZoneTest, TheStyleSheetColoursTheZone)
{
    QFile sheet(QStringLiteral(LIMNEX_RESOURCESVIEW_TESTS_DIR "/../../k7paint/resources/style.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    zone.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    setToolTipIfChanged(&zone, QStringLiteral("Select texture"));
    ASSERT_TRUE(show());
    // The pointer well outside the window (an earlier case may have left it over the zone, and a move to a
    // negative position is clamped to the screen, where the window may stand), and the hover gone.
    QCursor::setPos(zone.window()->frameGeometry().bottomRight() + QPoint(100, 100));
    QElapsedTimer clock;
    clock.start();
    // The hover state changes only when events are processed, so this polls for up to 5 seconds. A
    // hovered zone could be drawn in other colours than the ones at rest.
    while ((zone.underMouse() || area()->underMouse()) && !clock.hasExpired(5000))
        QTest::qWait(20);
    ASSERT_FALSE(area()->underMouse());
    const QImage rest = area()->grab().toImage();
    // Three pixels in from the left edge at half height: past the border, and clear of the short
    // centred text.
    EXPECT_EQ(rest.pixelColor(3, rest.height() / 2), QColor(QStringLiteral("#3c3c3c")));
    EXPECT_EQ(rest.pixelColor(0, rest.height() / 2), QColor(QStringLiteral("#4d4d4d"))) << "the border";
}

// A real drag of another process over the display: the zone takes the link and gives both resources.
TEST_F(DropZoneTest, DroppingTwoResourcesFromAnotherApplicationSelectsBoth)
{
    // The pointer is driven by xdotool, which talks to an X server; on other platforms the case is
    // skipped and not failed.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    // Moved away from the fixture's place so that it does not cover the point where the drag
    // begins, (90, 70).
    zone.setGeometry(400, 300, 240, 48);
    ASSERT_TRUE(show());
    QSignalSpy selected(&zone, &DropZoneWidget::resourceSelected);
    QProcess source;
    // The script's error output goes straight to the test's own, so a missing Python module can be
    // read there.
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source.start(python,
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/uri_drag_source.py"), QStringLiteral("40"), QStringLiteral("40"),
            ash->resourceUrl().absolute().toString(), birch->resourceUrl().absolute().toString() });
    ASSERT_TRUE(source.waitForStarted(5000));
    // QTRY_* return silently from a gtest body: wait with QTest::qWaitFor and check its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.canReadLine() || source.state() != QProcess::Running; }, 10000));
    // The wait above also ends when the script exits early. The line is then not "ready", and the
    // case stops here before any mouse button is pressed.
    ASSERT_EQ(source.readLine().trimmed(), QByteArray("ready")) << "PyQt5 (python3-pyqt5) runs the drag source";

    // Blocks until the tool has finished, so the steps reach the display in order.
    auto xdotool = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
    auto moveTo = [&](QPoint p) {
        xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
        // Lets this process handle its own drag events between two moves; the zone lives here, and
        // only the source is a separate process.
        QTest::qWait(30);
    };
    moveTo(QPoint(90, 70));
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    QTest::qWait(50);
    const QPoint target = area()->mapToGlobal(area()->rect().center());
    // Ten small moves instead of one jump, as a drag needs motion to start and to be followed. For
    // a target at (520, 324) the first step goes to (133, 95) and the tenth exactly to the target.
    for (int step = 1; step <= 10; ++step)
        moveTo(QPoint(90, 70) + (target - QPoint(90, 70)) * step / 10);
    // One more move inside the zone, so that the source has a fresh position over it before the
    // button is released.
    moveTo(target + QPoint(2, 0));
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected.count() == 2; }, 5000)) << selected.count();
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).value<A*>(), ash);
    EXPECT_EQ(selected.at(1).at(0).value<A*>(), birch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.canReadLine(); }, 5000));
    // 4 is the value of Qt::LinkAction: the source learns that its data was linked, not copied.
    EXPECT_EQ(source.readLine().trimmed(), QByteArray("done 4")) << "a link";
    // Gives the script time to end by itself; destroying a QProcess that still runs would kill it.
    source.waitForFinished(5000);
}

// A filter of n textures.
struct PickerTest : ::testing::Test
{
    // Registers the textures "T00", "T01" and so on. The padding to two digits keeps order by name
    // equal to order by number, as "T10" would otherwise come before "T2". The filter itself does
    // not count: it admits whatever textures the registry holds.
    ResourcesFilter textures(int n)
    {
        for (int i = 0; i < n; ++i)
            registry.add({ QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "shelf", A::TEXTURE });
        return ResourcesFilter(QStringLiteral("Textures"), QString(), A::TEXTURE);
    }

    ShelfRegistry registry;
};

TEST_F(PickerTest, TheGridSizeFollowsTheNumberOfResourcesWhenItOpens)
{
    // The seventh resource widens the grid from 174 to 227 pixels at the same height; with 13 it
    // is 280 wide and also taller, 188 instead of 128.
    const QList<std::pair<int, QSize>> cases {
        { 1, { 174, 120 } },
        { 6, { 174, 128 } },
        { 7, { 227, 128 } },
        { 13, { 280, 188 } },
        { 40, { 283, 240 } },
    };
    for (const auto& [n, size] : cases)
        EXPECT_EQ(ResourcePickerWidget::gridSize(n), size) << n;

    // On the real pop-up: 7 resources, and the search field that continues the usage term.
    ResourcesFilter filter = textures(7);
    ResourcePicker picker(&filter);
    bool seen = false;
    QSize grid;
    QString search;
    whenMenuOpens(
        [&](QMenu* menu) {
            ASSERT_TRUE(menu->findChild<QFrame*>(QStringLiteral("pickerContainer")));
            // setAnchors() was not called on this picker, so the resources are shown without tabs.
            EXPECT_FALSE(menu->findChild<QTabWidget*>()) << "no anchor page without anchors";
            for (QListView* view : menu->findChildren<QListView*>())
                grid = view->size();
            search = menu->findChild<QLineEdit*>()->text();
        },
        &seen);
    // Returns after the menu has closed, so the lambda may safely capture the locals above by
    // reference and their values can be checked right away.
    picker.popup(QPoint(200, 200));
    ASSERT_TRUE(seen);
    EXPECT_EQ(grid, QSize(227, 128));
    EXPECT_EQ(search, QStringLiteral("u:texture ")) << "the only term is the usage term";
    EXPECT_EQ(filter.termQuery(-1), QStringLiteral("u:texture ")) << "the field edits the term in place";
    // The menu was closed without a choice.
    EXPECT_EQ(picker.selectedResource(), nullptr);
}

// The query "n:none" matches nothing and the anchor model has no action, so neither page has
// anything to offer and the menu holds just one entry saying so.
TEST_F(PickerTest, AnEmptyFilterOffersNoResourcesAndNoAnchorPage)
{
    ResourcesFilter filter(QStringLiteral("Nothing"), QStringLiteral("n:none"), A::TEXTURE);
    ResourcePicker::Anchors anchors;
    ResourcePicker picker(&filter);
    picker.setAnchors(&anchors);
    bool seen = false;
    QStringList entries;
    whenMenuOpens(
        [&](QMenu* menu) {
            for (QAction* action : menu->actions())
                entries << action->text();
            EXPECT_FALSE(menu->findChild<QTabWidget*>());
        },
        &seen);
    picker.popup(QPoint(200, 200));
    ASSERT_TRUE(seen);
    EXPECT_EQ(entries, QStringList { QStringLiteral("No resources available") });
}

TEST_F(PickerTest, TypingNarrowsTheGridAndTheResetBringsTheDefaultTermBack)
{
    // Must outlive `filter`, which refers to it as its default when the reset button is clicked.
    const ResourcesFilter defaults = textures(7);
    ResourcesFilter filter(defaults); // its default is `defaults`, as the standard working filters have
    ResourcePicker picker(&filter);
    QSignalSpy picked(&picker, &ResourcePicker::resourceSelected);
    bool seen = false;
    int shownAfterTyping = -1;
    QString afterReset;
    whenMenuOpens(
        [&](QMenu* menu) {
            auto* search = menu->findChild<QLineEdit*>();
            QListView* grid = menu->findChildren<QListView*>().value(0);
            ASSERT_TRUE(search && grid);
            // The field has the focus from the start, so the user can type without clicking first.
            EXPECT_TRUE(search->hasFocus());
            // The typed text lands after the "u:texture " already in the field and narrows it
            // further: of T00 to T06 only T03 is left. The count is read right after the last key,
            // so the grid has to follow each key at once.
            QTest::keyClicks(search, QStringLiteral("T03"));
            shownAfterTyping = grid->model()->rowCount();
            EXPECT_EQ(filter.termQuery(-1), QStringLiteral("u:texture T03"));
            menu->findChild<QToolButton*>(QStringLiteral("reset"))->click();
            afterReset = search->text();
            // The first cell: the grid lists every texture again.
            QTest::mouseClick(
                grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        },
        &seen);
    picker.popup(QPoint(200, 200));
    ASSERT_TRUE(seen);
    EXPECT_EQ(shownAfterTyping, 1);
    // The default comes back without the trailing space that the field had when a picker opened on
    // the unedited filter.
    EXPECT_EQ(afterReset, QStringLiteral("u:texture"));
    EXPECT_EQ(filter.termQuery(-1), QStringLiteral("u:texture"));
    ASSERT_EQ(picked.count(), 1) << "before popup returned";
    // The picker remembers the very resource it announced, and still has it after the menu is
    // gone.
    EXPECT_EQ(picker.selectedResource(), picked.at(0).at(0).value<A*>());
    EXPECT_EQ(picker.selectedResource()->name(), QStringLiteral("T00"));
}

// Adds a document with two anchors and makes it the application's current one. "Dirt" sits among
// the layer's own actions and "Base" in its mask, so both place and label tell them apart.
struct AnchorsTest : PickerTest
{
    AnchorsTest()
    {
        // The application state is a singleton shared by the whole process: it is reset here and
        // again in the destructor, so that no case sees another's document.
        K7AppState::resetInstance();
        // Two anchors in the first layer, one in its mask, all below the third layer's fill.
        Object actions = doc.layer(0).getObject("actions");
        content = doc.append(actions, "items", "DataActionAnchor");
        content.setPrimitive("label", Primitive(std::string("Dirt")));
        // The mask stack has to be created and attached to the layer before an anchor can be
        // appended to it.
        Object mask = doc.context.createObject("DataStackActions");
        doc.layer(0).setObject("maskActions", mask);
        masked = doc.append(mask, "items", "DataActionAnchor");
        masked.setPrimitive("label", Primitive(std::string("Base")));
        K7AppState::instance()->setDocument(doc.document);
        // Icons of our own behind the style path, one colour each.
        QDir(dir.path()).mkpath(QStringLiteral("views/icons"));
        writeIcon(QStringLiteral("views/icons/anchor.svg"), QStringLiteral("#ff0000"));
        writeIcon(QStringLiteral("views/icons/anchor_mask.svg"), QStringLiteral("#0000ff"));
        // The temporary directory comes first, so its two icons win over bundled ones of the same
        // name; other "style:" files are still found under ":/".
        QDir::setSearchPaths(QStringLiteral("style"), { dir.path(), QStringLiteral(":/") });
    }
    ~AnchorsTest() override
    {
        // The search paths are global and the directory is deleted with the fixture, so they must
        // not keep pointing there.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        K7AppState::resetInstance();
    }
    // Writes a square of one colour. The directory in `name` must exist already, since opening a
    // file for writing does not create it.
    void writeIcon(const QString& name, const QString& colour)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' "
                                  "height='8' fill='%1'/></svg>")
                       .arg(colour)
                       .toUtf8());
    }
    // The middle pixel of the 8 by 8 icon; with one flat colour it identifies the file that was
    // loaded.
    static QColor iconColour(const QVariant& decoration)
    {
        return decoration.value<QIcon>().pixmap(8, 8).toImage().pixelColor(4, 4);
    }

    QTemporaryDir dir;
    DataUtilsTest::ToolDocument doc;
    Object content;
    Object masked;
};

// Follows one model through setAction() and update(): the first only notes the action, the second
// builds the rows. Rows therefore stay as they are when the document changes, and data() has to
// cope with an anchor that has left it.
TEST_F(AnchorsTest, TheModelListsTheAnchorsATheToolMayTakeWithTheirPlaceAndForgetsRemovedOnes)
{
    AnchorListModel model;
    model.update();
    EXPECT_EQ(model.rowCount(), 0) << "no action";
    model.setAction(doc.fill(2));
    EXPECT_EQ(model.rowCount(), 0) << "setAction alone does not refresh";
    model.update();
    ASSERT_EQ(model.rowCount(), 2);
    // A flat list: its rows have no children.
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
    // "Base" comes first although "Dirt" was added to the document before it.
    EXPECT_EQ(model.anchorAt(model.index(0)), masked) << "by label";
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("Base"));
    EXPECT_EQ(model.data(model.index(1)).toString(), QStringLiteral("Dirt"));
    EXPECT_EQ(iconColour(model.data(model.index(0), Qt::DecorationRole)), QColor(Qt::blue)) << "in the mask";
    EXPECT_EQ(iconColour(model.data(model.index(1), Qt::DecorationRole)), QColor(Qt::red));
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());

    // The anchor leaves the document while the list is shown.
    Object actions = doc.layer(0).getObject("actions");
    // Item 1 is "Dirt", which was appended behind the item the layer already had. The model is
    // deliberately not updated, so its row is still there but gives invalid data.
    actions.removeAt("items", 1);
    EXPECT_FALSE(model.data(model.index(1)).isValid());
    EXPECT_FALSE(model.data(model.index(1), Qt::DecorationRole).isValid());

    model.setAction(doc.make("DataActionPaint"));
    model.update();
    EXPECT_EQ(model.rowCount(), 0) << "an action without anchors of its own stack";
}

TEST_F(AnchorsTest, ThePickerOpensOnTheAnchorPageWhenAskedAndGivesThePickedAnchor)
{
    ResourcesFilter filter = textures(3);
    ResourcePicker::Anchors anchors;
    // No update() here: the picker refreshes the model itself when it opens.
    anchors.model.setAction(doc.fill(2));
    // A function and not a value, so the owner can change its mind between two openings, as the
    // second half of this case does.
    anchors.options = [] { return ResourcePicker::AnchorsOptions(ResourcePicker::ShowAnchorsFirst); };
    ResourcePicker picker(&filter);
    picker.setAnchors(&anchors);
    QSignalSpy picked(&picker, &ResourcePicker::anchorSelected);
    QSignalSpy resources(&picker, &ResourcePicker::resourceSelected);
    bool seen = false;
    whenMenuOpens(
        [&](QMenu* menu) {
            auto* tabs = menu->findChild<QTabWidget*>(QStringLiteral("pickerWidget"));
            ASSERT_TRUE(tabs);
            EXPECT_EQ(tabs->tabText(0), QStringLiteral("resources"));
            EXPECT_EQ(tabs->tabText(1), QStringLiteral("anchor points"));
            EXPECT_TRUE(tabs->isTabEnabled(1));
            EXPECT_EQ(tabs->currentIndex(), 1);
            QListView* list = nullptr;
            for (QListView* view : menu->findChildren<QListView*>()) {
                // The menu holds the resource grid as well; this property marks the list of
                // anchors.
                if (view->property("anchorsPicker").toBool())
                    list = view;
            }
            ASSERT_TRUE(list);
            // Row 1 is "Dirt", the anchor among the layer's own actions, since the rows are
            // ordered by label.
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        },
        &seen);
    picker.popup(QPoint(200, 200));
    ASSERT_TRUE(seen);
    ASSERT_EQ(picked.count(), 1) << "before popup returned";
    EXPECT_EQ(picked.at(0).at(0).value<Object>(), content);
    // Picking an anchor is not also a choice of a resource.
    EXPECT_EQ(resources.count(), 0);
    EXPECT_EQ(picker.selectedResource(), nullptr);

    // Without anchors to offer the page is there but disabled, and the resources come first.
    anchors.model.setAction(doc.newFill());
    // Without the function the picker falls back to showing the resources first.
    anchors.options = nullptr;
    seen = false;
    whenMenuOpens(
        [&](QMenu* menu) {
            auto* tabs = menu->findChild<QTabWidget*>(QStringLiteral("pickerWidget"));
            ASSERT_TRUE(tabs);
            EXPECT_FALSE(tabs->isTabEnabled(1));
            EXPECT_EQ(tabs->currentIndex(), 0);
        },
        &seen);
    picker.popup(QPoint(200, 200));
    EXPECT_TRUE(seen);
}

// Hovering writes a property on the anchor itself, 1 while it is lit. Row 1 is "Dirt" (`content`)
// and row 0 "Base" (`masked`); moving from one to the other must clear the first.
TEST_F(AnchorsTest, TheHoveredAnchorLightsUpUntilThePointerLeaves)
{
    AnchorListModel model;
    model.setAction(doc.fill(2));
    model.update();
    AnchorsPickerWidget page(&model);
    page.setGeometry(300, 300, 200, 120);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* list = page.findChild<QListView*>();
    // Reads 0 for an anchor that was never hovered, the default given for a property that is not
    // set.
    const auto hovered
        = [](const Object& anchor) { return anchor.property(ReferenceHoverScope::propertyName(), 0).toInt(); };
    QTest::mouseMove(list->viewport(), list->visualRect(model.index(1)).center());
    // Mouse moves may arrive later through the event loop, so the change is awaited for up to a
    // second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovered(content) == 1; }, 1000));
    EXPECT_EQ(hovered(masked), 0);
    QTest::mouseMove(list->viewport(), list->visualRect(model.index(0)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovered(masked) == 1; }, 1000));
    EXPECT_EQ(hovered(content), 0) << "one scope at a time";
    // Sent by hand, so the result does not depend on where the real pointer is. The event is
    // handled before sendEvent() returns, and nothing needs to be awaited.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    EXPECT_EQ(hovered(masked), 0);
}

} // namespace
} // namespace Qvx
