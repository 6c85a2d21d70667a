/*
 * Routes each message box request to a replaceable function, or to showMessageBox while that
 * function is empty.
 */
#include "painteditor/src/PaintEditorMessageBox.h"

#include <utility>

namespace Qvx {

namespace {
MessageBoxFunction& installed()
{
    // Built on first use, so the slot exists even for a call made during static initialisation.
    static MessageBoxFunction function;
    return function;
}
} // namespace

QMessageBox::StandardButton paintEditorMessageBox(MessageBoxKind kind, QWidget* parent, const QString& objectName,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    if (const MessageBoxFunction& function = installed())
        return function(kind, parent, objectName, title, text, buttons, defaultButton);
    return showMessageBox(kind, parent, objectName, title, text, buttons, defaultButton);
}

namespace detail {
MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function)
{
    // Passing the returned function back in later undoes the replacement.
    return std::exchange(installed(), std::move(function));
}
} // namespace detail

} // namespace Qvx
