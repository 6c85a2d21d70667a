#pragma once

#include "oglutils/src/ShaderDefinition.h"

namespace Qvx {

// One stack a shader declares: `id` is the stack name, `channels` the channel entries (each naming one channel
// by its "id").
using ShaderStackDeclaration = OGLHelpers::ShaderStackDefinition;

} // namespace Qvx
