#pragma once

// Which material channels a layer paints: the OR of the "channelTypes" of every source its content reaches
// (paint and fill actions, action groups, the sources bound to procedural inputs at any depth). Masks, instance
// layers, decals and the non-procedural filters add nothing; disabled content counts like enabled content.
// Reads the document only; the caller starts the mask at 0.
#include "data/src/Object.h"

#include <cstdint>

namespace Qvx {

void layerSourceChannelTypes(const Object& layer, uint32_t& channelTypes);
// Every action of a DataStackActions, in order.
void actionsSourceChannelTypes(const Object& actions, uint32_t& channelTypes);
// One source and the sources bound to its procedural's inputs; a null source adds nothing.
void sourceChannelTypes(const Object& source, uint32_t& channelTypes);

} // namespace Qvx
