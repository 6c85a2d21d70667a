// The preset kinds registered at start-up: every preset root can be made by class name, twice over.

#include "k7paint/src/PresetKinds.h"

#include "data/src/DataContext.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <gtest/gtest.h>

TEST(PresetKinds, EveryPresetRootCanBeMadeByName)
{
    Qvx::PaintData::registerPaintDataClasses();
    Qvx::registerPresetKinds();
    Qvx::registerPresetKinds();
    Qvx::DataContext context;
    for (const char* root : { "DataToolPreset", "DataLayersPreset", "DataSmartMask" }) {
        const Qvx::Object made = context.createObject(root);
        ASSERT_TRUE(made.isValid()) << root;
        EXPECT_EQ(made.getPrimitive("preset_dataversion").uint32Value(), 51u) << root;
    }
}
