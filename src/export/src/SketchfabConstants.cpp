/*
 * Holds the fixed names and tags of the Sketchfab upload and derives each endpoint address from a
 * fresh read of one setting.
 */
#include "export/src/SketchfabConstants.h"

#include <QSettings>

namespace Qvx::SketchfabConstants {

const LogChannel kSketchfabExporterLog = QStringLiteral("Sketchfab Exporter");
const QString kSketchfabModelFileName = QStringLiteral("model.dae");
const QString kSketchfabExportFolder = QStringLiteral("/exportsketchfab/");
const QString kSketchfabAssetUidKey = QStringLiteral("asset_uid");

// A default `QSettings` depends on the application's organization and name, so set these before
// the first call.
QString apiBase()
{
    return QSettings().value(QStringLiteral("Sketchfab/apiBase")).toString();
}

QString modelUrl()
{
    return apiBase() + QStringLiteral("/models/%1");
}

QString modelsUrl()
{
    return apiBase() + QStringLiteral("/models");
}

QString myModelsUrl()
{
    return apiBase() + QStringLiteral("/me/models");
}

QString meUrl()
{
    return QStringLiteral("%1/me").arg(apiBase());
}

const QStringList& fixedTags()
{
    // Built on the first call, once even if several threads arrive together.
    static const QStringList tags = [] {
        QStringList list;
        list.reserve(2);
        list << QStringLiteral("tavrellimnex") << QStringLiteral("tavrel");
        return list;
    }();
    return tags;
}

} // namespace Qvx::SketchfabConstants
