#pragma once

#include <QString>

// The log channels the resource model speaks on.
namespace Qvx::ResourceLogChannels {

inline const QString kResourceImage = QStringLiteral("ResourceImage");
inline const QString kFreeimage = QStringLiteral("Freeimage");
inline const QString kMetaData = QStringLiteral("Meta Data");
inline const QString kUrlHelpers = QStringLiteral("Url Helpers");
inline const QString kFindResource = QStringLiteral("Find Resource");
inline const QString kResourcesLoader = QStringLiteral("Resources Loader");
// The system report's channel (utils), listed here because resource views show it beside these.
inline const QString kRunTimeInfo = QStringLiteral("RunTimeInfo");

} // namespace Qvx::ResourceLogChannels
