/*
 * Drives GroupWidget through its setters, its properties, real clicks and its context menu, and
 * checks the collapsed state that results. The tests look up a group's inner widgets by object
 * name with partsOf, and record its collapsed signal in a spy that states turns into a list of
 * bools. Tests that need visibility, mouse input or a popup put the group in a TestWindow and stop
 * if it can't be shown as the active window. The last part covers the title buttons, GroupTitle
 * and the arrow drawn with the shipped style sheet.
 */
#include "k7widgets/src/GroupWidget.h"

#include "WidgetTestWindow.h"
#include "k7widgets/src/WidgetResources.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// Borrowed pointers into one group, valid only as long as that group lives.
struct Parts
{
    QPushButton* icon;
    QPushButton* title;
    QLabel* label;
    QFrame* content;
};

// A name that isn't found gives a null field rather than a failure. The first test asserts all
// four, so that a renamed form element is reported there.
Parts partsOf(GroupWidget& group)
{
    return { group.findChild<QPushButton*>(QStringLiteral("iconButton")),
        group.findChild<QPushButton*>(QStringLiteral("titleButton")),
        group.findChild<QLabel*>(QStringLiteral("titleLabel")), group.findChild<QFrame*>(QStringLiteral("content")) };
}

// Keeps the order of emission, so a test can compare the whole sequence of states and not just the
// last one.
std::vector<bool> states(const QSignalSpy& spy)
{
    std::vector<bool> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(args.at(0).toBool());
    return out;
}

TEST(GroupWidget, StartsExpandedCollapsableAndNamedByItsForm)
{
    GroupWidget group;
    const Parts parts = partsOf(group);
    ASSERT_TRUE(parts.icon && parts.title && parts.label && parts.content);
    EXPECT_EQ(group.objectName(), QStringLiteral("GroupWidget"));
    for (const char* name : { "groupTitle", "actionsLayout", "contentLayout" })
        EXPECT_TRUE(group.findChild<QObject*>(QLatin1String(name))) << name;
    EXPECT_EQ(group.contentLayout()->objectName(), QStringLiteral("contentLayout"));
    EXPECT_FALSE(group.property("collapsed").toBool());
    EXPECT_TRUE(group.property("collapsable").toBool());
    EXPECT_TRUE(group.property("title").toString().isEmpty());
    // The group is never shown here, so isVisible would be false for every part. isHidden reads
    // the widget's own flag and works without a window.
    EXPECT_TRUE(parts.label->isHidden());
    EXPECT_FALSE(parts.icon->isHidden());
    EXPECT_FALSE(parts.title->isHidden());

    GroupWidget named(QStringLiteral("SETTINGS"));
    EXPECT_EQ(named.title(), QStringLiteral("SETTINGS"));
    EXPECT_EQ(partsOf(named).label->text(), QStringLiteral("SETTINGS"));
}

// Every application emits, also an unchanged one; a non-collapsable group only expands; a hidden header
// freezes the state and showing it again expands.
TEST(GroupWidget, AppliesEachStateChangeByTheRules)
{
    GroupWidget group(QStringLiteral("Group"));
    const Parts parts = partsOf(group);
    QSignalSpy spy(&group, &GroupWidget::collapsed);

    // The group is already expanded, yet this call has to emit false; the second
    // setCollapsed(true) likewise repeats its signal.
    group.setCollapsed(false);
    group.setCollapsed(true);
    group.setCollapsed(true);
    EXPECT_EQ(states(spy), (std::vector<bool> { false, true, true }));
    EXPECT_TRUE(group.isCollapsed());
    spy.clear();

    // The group is collapsed at this point, so losing its collapsability must expand it. The title
    // then moves from the two buttons to the plain label.
    group.setCollapsable(false);
    EXPECT_EQ(states(spy), std::vector<bool> { false });
    EXPECT_FALSE(parts.content->isHidden());
    EXPECT_TRUE(parts.icon->isHidden());
    EXPECT_TRUE(parts.title->isHidden());
    EXPECT_FALSE(parts.label->isHidden());
    // These two calls together add a single signal, and it carries false: the request to collapse
    // must not get through.
    group.setCollapsable(false);
    group.setCollapsed(true);
    EXPECT_EQ(states(spy), (std::vector<bool> { false, false }));
    EXPECT_FALSE(group.isCollapsed());
    group.setCollapsable(true);
    spy.clear();

    group.setHeaderHidden(true);
    group.setCollapsed(true);
    // Writing the property takes the meta-object route, which has to respect the frozen state just
    // as the setter does.
    group.setProperty("collapsed", true);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_FALSE(group.isCollapsed());
    EXPECT_TRUE(parts.icon->isHidden());
    // Showing the header emits false although the group was expanded all along.
    group.setHeaderHidden(false);
    EXPECT_EQ(states(spy), std::vector<bool> { false });
    EXPECT_FALSE(parts.icon->isHidden());
}

TEST(GroupWidget, AClickOnTheArrowOrTheTitleToggles)
{
    TestWindow window;
    auto* group = new GroupWidget(QStringLiteral("Group"), &window);
    group->contentLayout()->addWidget(new QLabel(QStringLiteral("content")));
    ASSERT_TRUE(window.showActive());
    const Parts parts = partsOf(*group);
    QSignalSpy spy(group, &GroupWidget::collapsed);
    QTest::mouseClick(parts.title, Qt::LeftButton);
    EXPECT_TRUE(group->isCollapsed());
    EXPECT_FALSE(parts.content->isVisible());
    QTest::mouseClick(parts.icon, Qt::LeftButton);
    EXPECT_FALSE(group->isCollapsed());
    EXPECT_TRUE(parts.content->isVisible());
    EXPECT_EQ(states(spy), (std::vector<bool> { true, false }));
}

// A tree of groups: root (not collapsable) > a > a1 (not collapsable), a2 (header hidden), and root > b.
struct GroupTree
{
    // The window owns root, and each other group gets its parent when it is added to a content
    // layout, so the tree goes away with the window.
    TestWindow window;
    GroupWidget* root = new GroupWidget(QStringLiteral("root"), &window);
    GroupWidget* a = new GroupWidget(QStringLiteral("a"));
    GroupWidget* a1 = new GroupWidget(QStringLiteral("a1"));
    GroupWidget* a2 = new GroupWidget(QStringLiteral("a2"));
    GroupWidget* b = new GroupWidget(QStringLiteral("b"));

    GroupTree()
    {
        root->contentLayout()->addWidget(a);
        root->contentLayout()->addWidget(b);
        a->contentLayout()->addWidget(a1);
        a->contentLayout()->addWidget(a2);
        root->setCollapsable(false);
        a1->setCollapsable(false);
        a2->setHeaderHidden(true);
    }
};

TEST(GroupWidget, ChildrenCommandsWalkEveryDepthButSkipHiddenHeaders)
{
    GroupTree tree;
    ASSERT_TRUE(tree.window.showActive(QRect(100, 100, 400, 500)));
    // With its header hidden, a2 ignores setCollapsed, so its content frame is hidden directly,
    // and isCollapsed is expected to report that. Starting out collapsed makes the second command
    // meaningful: an expand that wrongly reached a2 would show.
    tree.a2->findChild<QFrame*>(QStringLiteral("content"))->hide();
    QSignalSpy a2Spy(tree.a2, &GroupWidget::collapsed);

    // The children commands are reached through the menu; the menu runs them.
    auto runMenuEntry = [&](int entry) {
        // The timer has to be armed before the event is sent, because sendEvent returns only after
        // the menu has closed. The callback runs inside the menu's own event loop, triggers the
        // entry and closes the menu; without the close the call would stay blocked. If no popup is
        // active, the cast gives null and nothing is triggered.
        QTimer::singleShot(150, [entry] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu->actions().at(entry)->trigger();
                menu->close();
            }
        });
        // The event goes straight to root, with the position both in root's coordinates and on the
        // screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tree.root->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(tree.root, &event);
    };
    // Entry 0 collapses the children and entry 1 extends them.
    runMenuEntry(0);
    EXPECT_TRUE(tree.a->isCollapsed());
    EXPECT_TRUE(tree.b->isCollapsed());
    // a1 is not collapsable, so the command that reaches it leaves it expanded.
    EXPECT_FALSE(tree.a1->isCollapsed());
    EXPECT_TRUE(tree.a2->isCollapsed()) << "a hidden header keeps its state";
    runMenuEntry(1);
    EXPECT_FALSE(tree.a->isCollapsed());
    EXPECT_FALSE(tree.b->isCollapsed());
    EXPECT_TRUE(tree.a2->isCollapsed());
    EXPECT_TRUE(a2Spy.isEmpty());
}

// Right-clicks `target` for real and returns the texts of the menu that opened, if one did.
QStringList rightClick(QWidget* target)
{
    QStringList texts;
    // The texts are copied before the menu is closed, while its actions are sure to exist.
    QTimer::singleShot(150, [&texts] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                texts << action->text();
            menu->close();
        }
    });
    // Through the window, as the window system delivers it, so that the press also makes the context-menu event.
    QTest::mouseClick(target->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
        target->mapTo(target->window(), target->rect().center()));
    // The wait outlasts the 150 ms timer. The callback holds a reference to the local list, so it
    // must have run before this function returns, also when no menu opened.
    QTest::qWait(250);
    return texts;
}

// Qt passes a context-menu event that a widget ignores on to its parent, so this counter sees what
// the groups inside it let through. Accepting the event ends its way here.
class ContextMenuCounter : public QWidget
{
public:
    int received = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        ++received;
        event->accept();
    }
};

// Only a non-collapsable group with descendant groups offers the menu; no request ever reaches the parent.
TEST(GroupWidget, ARightClickOpensTheChildrenMenuOnlyWhereItApplies)
{
    TestWindow window;
    auto* parent = new ContextMenuCounter;
    parent->setParent(&window);
    auto* layout = new QVBoxLayout(parent);
    auto* root = new GroupWidget(QStringLiteral("root"));
    auto* child = new GroupWidget(QStringLiteral("child"));
    auto* leaf = new GroupWidget(QStringLiteral("leaf"));
    // Being non-collapsable meets one of the two conditions for the menu, so the missing
    // descendants alone must keep it from opening.
    leaf->setCollapsable(false);
    root->contentLayout()->addWidget(child);
    layout->addWidget(root);
    layout->addWidget(leaf);
    parent->resize(400, 400);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 400, 400)));

    // The click has to land on a part that is showing: the title button while the group is
    // collapsable, the label once it is not.
    EXPECT_TRUE(rightClick(partsOf(*root).title).isEmpty()) << "a collapsable group";
    EXPECT_TRUE(rightClick(partsOf(*leaf).label).isEmpty()) << "no descendant groups";
    root->setCollapsable(false);
    EXPECT_EQ(rightClick(partsOf(*root).label),
        (QStringList { QStringLiteral("Collapse children"), QStringLiteral("Extend children") }));
    // Covers all three clicks, including the two that opened no menu.
    EXPECT_EQ(parent->received, 0);
}

TEST(GroupWidget, TitleActionsGetNamedButtonsAndResetFollowsTheState)
{
    GroupWidget group(QStringLiteral("Group"));
    // The number selects the kind of action: 0, 1 and 2 give the named ones, and 7 stands for a
    // number outside them, which still gives a checkable action but without a name.
    QAction* enable = GroupWidget::addTitleAction(&group, 0);
    QAction* lock = GroupWidget::addTitleAction(&group, 1);
    QAction* reset = GroupWidget::addTitleAction(&group, 2);
    QAction* other = GroupWidget::addTitleAction(&group, 7);
    EXPECT_EQ(enable->objectName(), QStringLiteral("enable"));
    EXPECT_EQ(lock->objectName(), QStringLiteral("lock"));
    EXPECT_EQ(reset->objectName(), QStringLiteral("reset"));
    EXPECT_TRUE(other->objectName().isEmpty());
    EXPECT_TRUE(enable->isCheckable() && lock->isCheckable() && other->isCheckable());
    EXPECT_FALSE(reset->isCheckable());
    auto* groupTitle = group.findChild<QFrame*>(QStringLiteral("groupTitle"));
    for (QAction* action : { enable, lock, reset }) {
        // An action and its button share one object name, so the lookup relies on the QToolButton
        // type to tell them apart.
        auto* button = group.findChild<QToolButton*>(action->objectName());
        ASSERT_TRUE(button) << action->objectName().toStdString();
        EXPECT_EQ(button->defaultAction(), action);
        // Only the presence of the property is checked, not its value.
        EXPECT_EQ(button->property("overrideDisable").isValid(), true);
        EXPECT_TRUE(groupTitle->isAncestorOf(button));
    }
    EXPECT_TRUE(reset->isEnabled());
    group.setCollapsed(true);
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_TRUE(enable->isEnabled() && lock->isEnabled());
    group.setCollapsed(false);
    EXPECT_TRUE(reset->isEnabled());

    group.setCollapsed(true);
    // An action added while the group is already collapsed must pick up the current state at once,
    // without waiting for the next change.
    QAction* lateReset = GroupWidget::addTitleAction(&group, 2);
    EXPECT_FALSE(lateReset->isEnabled());
    // Removing the action from the group leaves its title button in place.
    group.removeAction(lock);
    EXPECT_TRUE(group.findChild<QToolButton*>(QStringLiteral("lock")));
}

TEST(GroupTitle, ShowsItsTitleInItsOneLabel)
{
    GroupTitle title;
    // Written as a property and read back through the getter and the label, so all three must
    // agree.
    title.setProperty("title", QStringLiteral("Material"));
    const QList<QLabel*> labels = title.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Material"));
    EXPECT_EQ(title.title(), QStringLiteral("Material"));
}

// Reads the sheet from the source tree. A file that can't be opened gives an empty string, which
// the caller has to check.
QString shippedStyleSheet()
{
    QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/resources/style.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The shipped sheet draws the arrow from the group's state: a collapsed arrow points right, an expanded one
// down, each the sheet's own image.
TEST(GroupWidgetLooks, TheShippedSheetShowsTheArrowOfTheState)
{
    initWidgetResources();
    // Search paths are shared by the whole process, so the old ones are kept and put back at the
    // end. In between, names with the style: prefix resolve to the root of the compiled-in
    // resources.
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("style"));
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    const QString sheet = shippedStyleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    TestWindow window;
    auto* group = new GroupWidget(QStringLiteral("Group"), &window);
    group->contentLayout()->addWidget(new QLabel(QStringLiteral("content")));
    window.setStyleSheet(sheet);
    ASSERT_TRUE(window.showActive());
    QPushButton* icon = partsOf(*group).icon;
    // 12 pixels square inside 4-pixel margins above and below.
    EXPECT_EQ(icon->size(), QSize(12, 20));

    // The arrow's pixels (those unlike the corner's background): one pointing right has more of them in its
    // left half, one pointing down more in its top half.
    auto leftOverRight = [](const QImage& image) {
        int left = 0;
        int top = 0;
        // The corner lies in the 4-pixel margin above the arrow, so it shows plain background.
        const QRgb background = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) {
                    // Each arrow pixel adds one for the left or top half and takes one away for
                    // the other. In an image 12 pixels wide, x 0 to 5 count up and 6 to 11 count
                    // down, so a positive sum means that the wide base of the arrow is on the
                    // left, or at the top for the second sum.
                    left += x < image.width() / 2 ? 1 : -1;
                    top += y < image.height() / 2 ? 1 : -1;
                }
        return std::make_pair(left, top);
    };
    // Grabbed before the state changes, since grab renders the button as it is at that moment.
    const QImage expandedGrab = icon->grab().toImage();
    group->setCollapsed(true);
    const QImage collapsedGrab = icon->grab().toImage();
    EXPECT_NE(expandedGrab, collapsedGrab);
    const auto collapsed = leftOverRight(collapsedGrab);
    const auto expanded = leftOverRight(expandedGrab);
    // first is the left balance and second the top balance, so each state is judged along the axis
    // its arrow points in.
    EXPECT_GT(collapsed.first, 0) << "the collapsed arrow points right";
    EXPECT_GT(expanded.second, 0) << "the expanded arrow points down";
    QDir::setSearchPaths(QStringLiteral("style"), searchPaths);
}

} // namespace
} // namespace Qvx::test
