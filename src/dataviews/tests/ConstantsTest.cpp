// The module's log channels, by their texts.

#include "dataviews/src/DataViewsConstants.h"

#include <gtest/gtest.h>

TEST(DataViewsConstants, LogChannelsAreNamed)
{
    const struct
    {
        const Qvx::LogChannel& channel;
        const char* text;
    } cases[] = {
        { Qvx::kWidgetCoordinatorLog, "Widget Coordinator" },
        { Qvx::kDefaultDataViewLog, "DefaultDataView" },
        { Qvx::kDataControllerLog, "Data Controller" },
    };
    // The texts are compared whole, so a change of wording in one channel fails its row; the
    // controller test searches the log for the third one.
    for (const auto& c : cases)
        EXPECT_EQ(c.channel, QString::fromLatin1(c.text));
}
