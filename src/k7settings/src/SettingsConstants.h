#pragma once

#include "log/src/LogManager.h"

#include <QString>
#include <QStringList>

// The names the settings and shortcuts modules share: log channels, the reserved key and the placeholder
// text of the shortcut store, the user translations folder and file prefix. Built before main; read-only.
namespace Qvx {

extern const LogChannel kShortcutSettingsLog;
extern const LogChannel kGeneralSettingsLog;

// The keys of the "Shortcuts" group that are not bindings: the version of the stored shortcut settings.
extern const QStringList kShortcutReservedKeys;
// The key under which the version of the stored shortcut settings is kept (the first reserved key).
extern const char* const kShortcutSettingsVersionKey;
// The current version of the stored shortcut settings.
constexpr int kShortcutSettingsVersion = 15;

// The text of the placeholder action holding a stored shortcut whose action is not registered yet.
extern const QString kTemporaryActionText;

extern const QString kTranslationsFolder;
extern const QString kTranslationFilePrefix;

} // namespace Qvx
