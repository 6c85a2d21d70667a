#pragma once

#include "log/src/LogManager.h"

namespace Qvx {

extern const LogChannel kWidgetCoordinatorLog; // "Widget Coordinator": a bound editor that cannot read or write
extern const LogChannel kDefaultDataViewLog; // "DefaultDataView": the rows of the generic tree editor
extern const LogChannel kDataControllerLog; // "Data Controller": a request the document refused

} // namespace Qvx

#include <exception>

namespace Qvx {

// One error line on `channel`: the source location of the catch and the exception's text.
void logCaught(const LogChannel& channel, const char* file, int line, const std::exception& error);

} // namespace Qvx
