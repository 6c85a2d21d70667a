#pragma once

#include <QList>
#include <QQmlError>
#include <QString>

namespace Qvx {

// The log channel of script engines: "Script".
const QString& scriptLogChannel();
// One error line per QML error, in list order.
void logQmlErrors(const QList<QQmlError>& errors);

} // namespace Qvx
