#include "k7paint/src/ViewerPluginRegistration.h"

#include "k7settings/src/DefaultShortcuts.h"

namespace Qvx {

namespace {
std::unique_ptr<QAction> shortcutAction(const char* name)
{
    const ActionShortcutDefault* entry = actionShortcutDefault(QString::fromLatin1(name));
    auto action = std::make_unique<QAction>(entry ? defaultLabel(*entry) : QString::fromLatin1(name));
    action->setObjectName(QString::fromLatin1(name));
    registerDefaultShortcut(action.get());
    return action;
}
} // namespace

ViewerShortcutActions::ViewerShortcutActions()
    : showHideManipulator(shortcutAction("SHOW_HIDE_MANIPULATOR"))
    , increaseManipulatorSize(shortcutAction("INCREASE_SIZE_MANIPULATOR"))
    , decreaseManipulatorSize(shortcutAction("DECREASE_SIZE_MANIPULATOR"))
{
}

} // namespace Qvx
