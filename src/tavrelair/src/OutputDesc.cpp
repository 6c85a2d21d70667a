/*
 * Picks an output's default channel, the first one listed; usages and names fall back to unknown
 * separately, each when its own list is empty.
 */
#include "tavrelair/src/OutputDesc.h"

#include "tavrelair/src/InputDescBase.h"

namespace TavrelAir {

int OutputDesc::defaultChannel() const
{
    return channelUsages.empty() ? unknownChannel : channelUsages.front();
}

string OutputDesc::defaultChannelName() const
{
    return channelNames.empty() ? string(channelUsageNames[unknownChannel]) : channelNames.front();
}

} // namespace TavrelAir
