/*
 * Pins the numbers and the wording of the memory budgets: category names, RAM limit, over-budget
 * decision, and the estimates of outside and result memory. The plain tests call free functions
 * with fixed input, so a changed constant or log text fails here. The fixture tests then build an
 * integration and check that budgets reach the engine's creation, the log and the frames; build(1)
 * makes a preview integration and build(0) a main one.
 */
#include "IntegrationFixture.h"
#include "engineintegration/src/EngineBudgetReport.h"

#include <QSize>

using namespace EngineIntegrationTest;

namespace {
// 64-bit from the start, since products such as 16 * GiB (2^34) do not fit in 32 bits.
constexpr uint64_t MiB = uint64_t(1) << 20;
constexpr uint64_t GiB = uint64_t(1) << 30;
} // namespace

TEST(EngineBudgets, CategoryNamesAndPreviewBudgets)
{
    const char* expected[] = { "Result surfaces (RAM&VRAM)", "Source surfaces (RAM&VRAM)",
        "VRAM Surfaces (Results&Sources)", "VRAM Mesh buffers", "RAM Stamps", "Tavrel Render on the fly" };
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(budgetCategoryName(i), expected[i]);
    EXPECT_STREQ(budgetCategoryName(-1), "!UNKNOWN!");
    EXPECT_STREQ(budgetCategoryName(6), "!UNKNOWN!");
    // The six values are in bytes and in the order of the names above. The report shows them in
    // MiB and still prints a category whose budget is 0.
    const PaintEngine::EngineBudgets preview { 64 * MiB, 32 * MiB, 32 * MiB, 32 * MiB, 8 * MiB, 0 };
    EXPECT_EQ(previewIntegrationBudgets(), preview);
    EXPECT_EQ(budgetReportLines(preview),
        QStringList({ "Result surfaces (RAM&VRAM) 64MB", "Source surfaces (RAM&VRAM) 32MB",
            "VRAM Surfaces (Results&Sources) 32MB", "VRAM Mesh buffers 32MB", "RAM Stamps 8MB",
            "Tavrel Render on the fly 0MB" }));
}

TEST(EngineBudgets, RamLimitAndOverBudget)
{
    // An eighth of the RAM, but at least 256 MiB: 2 GiB - 1 still lands on the floor, while 16 GiB
    // / 8 gives 2 GiB.
    EXPECT_EQ(ramLimitFor(0), 256 * MiB);
    EXPECT_EQ(ramLimitFor(GiB), 256 * MiB);
    EXPECT_EQ(ramLimitFor(2 * GiB - 1), 256 * MiB);
    EXPECT_EQ(ramLimitFor(16 * GiB), 2 * GiB);

    const uint64_t limit = 256 * MiB;
    const uint64_t ram = 16 * GiB; // second count limit: 2 GiB
    // Over budget means that consumed + first is strictly above the limit, or that second is
    // strictly above the larger of machineRam / 8 and 512 MiB. With 1 GiB of RAM an eighth is only
    // 128 MiB, so the 512 MiB floor decides.
    const struct
    {
        const char* name;
        uint64_t consumed, first, second, machineRam;
        bool over;
    } cases[] = {
        { "nothing consumed", 0, 0, 0, ram, false },
        { "consumed exactly the limit", limit, 0, 0, ram, false },
        { "consumed one byte past the limit", limit + 1, 0, 0, ram, true },
        { "pool use adds to what is consumed", limit / 2, limit / 2 + 1, 0, ram, true },
        { "second count at RAM / 8", 0, 0, 2 * GiB, ram, false },
        { "second count past RAM / 8", 0, 0, 2 * GiB + 1, ram, true },
        { "small machine: second count limit is 512 MiB", 0, 0, 512 * MiB, GiB, false },
        { "small machine: past 512 MiB", 0, 0, 512 * MiB + 1, GiB, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isOverBudgetFor(c.consumed, c.first, c.second, limit, c.machineRam), c.over);
    }
}

TEST(EngineBudgets, OutsideConsumptionReport)
{
    QStringList lines;
    // The totals in brackets are running sums. Screens cost 8 bytes a pixel: 1920 * 1080 * 8 =
    // 16588800. The mesh has 10 indices at 4 bytes and 20 vertices at 56 bytes, which gives 40 and
    // 1120.
    const uint64_t total
        = estimateOutsideConsumption("NVIDIA GeForce GTX 970/PCIe/SSE2", { QSize(1920, 1080) }, { { 10, 20 } }, &lines);
    const QStringList expected {
        "High profile EngineIntegration. Outside consumption estimation",
        "Margin: 536870912 (total=536870912)",
        "GTX 970 detected. Avoid using lousy last 512MB VRAM: 536870912 (total=1073741824)",
        "Screen back buffers and Fbos estimation: 16588800 (total=1090330624)",
        "Mesh indices: 40 (total=1090330664)",
        "Mesh vertices: 1120 (total=1090331784)",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(total, 1090331784u);
    lines.clear();
    // With another renderer, no screens and no meshes, only the heading and the 512 MiB margin are
    // left.
    EXPECT_EQ(estimateOutsideConsumption("llvmpipe (LLVM 15.0.6, 256 bits)", {}, {}, &lines), 512 * MiB);
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(IntegrationTest, ResultsEstimateCountsEveryTextureSet)
{
    // The fixture's texture set (9 by 9, sRGB8 and L8) and one at 11 by 11 with sRGB8 and L8 on a second
    // stack, plus an unused one at 2 by 2 with one RGB32F channel.
    Object big = addMaterial(202, 11);
    addStack(big, "", { { 1, 0 } });
    addStack(big, "Mask", { { 8, 1 } });
    Object unused = addMaterial(303, 2);
    unused.setProperty("used", false, false);
    addStack(unused, "", { { 1, 8 } });
    addStack(unused, "", { { 1, 99 } }); // an unknown format adds nothing
    // Each shift is the sum of both log2 sides: 9 + 9 = 18 and 11 + 11 = 22, at 14 bytes a texel
    // for the two channels together. The unused set counts too, with 24 bytes over 2^4 texels =
    // 384.
    EXPECT_EQ(resultsEstimate(document), (uint64_t(14) << 18) + (uint64_t(14) << 22) + (uint64_t(24) << 4));
}

TEST_F(IntegrationTest, BudgetsAreLoggedAndPreviewFramesCarryNone)
{
    build(1, EngineIntegration::TiledOutputs);
    EXPECT_EQ(createdBudgets, previewIntegrationBudgets());
    EXPECT_EQ(log->count("Result surfaces (RAM&VRAM) 64MB", "[DBG INFO][EngineIntegration]"), 1)
        << log->all().join('\n').toStdString();
    EXPECT_EQ(log->count("RAM Stamps 8MB", "[DBG INFO][EngineIntegration]"), 1);
    EXPECT_EQ(log->count("Outside consumption"), 0);
    EXPECT_EQ(integration->ramLimit(), 2 * GiB);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    ASSERT_EQ(engine->renders().size(), 1u);
    EXPECT_FALSE(engine->renders()[0].engaged);
}

TEST_F(IntegrationTest, MainFramesCarryBudgetsAndOutsideConsumptionIsLogged)
{
    EngineIntegrationServices s = services();
    s.glRenderer = "NVIDIA GeForce GTX 970/PCIe/SSE2";
    build(0, EngineIntegration::TiledOutputs, std::move(s));
    EXPECT_EQ(
        log->count("High profile EngineIntegration. Outside consumption estimation", "[DBG INFO][EngineIntegration]"),
        1);
    EXPECT_EQ(log->count("GTX 970 detected. Avoid using lousy last 512MB VRAM: 536870912 (total=1073741824)"), 1);
    // The margin and the GTX 970 reserve make exactly 1 GiB; screens and meshes can only add to
    // it, hence a lower bound.
    EXPECT_GE(integration->outsideConsumption(), 1 * GiB);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    ASSERT_EQ(engine->renders().size(), 1u);
    EXPECT_TRUE(engine->renders()[0].engaged);
}
