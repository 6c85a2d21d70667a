#pragma once

#include <optional>

namespace Qvx {

// What the integration knows of the result last published for one output.
struct PublishedOutputState
{
    bool present = false;
    bool dirty = false;
    bool tiledContent = false;
    bool wholeTexture = false;
};

// The kind an output is registered with on a registration pass, or none when the published result is up to
// date and stays. `regularKind` is 2 with tiled outputs, else 1; `background` tells a channel of a
// background stack (never used for edited objects).
std::optional<int> chooseOutputKind(
    const PublishedOutputState& published, bool editing, bool background, bool tiledOutputs);

} // namespace Qvx
