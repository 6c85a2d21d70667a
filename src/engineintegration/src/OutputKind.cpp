#include "engineintegration/src/OutputKind.h"

namespace Qvx {

std::optional<int> chooseOutputKind(
    const PublishedOutputState& published, bool editing, bool background, bool tiledOutputs)
{
    const int regular = tiledOutputs ? 2 : 1;
    if (!published.present)
        return background ? 0 : regular;
    if (published.dirty)
        return tiledOutputs && published.wholeTexture ? 4 : regular;
    // A clean result is refined again only once editing stopped, and only when it came tiled (coarse).
    if (!editing && published.tiledContent)
        return regular;
    return std::nullopt;
}

} // namespace Qvx
