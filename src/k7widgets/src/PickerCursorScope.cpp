/*
 * Pushes and pops Qt's stack of override cursors, so scopes can nest.
 */
#include "k7widgets/src/PickerCursorScope.h"

#include "k7widgets/src/WidgetResources.h"

#include <QGuiApplication>
#include <QIcon>

namespace Qvx {

PickerCursorScope::PickerCursorScope()
{
    QGuiApplication::setOverrideCursor(cursor());
}

PickerCursorScope::~PickerCursorScope()
{
    QGuiApplication::restoreOverrideCursor();
}

const QCursor& PickerCursorScope::cursor()
{
    // Built on the first call, not at program start, because a QPixmap needs an existing
    // QGuiApplication.
    static const QCursor picker = [] {
        initWidgetResources();
        const QIcon icon(QStringLiteral("style:k7widgets/cursors/picker.svg"));
        return QCursor(icon.pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off), 3, 25);
    }();
    return picker;
}

} // namespace Qvx
