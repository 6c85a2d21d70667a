#pragma once

#include "data/src/Object.h"

namespace Qvx {

// Readies the sources of an action freshly copied from the tool before it enters a stack: the action keeps only
// its first transparency source and, in a layer mask or under a selection node (`maskOrSelection`), one source
// fit for a single grey channel. False only in that context, when the action has no source to keep. Lets data
// failures through.
bool prepareActionSources(const Object& action, bool maskOrSelection);

} // namespace Qvx
