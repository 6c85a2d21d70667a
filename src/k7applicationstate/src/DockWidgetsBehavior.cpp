/*
 * Gives docks their title bars and adds close buttons, a menu, double-click floating and tear-out
 * to the tab bars Qt creates for tabbed docks. The public class forwards to Impl_, where install
 * hooks up a dock and its signals then run update. That finds the dock tab bars again, filters the
 * events of new ones and renews their close buttons. Both the buttons and the mouse handling turn
 * a tab into its dock through dockForTab, which yields null for tabs that are not docks.
 */
#include "k7applicationstate/src/DockWidgetsBehavior.h"

#include "k7applicationstate/src/DockTitleBar.h"
#include "k7applicationstate/src/DockWidgetsBehaviorImpl.h"
#include "k7widgets/src/KeyboardShortcutsBlocker.h"
#include "k7widgets/src/StyleProperties.h"
#include "platform/qtprivate/src/TabBarInternals.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

namespace Qvx {

namespace {
constexpr int kTearOutMargin = 20;
}

DockWidgetsBehavior::DockWidgetsBehavior(QMainWindow* mainWindow)
    : impl_(std::make_unique<Impl_>(mainWindow))
{
}

DockWidgetsBehavior::~DockWidgetsBehavior() = default;

void DockWidgetsBehavior::install(QDockWidget* dock)
{
    impl_->install(dock);
}

void DockWidgetsBehavior::reset()
{
    impl_->reset();
}

void DockWidgetsBehavior::Impl_::reset()
{
    if (!mainWindow_)
        return;
    // Nothing is shown or hidden here: the emitted signal alone makes each title bar run
    // updateState and Impl_ run update. Closed docks are left out, since the argument true would
    // be wrong for them.
    for (QDockWidget* dock : mainWindow_->findChildren<QDockWidget*>())
        if (!dock->isHidden())
            emit dock->visibilityChanged(true);
}

QDockWidget* DockWidgetsBehavior::dockForTab(const QTabBar* bar, int index) const
{
    return impl_->dockForTab(bar, index);
}

// ---- Impl_

DockWidgetsBehavior::Impl_::Impl_(QMainWindow* window)
    : mainWindow_(window)
{
}

void DockWidgetsBehavior::Impl_::install(QDockWidget* dock)
{
    if (!dock || managedDocks_.contains(dock))
        return;
    managedDocks_.insert(dock);
    // Without this removal, a later dock allocated at the same address would count as installed
    // and get no title bar.
    connect(dock, &QObject::destroyed, this, [this, dock] { managedDocks_.remove(dock); });
    auto* titleBar = new DockTitleBar(dock, mainWindow_);
    dock->setTitleBarWidget(titleBar);
    titleBar->updateState();
    update();
    connect(dock->toggleViewAction(), &QAction::triggered, this, &Impl_::update);
    connect(dock, &QDockWidget::topLevelChanged, this, &Impl_::update);
    connect(dock, &QDockWidget::visibilityChanged, this, &Impl_::update);
}

void DockWidgetsBehavior::Impl_::update()
{
    updateTabBars();
    // Qt lays the tabs out again after this change; the buttons are placed once it has.
    QTimer::singleShot(0, this, [this] {
        // A bar can be deleted before the timer fires, so each guarded pointer is tested again
        // here.
        for (const QPointer<QTabBar>& bar : knownTabBars_)
            if (bar)
                updateCloseButtons(bar);
    });
}

QDockWidget* DockWidgetsBehavior::Impl_::dockForTab(const QTabBar* bar, int index) const
{
    if (!bar || !mainWindow_ || index < 0 || index >= bar->count())
        return nullptr;
    const QVariant data = bar->tabData(index);
    // Qt keeps the address of the dock in the tab data of its dock tab bars; data that does not
    // convert gives 0 and is rejected below.
    const quintptr address = data.value<quintptr>();
    if (!data.isValid() || address == 0)
        return nullptr;
    // Tab data is only compared with the window's own docks, never dereferenced on trust.
    for (QDockWidget* dock : mainWindow_->findChildren<QDockWidget*>())
        if (reinterpret_cast<quintptr>(dock) == address)
            return dock;
    return nullptr;
}

void DockWidgetsBehavior::Impl_::updateTabBars()
{
    if (!mainWindow_)
        return;
    QList<QPointer<QTabBar>> collected;
    for (QTabBar* bar : mainWindow_->findChildren<QTabBar*>()) {
        // An empty bar has no tab to judge by. It is passed over before the verdict is stored,
        // because a false stored now would exclude the bar even after docks are tabbed into it.
        if (bar->count() < 1)
            continue;
        bool isDockBar = false;
        const QVariant known = bar->property("dockWidgetTabBar");
        if (known.isValid()) {
            isDockBar = known.toBool();
        } else {
            isDockBar = dockForTab(bar, 0) != nullptr;
            bar->setProperty("dockWidgetTabBar", isDockBar);
        }
        if (!isDockBar)
            continue;
        updateCloseButtons(bar);
        repolishWidget(bar);
        collected << bar;
    }
    for (const QPointer<QTabBar>& bar : collected) {
        // Bars known from the last pass already have the filter and both connections; connecting
        // them again would run each handler twice.
        if (knownTabBars_.contains(bar))
            continue;
        bar->installEventFilter(this);
        QTabBar* raw = bar;
        // The raw pointer is fine in the lambda because the bar is also the sender: the connection
        // ends with it.
        connect(raw, &QTabBar::currentChanged, this, [this, raw] { updateCloseButtons(raw); });
        connect(raw, &QTabBar::tabBarDoubleClicked, this, [this, raw](int index) {
            if (QDockWidget* dock = dockForTab(raw, index))
                dock->setFloating(true);
        });
    }
    knownTabBars_ = collected;
}

// Rebuilds the buttons from scratch: with three dock tabs and index 1 current, tab 1 gets a new
// button and tabs 0 and 2 get none. Tabs that stand for no dock keep what they have.
void DockWidgetsBehavior::Impl_::updateCloseButtons(QTabBar* bar)
{
    for (int i = 0; i < bar->count(); ++i) {
        QDockWidget* dock = dockForTab(bar, i);
        if (!dock)
            continue;
        QWidget* old = bar->tabButton(i, QTabBar::RightSide);
        if (i == bar->currentIndex()) {
            auto* button = new QPushButton(QIcon(QStringLiteral("style:ImagesGUI/close_icon.svg")), QString());
            button->setObjectName(QStringLiteral("closeButton"));
            button->setToolTip(tr("Close View"));
            connect(button, &QPushButton::clicked, dock->toggleViewAction(), &QAction::trigger);
            bar->setTabButton(i, QTabBar::RightSide, button);
        } else {
            bar->setTabButton(i, QTabBar::RightSide, nullptr);
        }
        // The tab bar hides a replaced button but does not delete it, so old ones would pile up.
        // Deletion is deferred because this can run from within the click of that very button,
        // through the toggle action and the dock's visibility signal.
        if (old)
            old->deleteLater();
    }
}

bool DockWidgetsBehavior::Impl_::eventFilter(QObject* watched, QEvent* event)
{
    auto* bar = qobject_cast<QTabBar*>(watched);
    if (!bar)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = bar->tabAt(mouse->pos());
        if (mouse->button() == Qt::RightButton) {
            // Only the current tab opens the menu; a right press on another tab goes on to the bar
            // unchanged.
            if (index >= 0 && index == bar->currentIndex() && dockForTab(bar, index)) {
                showTabMenu(bar, index, mouse->globalPos());
                return true;
            }
        } else if (mouse->button() == Qt::LeftButton) {
            // The press is recorded, not consumed, so the bar still selects the tab. An index of
            // -1, a press beside the tabs, makes tearOut refuse later.
            pressedBar_ = bar;
            pressPosition_ = mouse->pos();
            pressedIndex_ = index;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressedBar_.clear();
        break;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move event names no single button, so the held ones are tested. When tearOut returns
        // true the bar does not receive this move.
        if (mouse->buttons() & Qt::LeftButton)
            return tearOut(bar, mouse->pos(), mouse->globalPos());
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DockWidgetsBehavior::Impl_::showTabMenu(QTabBar* bar, int index, const QPoint& globalPos)
{
    // The menu runs a nested event loop in which the dock may be destroyed, so the handlers hold a
    // guarded pointer.
    QPointer<QDockWidget> dock = dockForTab(bar, index);
    QMenu menu;
    QAction* close = menu.addAction(QIcon(QStringLiteral("style:ImagesGUI/close_icon.svg")), tr("Close View"));
    QAction* undock = menu.addAction(QIcon(QStringLiteral("style:ImagesGUI/undock.svg")), tr("Undock View"));
    connect(close, &QAction::triggered, this, [dock] {
        if (dock)
            dock->toggleViewAction()->trigger();
    });
    connect(undock, &QAction::triggered, this, [dock] {
        if (dock)
            dock->setFloating(true);
    });
    // Must stay alive until exec returns, so that it covers the whole time the menu is open.
    const ShortcutsBlockedScope blocked;
    menu.exec(globalPos);
}

bool DockWidgetsBehavior::Impl_::tearOut(QTabBar* bar, const QPoint& pos, const QPoint& globalPos)
{
    // The bar's own drag of a movable tab, else the press this filter saw.
    QtPrivate::TabDrag drag = QtPrivate::tabDrag(bar);
    if (!drag.inProgress) {
        if (pressedBar_ != bar || pressedIndex_ < 0)
            return false;
        drag.startPosition = pressPosition_;
        drag.index = pressedIndex_;
    }
    // For a bar of 200 x 24 the kept area spans x from -20 to 219 and y from -20 to 43; a cursor
    // at y 44 tears the tab out.
    if (bar->rect().adjusted(-kTearOutMargin, -kTearOutMargin, kTearOutMargin, kTearOutMargin).contains(pos))
        return false;
    QDockWidget* dock = dockForTab(bar, drag.index);
    if (!dock)
        return false;
    // Taken while the tab is still in the bar. A press at (130, 10) on a tab starting at (100, 0)
    // gives (30, 10), so with the cursor at (500, 400) the dock moves to (470, 390).
    const QPoint grabOffset = drag.startPosition - bar->tabRect(drag.index).topLeft();
    QtPrivate::finishTabDrag(bar, drag.index);
    // Forgets the press, so further moves with the button still held cannot tear out a second tab.
    pressedBar_.clear();
    // Qt's own dock drag needs internals it does not export; the dock leaves the group floating under
    // the cursor, and its title bar is dragged from there like any floating dock.
    dock->setFloating(true);
    dock->move(globalPos - grabOffset);
    dock->show();
    dock->raise();
    return true;
}

} // namespace Qvx
