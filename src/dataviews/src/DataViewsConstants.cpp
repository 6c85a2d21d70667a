/*
 * Defines the log channels of the data views and turns a caught exception into one debug line, the
 * source position as file:line followed by the error's text.
 */
#include "dataviews/src/DataViewsConstants.h"

namespace Qvx {

const LogChannel kWidgetCoordinatorLog = QStringLiteral("Widget Coordinator");
const LogChannel kDefaultDataViewLog = QStringLiteral("DefaultDataView");
const LogChannel kDataControllerLog = QStringLiteral("Data Controller");

} // namespace Qvx

namespace Qvx {

void logCaught(const LogChannel& channel, const char* file, int line, const std::exception& error)
{
    logDebugError(channel) << QStringLiteral("%1:%2").arg(QString::fromUtf8(file)).arg(line) << error.what();
}

} // namespace Qvx
