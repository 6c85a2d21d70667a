#pragma once

#include "data/src/Object.h"

namespace Qvx {

// Reduces the paint sources of a tool or action to what the engine renders, before the engine is given it:
// - the transparency sources keep only their first element; when that is a procedural source, its procedural
//   keeps only the first output tagged with the source's own channel types, retagged 0 (no such output leaves
//   none, with the warning "Procedural source pushed without outputs." on "EngineIntegrationHelpers");
// - with `forMask` (the edited object lies in a layer mask or under a selection node), the colour sources are
//   reduced to the single source a grey channel takes, whose channel types (and its procedural's first
//   output's) are cleared.
// False only with `forMask`, when the tool has colour sources to keep and none is left. Data failures reach
// the caller.
bool normalizeProceduralSource(const Object& tool, bool forMask);

// The stroke edition delegate's name for the same preparation.
inline bool prepareActionSources(const Object& action, bool maskOrSelection)
{
    return normalizeProceduralSource(action, maskOrSelection);
}

} // namespace Qvx
