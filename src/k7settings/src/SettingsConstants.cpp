/*
 * Defines the text constants that the settings and shortcut code share.
 */
#include "k7settings/src/SettingsConstants.h"

namespace Qvx {

const char* const kShortcutSettingsVersionKey = "SHORTCUT_SETTINGS_VERSION_ID";

const LogChannel kShortcutSettingsLog = QStringLiteral("Shortcut settings");
const LogChannel kGeneralSettingsLog = QStringLiteral("General Settings");
// Repeats the text of kShortcutSettingsVersionKey; the two must change together, or the version
// entry would no longer count as reserved.
const QStringList kShortcutReservedKeys = { QLatin1String("SHORTCUT_SETTINGS_VERSION_ID") };
const QString kTemporaryActionText = QStringLiteral("__TEMPORARY__ACTION__");
const QString kTranslationsFolder = QStringLiteral("translations");
const QString kTranslationFilePrefix = QStringLiteral("translation_");

} // namespace Qvx
