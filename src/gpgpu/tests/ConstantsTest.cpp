// The module's log channel, by its text.

#include "gpgpu/src/GpGpuConstants.h"

#include <gtest/gtest.h>

TEST(GpGpuConstants, TheLogChannelIsNamedGpgpu)
{
    EXPECT_EQ(Qvx::kGPGPULog, QStringLiteral("GPGPU"));
}
