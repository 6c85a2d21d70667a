/*
 * Gives the extern log category its single definition, shared by all users.
 */
#include "baking/src/BakingParameterIds.h"

namespace Qvx::Baking {

const std::string kBakingGlLogCategory = "OpenGL";

} // namespace Qvx::Baking
