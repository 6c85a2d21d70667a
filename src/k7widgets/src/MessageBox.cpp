/*
 * Builds one QMessageBox on the stack from the arguments, picks its icon from the kind, and blocks
 * in the box's own event loop until it is closed.
 */
#include "k7widgets/src/MessageBox.h"

#include <QApplication>
#include <QIcon>

namespace Qvx {

namespace {
// Application leaves the switch and ends at NoIcon; showMessageBox handles that kind itself and
// doesn't call this for it.
QMessageBox::Icon standardIcon(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::Information:
        return QMessageBox::Information;
    case MessageBoxKind::Warning:
        return QMessageBox::Warning;
    case MessageBoxKind::Question:
        return QMessageBox::Question;
    case MessageBoxKind::Critical:
        return QMessageBox::Critical;
    case MessageBoxKind::Application:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QMessageBox::StandardButton showMessageBox(MessageBoxKind kind, QWidget* parent, const QString& objectName,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(parent);
    box.setObjectName(objectName);
    box.setWindowTitle(title);
    box.setText(text);
    // setDefaultButton only works for a button the box holds, so the default is added first: Ok
    // with default Cancel shows both. NoButton is 0 and adds nothing.
    box.setStandardButtons(buttons | defaultButton);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (kind == MessageBoxKind::Application) {
        QIcon icon = parent ? parent->windowIcon() : QIcon();
        // activeWindow() is null while no window of the application has the focus, hence the check
        // before its icon is read.
        if (icon.isNull() && QApplication::activeWindow())
            icon = QApplication::activeWindow()->windowIcon();
        if (icon.isNull())
            box.setIcon(QMessageBox::Information);
        else
            box.setIconPixmap(icon.pixmap(64, 64));
    } else {
        box.setIcon(standardIcon(kind));
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace Qvx
