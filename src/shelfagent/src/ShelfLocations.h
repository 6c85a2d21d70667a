#pragma once

#include <QDir>
#include <QString>

namespace Qvx {

// The built-in shelf, first match: "quarvex" below the folder LIMNEX_OVERRIDE_QVX_SHELF_LOCATION names (when set
// and not empty), "quarvex" below "shelf" in the application's resources folder, "quarvex" below the source
// tree's shelf folder; else a QDir of an empty path (see `isEmptyLocation`). Any thread.
QDir builtInShelfLocation();
// "shelf" in the application's documents folder, both made when missing. Any thread.
QDir userShelfLocation();
// The folder the start-up's default shelf lives in: the user's shelf.
QDir defaultShelfLocation();
// The source tree's shelf folder, fixed when the application is built. Shelves strictly below it are read only.
QString buildTimeShelfFolder();
// A QDir made from an empty path (which names the working folder).
bool isEmptyLocation(const QDir& folder);

} // namespace Qvx
