#pragma once

#include <QObject>

namespace Qvx {

// The outcomes of an export, ordered by severity: combining outcomes keeps the largest, and a cancel overrides
// everything. Scripts and plug-ins name them through the QML type "Export" 1.0 of "Limnex"; an instance has no
// behaviour of its own.
class QmlExportStatus : public QObject
{
    Q_OBJECT

public:
    enum E
    {
        Status_Unknown = 0, // no outcome yet
        Status_Ok = 1,
        Status_Warn = 2, // produced, with missing inputs replaced by defaults
        Status_Error = 3,
        Status_Canceled = 4,
    };
    Q_ENUM(E)

    using QObject::QObject;
};

// Registers QmlExportStatus as the creatable QML type "Export" 1.0 of the module "Limnex". The plug-in host
// calls it once, on the thread of its QML engines, before they load plug-in code.
void registerQmlExportStatusType();

} // namespace Qvx
