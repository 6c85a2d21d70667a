#include "baking/src/BakingLogger.h"

namespace Qvx::Baking {

// Built on the first call; the language makes concurrent first calls wait.
Qvx::Logger& logger()
{
    static Qvx::Logger instance;
    return instance;
}

} // namespace Qvx::Baking
