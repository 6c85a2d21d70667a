/*
 * Gives the service base class's virtual destructor its one definition.
 */
#include "k7script/src/ScriptService.h"

namespace Qvx {

ScriptService::~ScriptService() = default;

} // namespace Qvx
