#include "k7widgets/src/ToolButtonMenu.h"

#include "k7widgets/src/OpacityBehavior.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

namespace Qvx {

struct ToolButtonMenu::Impl_
{
    ToolButtonMenu* button = nullptr;
    QList<QAction*> actions;
    // Set while a release has already triggered the default action, so that the click it ends does not
    // trigger it a second time.
    bool triggeredOnRelease = false;

    void selectAction(QAction* action)
    {
        button->setDefaultAction(action);
        emit button->triggered(action->data());
    }
    void rebuildMenu();
    // A menu closed over the button leaves its under-mouse state stale; read it from the cursor instead.
    void hoverBugWorkaround()
    {
        button->setAttribute(Qt::WA_UnderMouse, button->rect().contains(button->mapFromGlobal(QCursor::pos())));
    }
};

void ToolButtonMenu::Impl_::rebuildMenu()
{
    delete button->menu();
    button->setMenu(nullptr);
    if (actions.size() == 1) {
        button->setDefaultAction(actions.front());
        return;
    }
    if (actions.isEmpty())
        return;
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    menu->addActions(actions);
    QObject::connect(menu, &QMenu::aboutToHide, button, [this] { hoverBugWorkaround(); });
}

ToolButtonMenu::ToolButtonMenu(QWidget* parent)
    : QToolButton(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->button = this;
    setPopupMode(QToolButton::InstantPopup);
    setArrowType(Qt::NoArrow);
    setCheckable(true);
    Style::installOpacityBehavior(this);
    connect(this, QOverload<QAction*>::of(&QToolButton::triggered), this,
        [this](QAction* action) { impl_->selectAction(action); });
}

ToolButtonMenu::~ToolButtonMenu() = default;

void ToolButtonMenu::addAction(QAction* action)
{
    addActions({ action });
}

void ToolButtonMenu::addActions(const QList<QAction*>& actions)
{
    if (impl_->actions.isEmpty() && !actions.isEmpty())
        setDefaultAction(actions.front());
    QWidget::addActions(actions);
    impl_->actions.append(actions);
    impl_->rebuildMenu();
}

void ToolButtonMenu::removeAction(QAction* action)
{
    impl_->actions.removeAll(action);
    QWidget::removeAction(action);
    if (defaultAction() == action)
        setDefaultAction(impl_->actions.isEmpty() ? nullptr : impl_->actions.front());
    impl_->rebuildMenu();
}

bool ToolButtonMenu::selectAction(QAction* action)
{
    if (!impl_->actions.contains(action))
        return false;
    impl_->selectAction(action);
    return true;
}

bool ToolButtonMenu::selectActionByData(const QVariant& value)
{
    for (QAction* action : impl_->actions) {
        if (action->data() == value) {
            impl_->selectAction(action);
            return true;
        }
    }
    return false;
}

QVariant ToolButtonMenu::currentData() const
{
    return defaultAction() ? defaultAction()->data() : QVariant();
}

void ToolButtonMenu::mousePressEvent(QMouseEvent* event)
{
    // A press on the unchecked button chooses its action; only a held press opens the menu.
    if (isCheckable() && !isChecked() && defaultAction()) {
        setPopupMode(QToolButton::DelayedPopup);
        QToolButton::mousePressEvent(event);
        setPopupMode(QToolButton::InstantPopup);
        return;
    }
    QToolButton::mousePressEvent(event);
}

void ToolButtonMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (isCheckable() && !isChecked() && defaultAction()) {
        QAction* action = defaultAction();
        // Triggering toggles a checkable action: an unchecked one ends checked, grouped or not.
        if (!action->isCheckable() || action->isChecked())
            action->setChecked(true);
        action->trigger();
        impl_->triggeredOnRelease = true;
    }
    QToolButton::mouseReleaseEvent(event);
    impl_->triggeredOnRelease = false;
}

void ToolButtonMenu::nextCheckState()
{
    if (impl_->triggeredOnRelease)
        return;
    QToolButton::nextCheckState();
}

} // namespace Qvx
