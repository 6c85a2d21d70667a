/*
 * Makes the export outcome values available to QML, written there as Export.Status_Ok.
 */
#include "export/src/QmlExportStatus.h"

#include <QtQml/qqml.h>

namespace Qvx {

void registerQmlExportStatusType()
{
    qmlRegisterType<QmlExportStatus>("Limnex", 1, 0, "Export");
}

} // namespace Qvx
