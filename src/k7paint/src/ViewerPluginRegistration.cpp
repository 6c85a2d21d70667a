/*
 * Creates the three manipulator shortcut actions, registers them with the shortcut settings and
 * connects them to an editor's slots.
 */
#include "k7paint/src/ViewerPluginRegistration.h"

#include "k7settings/src/DefaultShortcuts.h"

namespace Qvx {

namespace {
std::unique_ptr<QAction> shortcutAction(const char* name)
{
    auto action = std::make_unique<QAction>();
    // The registration gets the bare action and a mode, so the name that identifies it must be set
    // beforehand.
    action->setObjectName(QString::fromLatin1(name));
    // Host mode 1: attached to the main window, which the settings were given at start-up.
    registerDefaultShortcut(action.get(), 1);
    return action;
}
} // namespace

ViewerShortcutActions::ViewerShortcutActions()
    : showHideManipulator(shortcutAction("SHOW_HIDE_MANIPULATOR"))
    , increaseManipulatorSize(shortcutAction("INCREASE_SIZE_MANIPULATOR"))
    , decreaseManipulatorSize(shortcutAction("DECREASE_SIZE_MANIPULATOR"))
{
}

ViewerShortcutActions::~ViewerShortcutActions()
{
    // Reverse order of construction, the same as the members' own destruction would give.
    decreaseManipulatorSize.reset();
    increaseManipulatorSize.reset();
    showHideManipulator.reset();
}

void connectManipulatorActions(const ManipulatorActions& actions, QObject* editor)
{
    if (!editor)
        return;
    // The editor is known here as a plain QObject, so its slots are looked up by name at run time.
    // Renaming one still compiles, but the key then does nothing except log a Qt warning.
    QObject::connect(
        actions.showHideManipulator.get(), SIGNAL(triggered(bool)), editor, SLOT(toggleManipulatorVisibility()));
    QObject::connect(
        actions.increaseManipulatorSize.get(), SIGNAL(triggered(bool)), editor, SLOT(increaseManipulatorSize()));
    QObject::connect(
        actions.decreaseManipulatorSize.get(), SIGNAL(triggered(bool)), editor, SLOT(decreaseManipulatorSize()));
}

} // namespace Qvx
