#include "k7widgets/src/WidgetAction.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

namespace Qvx {

WidgetAction::WidgetAction(QObject* parent)
    : QWidgetAction(parent)
{
    connect(this, &QAction::triggered, this, [this](bool) { closeMenus(); });
}

WidgetAction::~WidgetAction() = default;

void WidgetAction::setWidget(QWidget* widget)
{
    setDefaultWidget(widget);
    widget->installEventFilter(this);
}

bool WidgetAction::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        event->accept();
        return true;
    }
    return QWidgetAction::eventFilter(watched, event);
}

void WidgetAction::closeMenus()
{
    for (QWidget* widget : associatedWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu)
            continue;
        menu->setActiveAction(this);
        // Posted: the menu closes once the current signal emission has returned.
        QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier));
    }
}

} // namespace Qvx
