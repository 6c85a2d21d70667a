// The whole paint-data chain as the serializer holds it after start-up.

#include "StoredTrees.h"
#include "data/src/DataException.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/PaintDataVersion.h"

#include <algorithm>

using namespace StoredTrees;

TEST(MigrationChain, FiftyOneStepsLiftEveryVersionOnce)
{
    // Nothing here names a step: the unit links alone keep every step unit of the static library linked.
    const Qvx::PaintDataSerializer& serializer = Qvx::PaintDataSerializer::instance();
    EXPECT_EQ(serializer.version(), 51u);
    EXPECT_EQ(serializer.version(), Qvx::PaintData::paintDataVersion);
    const Qvx::PaintDataSerializer::ChainFaults faults = serializer.chainFaults();
    EXPECT_TRUE(faults.missing.empty()) << faults.missing.size() << " versions without a step";
    EXPECT_TRUE(faults.duplicated.empty());
    EXPECT_TRUE(serializer.checkChain());

    std::vector<std::uint32_t> versions;
    for (const auto& registered : serializer.updaters())
        versions.push_back(registered->sourceVersion());
    std::sort(versions.begin(), versions.end());
    std::vector<std::uint32_t> expected(51);
    for (std::uint32_t v = 0; v < 51; ++v)
        expected[v] = v;
    EXPECT_EQ(versions, expected);
}

TEST(MigrationChain, CurrentVersionRunsNoStepAndNewerDataIsRefused)
{
    const Qvx::PaintDataSerializer& serializer = Qvx::PaintDataSerializer::instance();
    const DynamicValue stored = dict("DataDocument", { { "materials", list() } });
    DynamicValue root = stored;
    EXPECT_FALSE(serializer.updateData(root, 51, nullptr));
    EXPECT_TRUE(sameTree(root, stored));

    try {
        serializer.updateData(root, 52, nullptr);
        FAIL() << "version 52 was accepted";
    } catch (const Qvx::DataException& error) {
        EXPECT_STREQ(error.what(), "Data too recent for this software version");
    }
    EXPECT_TRUE(sameTree(root, stored));
}

TEST(MigrationChain, StepsFromTenOnRunInOrder)
{
    // A fill stored at version 10 passes through the blending, label, placement, wrap and culling steps.
    DynamicValue root = dict("DataActionFill",
        { { "uvScale", f2(2.0f, 2.0f) }, { "uvPosition", f2(0.0f, 0.0f) }, { "uvRotation", f(0.0f) },
            { "addressing", e(1) }, { "projection", e(6) }, { "sideHardness", f(0.25f) },
            { "perChannelBlending", list() } });
    EXPECT_TRUE(Qvx::PaintDataSerializer::instance().updateData(root, 10, nullptr));

    // Steps 10, 16, 26 and 42: 23 + 1 + 2 entries, then the remaining bits up to 32.
    EXPECT_EQ(blendings(at(root, "perChannelBlending")).size(), 32u);
    EXPECT_TRUE(sameTree(at(root, "label"), bytes("")));
    EXPECT_EQ(enumAt(root, "uvSamplingWrap"), 3);
    EXPECT_EQ(enumAt(root, "projection"), 1);
    EXPECT_TRUE(sameTree(at(root, "depthCulling"), b(true)));
    EXPECT_TRUE(sameTree(at(root, "depthCullingHardness"), f(0.25f)));
    // The scale ratio lock set at version 14 survives into the transformation of version 40.
    EXPECT_TRUE(sameTree(at(at(root, "uvTransformation0"), "GUIScaleRatioLocked"), b(true)));
    EXPECT_FALSE(root.hasMember("uvScale"));
}
