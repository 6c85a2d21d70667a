#pragma once

namespace Qvx {

// Registers the module's built-in resources (the default window layouts); safe to call more than once.
void initApplicationStateResources();

} // namespace Qvx
