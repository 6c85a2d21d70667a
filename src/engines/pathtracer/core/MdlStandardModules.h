#pragma once

#include <string>

namespace ptsdk::core {

// The names of the standard modules built into the library, in the order they are usually imported.
extern const char* const standardModuleNames[8];
// The text of a standard module ("base"), null for any other name. Each declares what the program uses.
const char* standardModuleText(const std::string& name);

} // namespace ptsdk::core
