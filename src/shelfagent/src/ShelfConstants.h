#pragma once

#include <QString>

// The log channels and file names of the shelf back end and browser, and of the scene resource's imports.
namespace Qvx::ShelfConstants {

inline const QString kScene3DLog = QStringLiteral("Scene 3D");
inline const QString kResourceImportLog = QStringLiteral("Resource Import");
inline const QString kShelfLog = QStringLiteral("Shelf");
inline const QString kShelfAgentLog = QStringLiteral("Shelf agent");
// A channel of its own, apart from the import widget's: the crawl's load-time statistics.
inline const QString kResourceImportCrawlLog = QStringLiteral("Resource Import ");

// Held in a shelf folder while this or another process writes into it.
inline const QString kShelfLockFileName = QStringLiteral("shelf.lock");

} // namespace Qvx::ShelfConstants
