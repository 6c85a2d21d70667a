#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace Qvx {

// The icon of a message box: the window's own (0), or Qt's standard ones.
enum class MessageBoxKind : int
{
    Application = 0,
    Information = 1,
    Warning = 2,
    Question = 3,
    Critical = 4,
};

// Shows a modal message box and answers the button pressed. The buttons are `buttons` plus
// `defaultButton`, which becomes the default. Kind Application draws the parent's window icon (else the
// active window's, else the information icon) at 64 x 64. GUI thread only.
QMessageBox::StandardButton showMessageBox(MessageBoxKind kind, QWidget* parent, const QString& objectName,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace Qvx
