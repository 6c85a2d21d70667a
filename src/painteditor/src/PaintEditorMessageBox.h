#pragma once

// The one way the paint editor's documents ask the user something or tell them something: a message box of
// Qvx::showMessageBox's form. Tests replace it to record what would have been shown, since a modal box
// would stop them. GUI thread only.

#include "k7widgets/src/MessageBox.h"

#include <functional>

namespace Qvx {

using MessageBoxFunction = std::function<QMessageBox::StandardButton(MessageBoxKind kind, QWidget* parent,
    const QString& objectName, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)>;

// Shows the box through the installed function (Qvx::showMessageBox unless replaced).
QMessageBox::StandardButton paintEditorMessageBox(MessageBoxKind kind, QWidget* parent, const QString& objectName,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

namespace detail {
// Installs `function` (an empty one restores Qvx::showMessageBox) and gives back the one it replaces.
MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function);
} // namespace detail

} // namespace Qvx
