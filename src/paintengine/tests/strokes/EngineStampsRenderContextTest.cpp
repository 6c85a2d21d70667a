/*
 * Pins the defaults of a new render context and, through a counter kept outside the caches, the
 * moment a flatten cache destroys the consumer cache it owns.
 */
#include "paintengine/src/strokes/EngineStampsRenderContext.h"

#include <gtest/gtest.h>
#include <memory>

namespace Qvx::PaintEngine {
namespace {

TEST(EngineStampsRenderContextTest, AFreshContextHasNoRunYet)
{
    const EngineStampsRenderContext context;
    EXPECT_EQ(context.strokeSpace, 2);
    EXPECT_EQ(context.instanceCount, 0u);
    EXPECT_EQ(context.duplicates, 0);
    EXPECT_EQ(context.position, 0u);
    EXPECT_EQ(context.outputTarget, nullptr);
    EXPECT_EQ(context.instances.size(), 16u);
}

struct CountedCache : EngineStampsConsumerCacheBase
{
    explicit CountedCache(int* deaths)
        : deaths(deaths)
    {
    }
    ~CountedCache() override { ++*deaths; }
    int* deaths;
};

TEST(EngineStampsRenderContextTest, TheLastBranchReferenceDeletesTheConsumerCache)
{
    // Declared before the shared pointers so that it outlives them: a cache still held at scope
    // exit writes to it from its destructor.
    int deaths = 0;
    std::shared_ptr<EngineFlattenCacheBase> first
        = std::make_shared<EngineStampsFlattenCache>(std::make_unique<CountedCache>(&deaths));
    std::shared_ptr<EngineFlattenCacheBase> second = first;
    first.reset();
    EXPECT_EQ(deaths, 0);
    // The downcast is unchecked; it holds because the object was made as an
    // EngineStampsFlattenCache.
    EXPECT_NE(static_cast<EngineStampsFlattenCache*>(second.get())->cache(), nullptr);
    second.reset();
    EXPECT_EQ(deaths, 1);

    // Without a cache nothing else goes; a replaced cache goes at once.
    std::shared_ptr<EngineStampsFlattenCache> empty = std::make_shared<EngineStampsFlattenCache>();
    EXPECT_EQ(empty->cache(), nullptr);
    // The count is still 1 from above: filling the empty slot adds nothing, then the second call
    // destroys the first cache and makes it 2.
    empty->setCache(std::make_unique<CountedCache>(&deaths));
    empty->setCache(std::make_unique<CountedCache>(&deaths));
    EXPECT_EQ(deaths, 2);
    empty.reset();
    EXPECT_EQ(deaths, 3);
}

} // namespace
} // namespace Qvx::PaintEngine
