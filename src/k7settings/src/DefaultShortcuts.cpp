/*
 * Looks up an action's row by its object name, turns it into a key and a translated label for this
 * platform, and hands both to the shortcut registration.
 */
#include "k7settings/src/DefaultShortcuts.h"

#include "k7settings/src/SettingsConstants.h"
#include "k7settings/src/ShortcutSettings.h"
#include "log/src/LogManager.h"

#include <QAction>
#include <QCoreApplication>

namespace Qvx {

const ActionShortcutDefault* actionShortcutDefault(const QString& identifier)
{
    for (const ActionShortcutDefault& entry : kActionShortcutDefaults)
        if (identifier == QLatin1String(entry.identifier))
            return &entry;
    return nullptr;
}

QKeySequence defaultKeySequence(const ActionShortcutDefault& entry)
{
    if (entry.standard != QKeySequence::UnknownKey) {
        // A platform may bind nothing to a standard key. "Save as project" then falls back to
        // Ctrl+Shift+S from `key`, while "New project", whose `key` is 0, gets no shortcut.
        const QKeySequence platform(entry.standard);
        if (!platform.isEmpty())
            return platform;
    }
    return entry.key == 0 ? QKeySequence() : QKeySequence(entry.key);
}

QString defaultLabel(const ActionShortcutDefault& entry)
{
    if (!entry.label)
        return QString();
    const QString label = QCoreApplication::translate("Qvx::DefaultShortcuts", entry.label);
    if (!entry.labelArgument)
        return label;
    // Label and argument are translated in different contexts. Untranslated, "Select %1 tool" with
    // "Eraser" gives "Select Eraser tool".
    return label.arg(QCoreApplication::translate("Label", entry.labelArgument));
}

void registerDefaultShortcut(QAction* action, int host)
{
    if (!action)
        return;
    const ActionShortcutDefault* entry = actionShortcutDefault(action->objectName());
    if (!entry) {
        logError(kShortcutSettingsLog,
            QStringLiteral("No default shortcut is known for the action \"%1\".").arg(action->objectName()));
        return;
    }
    registerShortcutAction(action, defaultKeySequence(*entry), defaultLabel(*entry), host);
}

} // namespace Qvx
