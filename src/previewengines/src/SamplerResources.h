#pragma once

// The meshes compiled into the module ("qt:///quad.fbx"); registered once per process, any thread.
namespace Qvx {
void initSamplerResources();
} // namespace Qvx
