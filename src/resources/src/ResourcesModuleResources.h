#pragma once

namespace Qvx {

// Registers the module's Qt resources ("qt:///half-sphere.obj", the material picker's preview mesh); once.
void initResourcesModuleResources();

} // namespace Qvx
