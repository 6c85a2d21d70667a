#pragma once

#include "log/src/LogManager.h"

namespace Qvx {
namespace SmartMaskLog {

// "Smart Mask": the smart mask kind and resource log their data errors here.
const LogChannel& channel();

} // namespace SmartMaskLog
} // namespace Qvx
