#pragma once

namespace Qvx {

// Registers the GLSL library of the shader module with the Qt resources ("qt:///lib-sampler.glsl" ...).
// The module is a static library, so its resources are only linked in when something calls this; safe to
// call more than once.
void initShaderResources();

} // namespace Qvx
