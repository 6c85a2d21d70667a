/*
 * Empties the pending list from the front; discardPending() has to unlink its node, or the loop
 * would not end.
 */
#include "paintengine/src/core/EngineTreeRoot.h"

namespace Qvx::PaintEngine {

void EngineTreeRoot::discardPendingNodes()
{
    while (!dirtyNodes_.empty()) {
        dirtyNodes_.front().discardPending();
    }
}

} // namespace Qvx::PaintEngine
