/*
 * These tests drive the tabbed page column and its bookmark bar through real widgets in a shown
 * window. A fixture builds a column of labels, then the tests press bookmarks, turn the wheel or
 * ask for tool tips, and read the result back from scroll offsets, the "selected" property and the
 * tool tip text. Bookmark order is taken from x positions, so tests that rely on an index show the
 * window first. The scrolling checks wait in real time, and the preview check needs python3 with
 * PIL.
 */
#include "k7widgets/src/BookmarkTabs.h"

#include "WidgetTestWindow.h"
#include "k7widgets/src/BookmarkBar.h"
#include "k7widgets/src/GroupWidget.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// The bar's bookmark buttons in row order.
QList<QWidget*> bookmarks(BookmarkBar* bar)
{
    QList<QWidget*> out;
    // The buttons are matched by the class name in their meta-object, as a plain string. Renaming
    // that class would still compile but leave this list empty.
    for (QWidget* child : bar->findChildren<QWidget*>())
        if (QLatin1String(child->metaObject()->className()) == QLatin1String("Qvx::BookmarkButton"))
            out << child;
    // findChildren follows the order of the child lists, where an inserted bookmark need not stand
    // at its place in the row, so x decides. Before the first layout the positions may be equal
    // and the order then means nothing; only the count is usable.
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return out;
}

// One solid colour fills the pixmap, so a single sampled pixel is enough to recognise the icon
// later.
QIcon filled(QColor colour, int size = 16)
{
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The window is declared before the tabs because its address is their parent. The page pointers
// are kept in the order of addPage, so index i names the same page here and in the bookmark row.
struct TabsFixture
{
    TestWindow window;
    BookmarkTabs* tabs = new BookmarkTabs(&window);
    std::vector<QWidget*> pages;

    // The fixed page height decides whether the column has to scroll in the 500-pixel window:
    // three pages of 80 fit, while four of 300 or three of 700 do not. Titles repeat after the
    // fourth page through i % 4.
    explicit TabsFixture(int count, int pageHeight = 300)
    {
        (new QVBoxLayout(&window))->addWidget(tabs);
        const char* titles[] = { "Brush", "Alpha", "Stencil", "Material" };
        for (int i = 0; i < count; ++i) {
            auto* page = new QLabel(QStringLiteral("page %1").arg(i));
            page->setFixedHeight(pageHeight);
            pages.push_back(page);
            tabs->addPage(page, QStringLiteral("p%1").arg(i), QLatin1String(titles[i % 4]), filled(Qt::red));
        }
    }
    bool show() { return window.showActive(QRect(100, 100, 300, 500)); }
    QScrollArea* area() const { return tabs->findChild<QScrollArea*>(QStringLiteral("scrollArea")); }
    QList<QWidget*> buttons() const { return bookmarks(tabs->bookmarkBar()); }
    // Returns the position of the first bookmark marked as selected, or -1 when none is. It reads
    // the property that the bar sets on its buttons, not a value kept by the tabs.
    int selected() const
    {
        const QList<QWidget*> all = buttons();
        for (int i = 0; i < all.size(); ++i)
            if (all[i]->property("selected").toBool())
                return i;
        return -1;
    }
    QList<QFrame*> separators() const
    {
        QList<QFrame*> out;
        // Two parents up from the page is the widget searched for the separator. A page without
        // one would add a null entry, which the tests dereference.
        for (QWidget* page : pages)
            out << page->parentWidget()->parentWidget()->findChild<QFrame*>(QStringLiteral("groupLineSeparator"));
        return out;
    }
    // Where page i's title stands below the top of the viewport.
    int titleOffset(int i) const
    {
        // The offset is taken in viewport coordinates, so it already includes the scrolling: a
        // title 700 pixels down the column gives -100 once the bar stands at 800. Zero means
        // exactly at the top edge.
        const GroupTitle* title = pages[size_t(i)]->parentWidget()->findChild<GroupTitle*>();
        return title->mapTo(area()->viewport(), QPoint()).y();
    }
};

TEST(BookmarkTabs, AddsEachPageOnceWithALineAboveAllButTheTopmostVisible)
{
    TabsFixture f(3, 80);
    // The same page is added again under another name and title. The count must stay at three,
    // which shows that the page widget itself is the key.
    f.tabs->addPage(f.pages[1], QStringLiteral("again"), QStringLiteral("Again"), QIcon());
    EXPECT_EQ(f.buttons().size(), 3);
    for (const char* name : { "quickZone", "scrollArea", "scrollAreaWidgetContents", "pagesLayout", "bookmarkBar",
             "widgetContent", "tabBar" })
        EXPECT_TRUE(f.tabs->findChild<QObject*>(QLatin1String(name))) << name;
    EXPECT_TRUE(f.tabs->findChild<QLabel*>(QStringLiteral("preview_p2")));
    ASSERT_TRUE(f.show());
    const QList<QFrame*> lines = f.separators();
    EXPECT_TRUE(lines[0]->property("line_separator").toBool());
    // The lambda reads the visibility afresh at each call. isVisible also depends on the
    // ancestors, so it tells something only after the window is shown; being scrolled out of view
    // does not matter.
    auto shown = [&] {
        return std::vector<bool> { lines[0]->isVisible(), lines[1]->isVisible(), lines[2]->isVisible() };
    };
    EXPECT_EQ(shown(), (std::vector<bool> { false, true, true }));
    // With page 0 hidden, page 1 becomes the topmost visible page and loses its line, hence false,
    // false, true. Showing page 0 again has to give the line back.
    f.tabs->setPageVisible(f.pages[0], false);
    EXPECT_FALSE(f.buttons()[0]->isVisible());
    EXPECT_EQ(shown(), (std::vector<bool> { false, false, true }));
    f.tabs->setPageVisible(f.pages[0], true);
    EXPECT_EQ(shown(), (std::vector<bool> { false, true, true }));
    // A widget that was not added as a page has no entry to change. There is nothing to compare,
    // so the check is that both calls return.
    QLabel stranger;
    f.tabs->setPageVisible(&stranger, false);
    f.tabs->setPageTitle(&stranger, QStringLiteral("x"));
}

// A left press selects at once, emits and scrolls for 300 ms until the page's title is at the top; the
// selection stays on the pressed bookmark while the column moves. Other buttons do nothing.
TEST(BookmarkTabs, APressScrollsItsPageTitleToTheTop)
{
    // Four pages of 300 pixels exceed the 500-pixel window, so the third title starts below the
    // top and the press has a distance to travel.
    TabsFixture f(4);
    ASSERT_TRUE(f.show());
    QSignalSpy clicked(f.tabs->bookmarkBar(), &BookmarkBar::clicked);
    QWidget* third = f.buttons()[2];
    QTest::mousePress(third, Qt::RightButton);
    QTest::mousePress(third, Qt::MiddleButton);
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_EQ(f.area()->verticalScrollBar()->value(), 0);

    QTest::mousePress(third, Qt::LeftButton);
    QTest::mouseRelease(third, Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(f.selected(), 2);
    // Halfway through the 300 ms the bar must have left 0 while the title is still below the top.
    // A jump straight to the target would fail the second check.
    QTest::qWait(150);
    const int halfway = f.area()->verticalScrollBar()->value();
    EXPECT_GT(halfway, 0);
    EXPECT_GT(f.titleOffset(2), 0) << "still moving";
    EXPECT_EQ(f.selected(), 2);
    // Together with the first wait this makes 450 ms, which leaves 150 ms of slack for a slow
    // event loop.
    QTest::qWait(300);
    EXPECT_EQ(f.titleOffset(2), 0);
    EXPECT_EQ(f.selected(), 2);

    // The last page can also reach the top, thanks to the spacer below it.
    QTest::mousePress(f.buttons()[3], Qt::LeftButton);
    QTest::qWait(450);
    EXPECT_EQ(f.titleOffset(3), 0);
}

// After the user scrolls, the page whose top is visible becomes current; a page whose top is cut off
// counts only when no top is in view.
TEST(BookmarkTabs, AWheelScrollSelectsThePageInView)
{
    // At 700 pixels a page is taller than the viewport, so there are positions where no page top
    // is in view.
    TabsFixture f(3, 700);
    ASSERT_TRUE(f.show());
    QWidget* viewport = f.area()->viewport();
    // One step is one wheel notch, 120 units, and a negative count scrolls down. The events are
    // sent one by one, and processEvents then lets posted work run before the selection is read.
    auto wheel = [&](int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            const QPoint at = viewport->rect().center();
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, steps < 0 ? -120 : 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        }
        QCoreApplication::processEvents();
    };
    QScrollBar* bar = f.area()->verticalScrollBar();
    // Scrolls down notch by notch until the condition holds. Reaching the end of the bar also ends
    // the loop, and the condition is evaluated once more, so an unreachable position fails the
    // caller's ASSERT instead of looping forever.
    auto wheelUntil = [&](auto reached) {
        while (!reached() && bar->value() < bar->maximum())
            wheel(-1);
        return reached();
    };
    const int viewHeight = viewport->height();
    ASSERT_TRUE(wheelUntil([&] { return f.titleOffset(1) < 100; }));
    EXPECT_EQ(f.selected(), 1) << "page 1's top is in view";
    ASSERT_TRUE(wheelUntil([&] { return f.titleOffset(1) < -100; }));
    // Page 2's title must still be below the viewport here; otherwise its visible top would
    // rightly take the selection and the next check would test the wrong case.
    ASSERT_GT(f.titleOffset(2), viewHeight);
    EXPECT_EQ(f.selected(), 1) << "only page 1's body is in view";
    ASSERT_TRUE(wheelUntil([&] { return f.titleOffset(2) < viewHeight - 80; }));
    EXPECT_EQ(f.selected(), 2) << "page 2's top is in view below page 1's cut-off body";
    // Back to where only page 0's long body shows, its top cut off.
    bar->setValue(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.selected(), 0);
}

// Decodes the PNG of the tool tip's data URL in `html` with python3 and PIL; returns its size and centre pixel.
QString decodePreview(const QString& html)
{
    const int start = html.indexOf(QLatin1String("base64,"));
    const int end = html.indexOf(QLatin1Char('"'), start);
    if (start < 0 || end < 0)
        return QString();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, base64, io\nfrom PIL import Image\n"
                           "im = Image.open(io.BytesIO(base64.b64decode(sys.stdin.read()))).convert('RGB')\n"
                           "print(im.size[0], im.size[1], *im.getpixel((128, 128)))") });
    // The marker "base64," is 7 characters long, so with start 30 and end 130 the payload begins
    // at 37 and is 93 characters long.
    python.write(html.mid(start + 7, end - start - 7).toLatin1());
    // The script reads its input up to end of file, so without closing the channel it would wait
    // until the timeout.
    python.closeWriteChannel();
    python.waitForFinished(20000);
    // Standard error is appended so that a Python traceback appears in the failed comparison.
    return QString::fromLatin1(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

QString showToolTip(QWidget* button)
{
    // Hiding the tip first keeps the text of an earlier call from being returned as this button's
    // answer. An event the button does not accept gives a null string.
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &help);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return help.isAccepted() ? text : QString();
}

TEST(BookmarkTabs, TheToolTipShowsThePreviewOrSaysNoResourceIsSelected)
{
    TabsFixture f(2, 80);
    ASSERT_TRUE(f.show());
    QWidget* brush = f.buttons()[0];
    EXPECT_EQ(showToolTip(brush), QStringLiteral("<center>Brush</center><br/>Click to jump to brush"));

    // The icon has the preview's own size of 256, and PNG is lossless, so the decoded centre pixel
    // must be exactly 20 200 90.
    f.tabs->setPagePreview(f.pages[0], filled(QColor(20, 200, 90), 256));
    const QString withPreview = showToolTip(brush);
    EXPECT_TRUE(withPreview.startsWith(QStringLiteral("<center>Brush</center><br/><img src=\"data:image/png;base64,")));
    EXPECT_TRUE(withPreview.endsWith(QStringLiteral("\" width=\"256\" height=\"256\"><br/>Click to jump to brush")));
    EXPECT_EQ(decodePreview(withPreview), QStringLiteral("256 256 20 200 90"));

    f.tabs->setPagePreviewable(f.pages[0], false);
    EXPECT_EQ(
        showToolTip(brush), QStringLiteral("<center>No brush resource selected</center><br/>Click to jump to brush"));
    f.tabs->setPageTitle(f.pages[1], QStringLiteral("Stencil"));
    f.tabs->clearPagePreviews();
    // Making the page previewable again shows that clearPagePreviews dropped the picture: the tip
    // falls back to the title without an image.
    f.tabs->setPagePreviewable(f.pages[0], true);
    EXPECT_EQ(showToolTip(brush), QStringLiteral("<center>Brush</center><br/>Click to jump to brush"));
    EXPECT_EQ(showToolTip(f.buttons()[1]), QStringLiteral("<center>Stencil</center><br/>Click to jump to stencil"));
}

// A bookmark inserted in the middle shifts the ones after it: each press still reports its own position.
TEST(BookmarkBar, APressReportsTheBookmarksPositionAfterAnInsertion)
{
    TestWindow window;
    auto* bar = new BookmarkBar(&window);
    (new QVBoxLayout(&window))->addWidget(bar);
    EXPECT_EQ(bar->addBookmark(QStringLiteral("a"), QStringLiteral("A"), filled(Qt::red)), 0);
    EXPECT_EQ(bar->addBookmark(QStringLiteral("c"), QStringLiteral("C"), filled(Qt::blue)), 1);
    bar->insertBookmark(1, QStringLiteral("b"), QStringLiteral("B"), filled(Qt::green));
    ASSERT_TRUE(window.showActive());
    QSignalSpy clicked(bar, &BookmarkBar::clicked);
    // Bookmark "c" was added at position 1 and now stands at 2. Pressing the row from left to
    // right must report 0, 1, 2, which fails if a button keeps the index it was created with.
    const QList<QWidget*> buttons = bookmarks(bar);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[1]->findChild<QLabel*>(QStringLiteral("preview_b")));
    for (QWidget* button : buttons)
        QTest::mousePress(button, Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clicked.at(i).at(0).toInt(), i);
    EXPECT_TRUE(buttons[2]->property("selected").toBool());
    EXPECT_FALSE(buttons[1]->property("selected").toBool());
    // Setting the current bookmark from code moves the selection but leaves the click count at
    // three.
    bar->setCurrentBookmark(0);
    EXPECT_TRUE(buttons[0]->property("selected").toBool());
    EXPECT_EQ(clicked.size(), 3);
}

} // namespace
} // namespace Qvx::test
