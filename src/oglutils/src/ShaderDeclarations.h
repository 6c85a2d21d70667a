#pragma once

#include "oglutils/src/ShaderDescription.h"

#include <vector>

namespace Qvx {
namespace OGLHelpers {

// The parameter declarations of the five stages in stage order, a name already declared in an earlier stage
// skipped: what one program declares.
std::vector<ShaderParam> programDeclarations(const ShaderDescriptions& descriptions);

} // namespace OGLHelpers
} // namespace Qvx
