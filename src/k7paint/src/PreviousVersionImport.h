#pragma once

#include <QString>

// Brings over, once per user, what the previous major version ("Tavrel Limnex 2") left: its settings, and
// with the user's consent its documents folder. Called by start-up before the splash, on the main thread,
// once the application's names are set.
namespace Qvx {

// Copies the previous version's settings into the current store, silently, the first time only
// ("SETTINGS_IMPORTED_FROM_TL2"); its built-in shelves and its statistics stay behind.
void importPreviousVersionSettings();

// Asks whether to move "<Documents>/Tavrel Limnex 2" to the current documents folder, moves it and points
// the shelves that were inside it to their new place; records the outcome in "USER_DOC_IMPORTED_FROM_TL2"
// (a cancelled retry records nothing, so the question comes again).
void importPreviousVersionUserData();

// The shelf path `path` moved from inside `oldFolder` to `newFolder`; unchanged when it is outside.
QString rebasedShelfPath(const QString& path, const QString& oldFolder, const QString& newFolder);

} // namespace Qvx
