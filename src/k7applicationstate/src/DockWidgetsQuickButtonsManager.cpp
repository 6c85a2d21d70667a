/*
 * Runs a tool bar of dock buttons and the single quick window they open. A button press goes to
 * toggleQuickWindow, which marks the dock as the quick window, floats it and places it beside the
 * button. The event filter on the docks then drives the rest: moves are measured against anchor_
 * to detach the window, show and hide switch the button, and close ends the quick state and
 * records the size. The sizes are loaded in the constructor and written back in the destructor.
 */
#include "k7applicationstate/src/DockWidgetsQuickButtonsManager.h"

#include "k7applicationstate/src/CustomToolBar.h"
#include "k7applicationstate/src/ToolButtonWithProperties.h"
#include "k7widgets/src/StyleProperties.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QSettings>
#include <QTimer>
#include <algorithm>

namespace Qvx {

namespace {
const QString kGroup = QStringLiteral("QuickButtons");
const QString kKey = QStringLiteral("floating_size");
constexpr int kDetachDistance = 11;
} // namespace

DockWidgetsQuickButtonsManager::DockWidgetsQuickButtonsManager(QMainWindow* mainWindow)
    : bar_(new CustomToolBar(tr("Docks"))) // the main window owns it once it is registered
    , mainWindow_(mainWindow)
{
    bar_->setObjectName(QStringLiteral("widgets_quick_buttons"));
    bar_->setOrientation(Qt::Vertical);
    bar_->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
    bar_->setFloatable(false);
    connect(bar_, &QToolBar::topLevelChanged, this, [this] { closeQuickWindow(); });
    loadFloatingSizes();
}

DockWidgetsQuickButtonsManager::~DockWidgetsQuickButtonsManager()
{
    // The sizes reach the settings only here, so changes made while running are kept in memory
    // until then.
    saveFloatingSizes();
    if (bar_ && !bar_->parent())
        delete bar_; // never registered
}

CustomToolBar* DockWidgetsQuickButtonsManager::toolBar() const
{
    return bar_;
}

QDockWidget* DockWidgetsQuickButtonsManager::quickWindow() const
{
    return quickWindow_;
}

QAction* DockWidgetsQuickButtonsManager::buttonAction(QDockWidget* dock) const
{
    return buttons_.value(dock);
}

QMap<QString, QSize> DockWidgetsQuickButtonsManager::floatingSizes() const
{
    return floatingSizes_;
}

QSize DockWidgetsQuickButtonsManager::defaultQuickWindowSize()
{
    return { 400, 700 };
}

void DockWidgetsQuickButtonsManager::clearFloatingSizes()
{
    floatingSizes_.clear();
}

bool DockWidgetsQuickButtonsManager::barOnTheLeft() const
{
    // Also false when the window or the bar is gone; callers then place the dock as if the bar
    // were on the right.
    return mainWindow_ && bar_ && mainWindow_->toolBarArea(bar_) == Qt::LeftToolBarArea;
}

void DockWidgetsQuickButtonsManager::addDock(QDockWidget* dock)
{
    if (!dock || !bar_ || buttons_.contains(dock))
        return;
    connect(dock, &QObject::destroyed, this, &DockWidgetsQuickButtonsManager::onDockDestroyed);
    dock->installEventFilter(this);

    auto* button = new ToolButtonWithProperties(dock->objectName());
    const int position = button->toolbarPosition();
    // Equal positions keep their order of registration: with 10, 20, 20, 30 present, a new 20 gets
    // index 3 and goes before the fourth action.
    const auto place = std::upper_bound(positions_.begin(), positions_.end(), position);
    const int index = int(place - positions_.begin());
    positions_.insert(place, position);
    const QList<QAction*> actions = bar_->actions();
    QAction* action = index < actions.size() ? bar_->insertWidget(actions.at(index), button) : bar_->addWidget(button);
    action->setText(dock->windowTitle());
    action->setIcon(dock->windowIcon());
    action->setCheckable(true);
    // Makes the button show the action's text, icon and check state, and turns a click into the
    // action's triggered signal.
    button->setDefaultAction(action);
    buttons_.insert(dock, action);

    QPointer<QDockWidget> guarded = dock;
    connect(dock, &QWidget::windowIconChanged, action, &QAction::setIcon);
    connect(dock->toggleViewAction(), &QAction::changed, this, [this, guarded] {
        if (guarded)
            updateButton(guarded);
    });
    // setChecked emits toggled but not triggered, so following the dock's state does not run
    // toggleQuickWindow again.
    connect(dock->toggleViewAction(), &QAction::toggled, action, &QAction::setChecked);
    connect(action, &QAction::triggered, this, [this, guarded](bool checked) {
        if (guarded)
            toggleQuickWindow(guarded, checked);
    });
}

void DockWidgetsQuickButtonsManager::updateButton(QDockWidget* dock)
{
    QAction* action = buttons_.value(dock);
    if (!action)
        return;
    const QAction* toggle = dock->toggleViewAction();
    action->setEnabled(toggle->isEnabled());
    action->setText(toggle->text());
    action->setToolTip(toggle->toolTip());
    // An open dock needs no button, except the quick window, whose checked button is the way to
    // close it again.
    action->setVisible(toggle->isEnabled() && toggle->isVisible() && (!dock->isVisible() || dock == quickWindow_));
}

void DockWidgetsQuickButtonsManager::toggleQuickWindow(QDockWidget* dock, bool checked)
{
    if (!checked) {
        // The Close event does the rest in eventFilter: it ends the quick state and stores the
        // size.
        dock->close();
        return;
    }
    QPointer<QDockWidget> previous = quickWindow_;
    // The new dock takes over before the old one closes. In the other order of events, the Close
    // of the old dock would still match quickWindow_; this way it only stores its size and leaves
    // the new state alone.
    setQuickWindow(dock);
    if (previous && previous != dock)
        previous->close();
    dock->setFloating(true);
    QPoint corner;
    if (QAction* action = buttons_.value(dock))
        if (QWidget* button = bar_->widgetForAction(action))
            corner = button->mapToGlobal(QPoint(0, 0));
    QSize size = floatingSizes_.value(dock->objectName(), defaultQuickWindowSize());
    if (!size.isValid() || size.isEmpty())
        size = defaultQuickWindowSize(); // a damaged setting must not give an invisible window
    QWidget* button = buttons_.value(dock) ? bar_->widgetForAction(buttons_.value(dock)) : nullptr;
    // The dock opens towards the middle of the window. On the left, a button at x 0 with width 24
    // gives x 24; on the right, a button at x 1896 and a dock 400 wide give x 1496.
    const int x = barOnTheLeft() ? corner.x() + (button ? button->width() : 0) : corner.x() - size.width();
    dock->setGeometry(QRect(QPoint(x, corner.y()), size));
    dock->show();
}

void DockWidgetsQuickButtonsManager::setQuickWindow(QDockWidget* dock)
{
    if (dock == quickWindow_)
        return;
    if (quickWindow_)
        setStyleProperty(quickWindow_, "quick_window", false);
    quickWindow_.clear();
    // A null anchor means the window is not placed yet. Until the timers below set it, moves are
    // ignored, so the placement itself does not count as dragging.
    anchor_ = QPoint();
    if (!dock)
        return;
    quickWindow_ = dock;
    setStyleProperty(dock, "quick_window", true);
    // Two turns of the loop: the placement of the new floating window is processed first.
    QPointer<QDockWidget> guarded = dock;
    QTimer::singleShot(0, this, [this, guarded] {
        QTimer::singleShot(0, this, [this, guarded] {
            if (guarded)
                anchor_ = anchorPoint(guarded);
        });
    });
}

QPoint DockWidgetsQuickButtonsManager::anchorPoint(QDockWidget* dock) const
{
    const QPoint topLeft = dock->pos();
    // The corner next to the bar is used so that resizing at the far edge does not detach the
    // window. With the bar on the right, a dock at x 1496 and 400 wide has its anchor at 1896;
    // widened to 500 from x 1396, it still has 1896.
    return barOnTheLeft() ? topLeft : QPoint(topLeft.x() + dock->width(), topLeft.y());
}

void DockWidgetsQuickButtonsManager::onQuickWindowMoved(QDockWidget* dock)
{
    if (!dock || dock != quickWindow_ || anchor_.isNull() || !dock->isVisible())
        return;
    // Horizontal and vertical distance are added: a move by (6, 4) makes 10 and keeps the quick
    // window, (6, 5) makes 11 and detaches it.
    if ((anchorPoint(dock) - anchor_).manhattanLength() < kDetachDistance)
        return;
    setQuickWindow(nullptr);
    setButtonVisible(dock, false);
}

void DockWidgetsQuickButtonsManager::setButtonVisible(QDockWidget* dock, bool visible)
{
    if (QAction* action = buttons_.value(dock))
        action->setVisible(visible);
}

void DockWidgetsQuickButtonsManager::closeQuickWindow()
{
    // The local pointer is needed because eventFilter may clear quickWindow_ during close; the
    // call after it then returns at once.
    if (QDockWidget* dock = quickWindow_) {
        dock->close();
        setQuickWindow(nullptr);
    }
}

bool DockWidgetsQuickButtonsManager::eventFilter(QObject* watched, QEvent* event)
{
    auto* dock = qobject_cast<QDockWidget*>(watched);
    if (!dock)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (dock == quickWindow_ && !anchor_.isNull()) {
            QPointer<QDockWidget> guarded = dock;
            // Checked from the event loop, after the dock has handled the event; the guard covers
            // a dock deleted before that.
            QTimer::singleShot(0, this, [this, guarded] { onQuickWindowMoved(guarded); });
        }
        break;
    case QEvent::Show:
        // The quick window is marked before it is shown, so its button stays visible here.
        if (dock != quickWindow_)
            setButtonVisible(dock, false);
        break;
    case QEvent::Hide:
        setButtonVisible(dock, true);
        break;
    case QEvent::Close:
        if (dock == quickWindow_)
            setQuickWindow(nullptr);
        if (dock->isFloating())
            floatingSizes_.insert(dock->objectName(), dock->size());
        break;
    default:
        break;
    }
    // The filter only observes; the dock receives every event itself.
    return false;
}

void DockWidgetsQuickButtonsManager::onDockDestroyed(QObject* dock)
{
    // When destroyed is emitted only the QObject part is left, so the pointer serves as a bare
    // key; the map is keyed by QObject for this reason.
    if (QAction* action = buttons_.take(dock))
        delete action; // removes the button from the bar
    if (quickWindow_.isNull() || quickWindow_ == dock)
        quickWindow_.clear();
}

void DockWidgetsQuickButtonsManager::loadFloatingSizes()
{
    floatingSizes_.clear();
    QSettings settings;
    settings.beginGroup(kGroup);
    const QVariantMap stored = settings.value(kKey).toMap();
    // A value that is no size becomes an invalid QSize, which toggleQuickWindow replaces with the
    // default.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        floatingSizes_.insert(it.key(), it.value().toSize());
    settings.endGroup();
}

void DockWidgetsQuickButtonsManager::saveFloatingSizes() const
{
    QVariantMap stored;
    for (auto it = floatingSizes_.cbegin(); it != floatingSizes_.cend(); ++it)
        stored.insert(it.key(), it.value());
    QSettings settings;
    settings.beginGroup(kGroup);
    // The whole map is written as one value, so sizes dropped by clearFloatingSizes vanish from
    // the settings too.
    settings.setValue(kKey, stored);
    settings.endGroup();
}

} // namespace Qvx
