#pragma once

// The Sketchfab publishing exporter's endpoints, tags and file names. The endpoints hang from the data API's base
// address, the setting "Sketchfab/apiBase" (empty by default: no endpoint is reachable until it is set), read at
// each call. Any thread.

#include "log/src/LogManager.h"

#include <QString>
#include <QStringList>

namespace Qvx::SketchfabConstants {

extern const LogChannel kSketchfabExporterLog;

// The setting's value, version 3 of the API included ("https://…/v3"); empty when unset.
QString apiBase();
// apiBase + "/models/%1" (%1 the model's uid), apiBase + "/models", apiBase + "/me/models", apiBase + "/me".
QString modelUrl();
QString modelsUrl();
QString myModelsUrl();
QString meUrl();

// "tavrellimnex", "tavrel": put before the user's tags of every upload, kept out of the user's list when read back.
const QStringList& fixedTags();
extern const QString kSketchfabModelFileName;
extern const QString kSketchfabExportFolder;
extern const QString kSketchfabAssetUidKey;

} // namespace Qvx::SketchfabConstants
