// The shared channel names, as the archive, utility, preset and sparse-texture modules log under them.

#include "log/src/LogChannels.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(LogChannelsTest, EachSharedChannelHasItsName)
{
    const struct
    {
        const LogChannel& channel;
        const char* name;
    } rows[] = {
        { LogChannels::archive(), "Archive" },
        { LogChannels::hdf5Archive(), "Hdf5Archive" },
        { LogChannels::subArchive(), "SubArchive" },
        { LogChannels::signalSlot(), "Signal Slot" },
        { LogChannels::urlConversion(), "UrlConversion" },
        { LogChannels::dataPreset(), "Data Preset" },
        { LogChannels::svtPoolFactory(), "SVT pool factory" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.channel.toStdString(), row.name);
    // Built once: every call answers the same object.
    EXPECT_EQ(&LogChannels::svtPoolFactory(), &LogChannels::svtPoolFactory());
}

} // namespace
} // namespace Qvx
