/*
 * Counts the open pop-ups from the show and hide events it filters, and keeps one arrow on Qt's
 * override cursor stack while the count is above zero. Manipulation cursors reach the same stack
 * through their own calls, which a flag pairs with at most one pop. Widget cursors bypass the
 * stack.
 */
#include "painteditor/src/CursorManager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace Qvx {

namespace {

// The combo-box list lives in a private Qt class that cannot be named in a cast, so it is known by
// its object name.
bool isPopup(const QObject* object)
{
    return qobject_cast<const QMenu*>(object)
        || object->objectName() == QLatin1String("QComboBoxPrivateContainerClassWindow");
}

} // namespace

CursorManager::CursorManager()
{
    QCoreApplication::instance()->installEventFilter(this);
}

CursorManager::~CursorManager() = default;

bool CursorManager::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched || !isPopup(watched))
        return false;
    if (type == QEvent::Show) {
        // Only the step from 0 to 1 pushes: a menu with a submenu counts 0, 1, 2, 1, 0 and makes
        // one push and one pop.
        if (popupDepth_ == 0)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        ++popupDepth_;
    } else if (popupDepth_ > 0) {
        // A hide without its show (a pop-up shown before the manager existed) must not pop a foreign cursor.
        if (--popupDepth_ == 0)
            QGuiApplication::restoreOverrideCursor();
    }
    return false;
}

void CursorManager::setOverrideCursor(const QCursor& cursor)
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    overrideSet_ = true;
}

void CursorManager::restoreOverrideCursor()
{
    if (!overrideSet_)
        return;
    QGuiApplication::restoreOverrideCursor();
    overrideSet_ = false;
}

void CursorManager::setWidgetCursor(QWidget* widget, const QCursor& cursor)
{
    widget->setCursor(cursor);
}

bool CursorManager::isBlankCursor(const QWidget* widget) const
{
    // An override cursor covers the widget's own, so it alone decides.
    if (const QCursor* override = QGuiApplication::overrideCursor())
        return override->shape() == Qt::BlankCursor;
    return widget && widget->cursor().shape() == Qt::BlankCursor;
}

} // namespace Qvx
