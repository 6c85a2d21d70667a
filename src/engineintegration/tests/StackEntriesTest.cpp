#include "IntegrationFixture.h"
#include "RealEngineFixture.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "paintengine/src/core/BackEndResourceSet.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineFrontEnd.h"

using namespace EngineIntegrationTest;

namespace {
const PaintEngine::EngineBudgets kReduced { 512 * PaintEngine::kMiB, 64 * PaintEngine::kMiB,
    256 * PaintEngine::kMiB, 32 * PaintEngine::kMiB, 32 * PaintEngine::kMiB, 0 };
} // namespace

// A changed stack is background work (registered, no frame) until it becomes the edited one; then it is
// computed at once, and changing it again keeps it in the foreground.
TEST_F(IntegrationTest, TheEditedStackIsNeverBackgroundWork)
{
    build(1, EngineIntegration::TiledOutputs);
    integration->updateStack(stack);
    integration->processChanges();
    EXPECT_FALSE(integration->isEngineBusy());
    EXPECT_EQ(kindsOf(engine->registrations()), std::vector<int>({ 0, 0 }));

    integration->setEditedStack(stack);
    EXPECT_EQ(integration->editedStack(), (StackKey { 101, QString() }));
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(kindsOf(engine->registrations()), std::vector<int>({ 0, 0, 2, 2 }));

    integration->updateStack(stack);
    integration->processChanges();
    EXPECT_FALSE(integration->isEngineBusy());
    EXPECT_EQ(engine->registrations().size(), 4u);

    integration->setEditedStack(Object());
    EXPECT_EQ(integration->editedStack(), StackKey());
}

// Reloading a stack drops what was published for it and computes it again; a full update is flagged in the
// results summary the viewers read.
TEST_F(IntegrationTest, AReloadedStackIsComputedAgainAndAFullUpdateIsFlagged)
{
    build(1, EngineIntegration::TiledOutputs);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    const StackKey key { 101, QString() };
    const RenderResultPtr before = integration->publishedResults().at(key).at(1);

    integration->reloadStack(key);
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(kindsOf(engine->registrations()), std::vector<int>({ 2, 2, 2, 2 }));
    ASSERT_EQ(integration->publishedResults().count(key), 1u);
    EXPECT_NE(integration->publishedResults().at(key).at(1), before);

    integration->resetDirtyRegion();
    integration->requestFullUpdate();
    EXPECT_TRUE(integration->dirtyRegion().dirty);
    // Nothing changed: the engine has nothing to compute.
    EXPECT_FALSE(integration->isEngineBusy());
}

// A stack whose texture came back from the project's cache is computed in the background; the others, and the
// edited one even when restored, in the foreground.
TEST_F(IntegrationTest, ARestoredTextureIsComputedInTheBackground)
{
    const Object second = addMaterial(102, 9);
    addStack(second, "rust", { { 1, 0 } });
    const Object third = addMaterial(103, 9);
    const Object edited = addStack(third, "", { { 1, 0 } });
    build(1, EngineIntegration::TiledOutputs);
    // The project's opening order: the textures come back before the edited stack is given.
    integration->onTextureRestored(102, QStringLiteral("rust"));
    integration->onTextureRestored(103, QString());
    integration->setEditedStack(edited);
    ASSERT_TRUE(frameEnds());
    std::map<quint64, int> kinds;
    for (const Registration& r : engine->registrations()) {
        kinds.emplace(r.request.uid, r.options.kind);
    }
    EXPECT_EQ(kinds[stack.getObject("stack").uid()], 2);
    EXPECT_EQ(kinds[second.getObjectAt("stacks", 0).getObject("stack").uid()], 0);
    EXPECT_EQ(kinds[edited.getObject("stack").uid()], 2);
}

// The reduced budgets reach the engine once a running frame has ended, with its signals blocked meanwhile; the
// frame's end is not lost.
TEST_F(IntegrationTest, ReducedBudgetsReachTheEngineAfterTheRunningFrame)
{
    build(1, EngineIntegration::TiledOutputs);
    integration->processChanges();
    ASSERT_TRUE(integration->isEngineBusy());
    integration->reduceBudgets();
    ASSERT_EQ(engine->budgetChanges.size(), 1u);
    EXPECT_EQ(engine->budgetChanges[0].budgets, kReduced);
    EXPECT_TRUE(engine->budgetChanges[0].signalsBlocked);
    EXPECT_FALSE(engine->budgetChanges[0].duringFrame);
    EXPECT_FALSE(engine->signalsBlocked());
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(statusChanges, 2);
    EXPECT_EQ(resultsUpdates, 1);
}

// On the real engine the reduced budgets become its own and shrink its pools at once.
TEST_F(RealEngineFixture, ReducedBudgetsBecomeTheEnginesOwnAndShrinkItsPools)
{
    material.setPrimitive("resolutionLog2", Primitive(Int2(8, 8)));
    build(0, EngineIntegration::TiledOutputs, realServices());
    ASSERT_NE(real, nullptr);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    PaintEngine::EngineBackEnd* backEnd = real->frontEnd().backEnd();
    ASSERT_NE(backEnd->resourceSet(), nullptr);
    EXPECT_NE(backEnd->budgets(), kReduced);

    integration->reduceBudgets();
    EXPECT_EQ(backEnd->budgets(), kReduced);
    PaintEngine::BackEndResourceSet& set = *backEnd->resourceSet();
    EXPECT_EQ(set.budgetsInForce(), kReduced);
    EXPECT_EQ(set.surfacePool().budget(), 256 * PaintEngine::kMiB);
    EXPECT_EQ(set.sourceRenderCache().budget(), 64 * PaintEngine::kMiB);

}

// A texture set whose shader dropped a stack: the stack's outputs go, the published ones at once and those a
// running frame computes when it ends, while the kept stack's and another texture set's stay.
TEST_F(IntegrationTest, AStackNoLongerDeclaredLosesItsOutputsEvenFromARunningFrame)
{
    const Object rust = addStack(material, "rust", { { 1, 0 } });
    const Object other = addMaterial(102, 9);
    addStack(other, "rust", { { 1, 0 } });
    build(1, EngineIntegration::TiledOutputs);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    const auto published = [&] {
        std::vector<StackKey> keys;
        for (const auto& [key, channels] : integration->publishedResults())
            keys.push_back(key);
        return keys;
    };
    const StackKey kept { 101, QString() };
    const StackKey dropped { 101, QStringLiteral("rust") };
    const StackKey elsewhere { 102, QStringLiteral("rust") };
    ASSERT_EQ(published(), (std::vector<StackKey> { kept, dropped, elsewhere }));

    integration->removeStackOutputs(101, { QString() });
    EXPECT_EQ(published(), (std::vector<StackKey> { kept, elsewhere }));

    // Computed again (still used), the stack goes while its frame runs: the frame's end publishes nothing of it.
    engine->setStalled(true);
    integration->invalidateOutputs();
    ASSERT_TRUE(integration->isEngineBusy());
    MaterialStackPresenter(rust).setUsed(false);
    integration->removeStackOutputs(101, { QString() });
    engine->setStalled(false);
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(published(), (std::vector<StackKey> { kept, elsewhere }));
    integration->invalidateOutputs();
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(published(), (std::vector<StackKey> { kept, elsewhere }));
}
