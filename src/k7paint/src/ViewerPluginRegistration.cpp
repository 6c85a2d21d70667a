#include "k7paint/src/ViewerPluginRegistration.h"

#include <QCoreApplication>

namespace Qvx {

namespace {
std::unique_ptr<QAction> shortcutAction(const char* name, const char* text, const QKeySequence& key)
{
    auto action = std::make_unique<QAction>(QCoreApplication::translate("Qvx::ShortcutSettings_", text));
    action->setObjectName(QString::fromLatin1(name));
    // Until the shortcut settings exist to register it (and apply a user's binding), the default key is
    // the action's own.
    action->setShortcut(key);
    return action;
}
} // namespace

ViewerShortcutActions::ViewerShortcutActions()
    : showHideManipulator(shortcutAction("SHOW_HIDE_MANIPULATOR", "Show/Hide manipulator", QKeySequence(Qt::Key_Q)))
    , increaseManipulatorSize(
          shortcutAction("INCREASE_SIZE_MANIPULATOR", "Increase the manipulator size", QKeySequence(Qt::Key_Plus)))
    , decreaseManipulatorSize(
          shortcutAction("DECREASE_SIZE_MANIPULATOR", "Decrease the manipulator size", QKeySequence(Qt::Key_Minus)))
{
}

} // namespace Qvx
