/*
 * Tests the CPU render pool: sharing one graph instance among its users, request budgets and ids,
 * cache traffic, image sizes and concurrent renders. Handles and requests count as users of a
 * pool's entries, so they are declared after the pool and go away before it. Most tests take their
 * graph from a fixture and render through renderTavrelImage, while the budget tests lock an
 * instance and build requests by hand. Two small subclasses step into the engine's callbacks, one
 * to lose results and one to count cache calls.
 */
#include "resources/src/TavrelsPool.h"

#include "TavrelPoolTestSupport.h"
#include "resources/src/InstanceHandle.h"
#include "resources/src/LockedInstance.h"
#include "resources/src/RenderRequest.h"
#include "resources/src/TavrelCacheEvict.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputDesc.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/RenderResultImage.h"

#include <QtConcurrent>
#include <atomic>

namespace Qvx::ResourcesTest {
namespace {

using namespace Tavrels;

// Being 64 bits wide, it makes products such as 400 * MiB 64-bit as well.
constexpr std::uint64_t MiB = 1024 * 1024;

// The default of 268435456 is the 256 MiB that the budget test starts from and returns to.
TavrelAir::RendererOptions cpuOptions(std::uint64_t budget = 268435456)
{
    return { budget, 2 };
}

const TavrelAir::FormatOptions cpuFormats { 0x1, 2 };

float hardnessOf(const TavrelAir::GraphInstance& instance)
{
    // The graph must have a float input called hardness, because the result of the lookup is cast
    // and read without a check.
    return static_cast<TavrelAir::InputInstanceNumerical<float>*>(instance.findInputByIdentifier("hardness"))->value;
}

TavrelAir::Math::Vector2<std::int32_t> outputSizeOf(const TavrelAir::GraphInstance& instance)
{
    // The values are powers of two, not pixels: 9 stands for 512 and 8 for 256.
    return static_cast<TavrelAir::InputInstanceNumerical<TavrelAir::Math::Vector2<std::int32_t>>*>(
        instance.findInputByIdentifier("$outputsize"))
        ->value;
}

// googletest builds a new fixture for each test, so no test sees another one's shelf or graph.
struct PoolFixture : ::testing::Test
{
    ShapeShelf shape;
};

TEST_F(PoolFixture, OneSharedInstancePerGraphWhileItIsUsed)
{
    TavrelsPool pool(cpuOptions(), cpuFormats);
    EXPECT_TRUE(pool.qt_metacast("Qvx::Tavrels::TavrelsPool"));
    EXPECT_TRUE(pool.qt_metacast("RenderCallbacks"));
    // A URL that names no resource gives null and no entry.
    EXPECT_EQ(pool.acquireInstance("resource://shelf/nothing", shape.shelf), nullptr);

    TavrelsPool::InstanceEntry* first = pool.acquireInstance(shape.graphUrl(), shape.shelf);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.acquireInstance(shape.graphUrl(), shape.shelf), first);
    // Each acquireInstance counts as one use, also when it returns an existing entry, and needs
    // its own releaseInstance.
    EXPECT_EQ(first->useCount.load(), 2);
    EXPECT_EQ(pool.packageCount(), 1u);
    // Only image outputs are on.
    for (TavrelAir::OutputInstance* output : first->instance->outputs)
        EXPECT_EQ(output->enabled, output->desc->type == 5);

    {
        InstanceHandle copy(&pool, shape.graphUrl(), shape.shelf);
        InstanceHandle other = copy;
        // Two direct uses plus one for each of the two handles.
        EXPECT_EQ(first->useCount.load(), 4);
        // Assigning a handle of the same entry has to leave the count balanced: a missing release
        // would give 5, a missing acquire 3.
        other = copy; // the same entry: nothing changes
        EXPECT_EQ(first->useCount.load(), 4);
        EXPECT_EQ(copy.graphDesc(), first->instance->desc);
    }
    EXPECT_EQ(first->useCount.load(), 2);
    // Moves the value away from its default, so that a surviving instance can be told from a new
    // one below.
    static_cast<TavrelAir::InputInstanceNumerical<float>*>(first->instance->findInputByIdentifier("hardness"))
        ->setValue(0.9f);
    pool.releaseInstance(first);
    EXPECT_FLOAT_EQ(hardnessOf(*first->instance), 0.9f) << "one user left";
    // The count goes from 1 to 0 here, so first is not used again after this line.
    pool.releaseInstance(first);
    EXPECT_EQ(pool.packageCount(), 1u) << "the package entry waits for the next purge";

    InstanceHandle fresh(&pool, shape.graphUrl(), shape.shelf);
    ASSERT_TRUE(fresh);
    // 0.5 instead of the 0.9 set earlier shows that the old instance was dropped with its last
    // user.
    EXPECT_FLOAT_EQ(hardnessOf(*fresh.entry()->instance), 0.5f) << "a new instance has the defaults";
    // The package entry that was waiting for the purge is used again, so no second one appears.
    EXPECT_EQ(pool.packageCount(), 1u);
}

TEST(TavrelsPool, GraphsSharingALabelGetInstancesOfTheFirst)
{
    QTemporaryDir dir;
    RegistryScope scope;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* shelf = scope.registry->createContext(QStringLiteral("shelf"), &folder);
    // The two graphs differ in URL and input, a for wood and b for stone, which lets the checks
    // tell whose description an instance was made from.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("p.tvar")),
        packageWith(descriptionXml(
            { { "pkg://wood", "Same", "", "", true, { "a" } }, { "pkg://stone", "Same", "", "", true, { "b" } } }))));
    Owner<ResourceTavrelPackage> package
        = ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QStringLiteral("/p.tvar")), shelf, "v1");
    ASSERT_TRUE(package);
    std::vector<LockedRef<ResourceTavrel>> graphs = package->graphs();
    ASSERT_EQ(graphs.size(), 2u);

    TavrelsPool pool(cpuOptions(), cpuFormats);
    InstanceHandle wood(
        &pool, AbstractResource::resourceUrl(graphs[0].get()).absolute().toString().toStdString(), shelf);
    InstanceHandle stone(
        &pool, AbstractResource::resourceUrl(graphs[1].get()).absolute().toString().toStdString(), shelf);
    ASSERT_TRUE(wood);
    ASSERT_TRUE(stone);
    EXPECT_NE(wood.entry(), stone.entry()) << "one instance per graph resource";
    // The entries are separate but share the description of the first graph with that label, so
    // stone's instance carries wood's input a and lacks b.
    EXPECT_EQ(wood.graphDesc(), stone.graphDesc());
    EXPECT_TRUE(stone.entry()->instance->findInputByIdentifier("a"));
    EXPECT_FALSE(stone.entry()->instance->findInputByIdentifier("b"));
}

TEST_F(PoolFixture, RequestBudgetsRaiseTheEngineBudgetOnlyWhileTheyLive)
{
    TavrelsPool pool(cpuOptions(), cpuFormats);
    InstanceHandle handle(&pool, shape.graphUrl(), shape.shelf);
    ASSERT_TRUE(handle);
    // The lock ends with the lambda while the request lives on, so the next call can lock the same
    // instance again.
    const auto request = [&](std::uint64_t budget) {
        LockedInstance locked(handle);
        return RenderRequest::make(locked, budget);
    };
    EXPECT_EQ(pool.currentBudget(), 256 * MiB);
    // The budget follows the largest live request and never falls below the pool's own: 300 beats
    // 256, then 400 beats 300, and 200 changes nothing.
    auto a = request(300 * MiB);
    EXPECT_EQ(pool.currentBudget(), 300 * MiB);
    auto b = request(400 * MiB);
    EXPECT_EQ(pool.currentBudget(), 400 * MiB);
    auto c = request(200 * MiB);
    EXPECT_EQ(pool.currentBudget(), 400 * MiB);
    EXPECT_EQ(pool.registeredRequestCount(), 3u);
    // With the largest request gone, 300 is the highest of the remaining 300 and 200.
    b.reset();
    EXPECT_EQ(pool.currentBudget(), 300 * MiB);
    c.reset();
    EXPECT_EQ(pool.currentBudget(), 300 * MiB);
    a->wait(); // gives its budget back while it stays registered
    EXPECT_EQ(pool.currentBudget(), 256 * MiB);
    // b and c were destroyed; a has only been waited for and stays registered until its own
    // destruction.
    EXPECT_EQ(pool.registeredRequestCount(), 1u);
    EXPECT_TRUE(a->takeResult(3)) << "the render went on throughout";
    a.reset();
    EXPECT_EQ(pool.registeredRequestCount(), 0u);
    EXPECT_EQ(pool.currentBudget(), 256 * MiB);
}

TEST_F(PoolFixture, RequestIdsAreUniqueAcrossThreadsAndStartAtOne)
{
    TavrelsPool pool(cpuOptions(), cpuFormats);
    // Takes id 1 before the threads start, which leaves 2 to 4001 for their 4 * 1000 calls.
    EXPECT_EQ(pool.nextRequestId(), 1u);
    std::vector<QFuture<std::vector<std::uint64_t>>> runs;
    for (int t = 0; t < 4; ++t) {
        runs.push_back(QtConcurrent::run([&pool] {
            std::vector<std::uint64_t> ids;
            for (int i = 0; i < 1000; ++i)
                ids.push_back(pool.nextRequestId());
            return ids;
        }));
    }
    // The set drops duplicates, so 4000 entries mean no id was given out twice. With a lowest id
    // of 2 and a highest of 4001, none was skipped either.
    std::set<std::uint64_t> all;
    for (auto& run : runs)
        for (std::uint64_t id : run.result())
            all.insert(id);
    EXPECT_EQ(all.size(), 4000u);
    EXPECT_EQ(*all.begin(), 2u);
    EXPECT_EQ(*all.rbegin(), 4001u);
}

TEST_F(PoolFixture, ARequestWithoutAnEnabledImageOutputIsDoneAtOnce)
{
    TavrelsPool pool(cpuOptions(), cpuFormats);
    InstanceHandle handle(&pool, shape.graphUrl(), shape.shelf);
    ASSERT_TRUE(handle);
    std::unique_ptr<RenderRequest> request;
    {
        // The outputs are switched off under the lock and before make, so the request is built
        // with nothing to render.
        LockedInstance locked(handle);
        for (TavrelAir::OutputInstance* output : locked->outputs)
            output->enabled = false;
        request = RenderRequest::make(locked, 0);
    }
    EXPECT_TRUE(request->done());
    EXPECT_EQ(request->pending(), 0);
    // A request with nothing pending is not registered with the pool, and the wait below has to
    // return by itself because no result will arrive.
    EXPECT_EQ(pool.registeredRequestCount(), 0u);
    request->wait();
    EXPECT_FALSE(request->takeResult(3));
}

// A pool whose engine results never reach their requests: what a run that ends without delivering looks like.
class SwallowingPool : public TavrelsPool
{
public:
    using TavrelsPool::TavrelsPool;
    void outputComputed(
        std::uint32_t, std::uint64_t, TavrelAir::GraphInstance*, TavrelAir::OutputInstance* output) override
    {
        // grabResult takes the result out of the output, and the smart pointer frees it at the end
        // of the function. The base class is not called, so the request never hears of it.
        TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> dropped(output->grabResult());
        swallowed.fetch_add(1);
    }
    std::atomic<int> swallowed { 0 };
};

TEST_F(PoolFixture, AWaitEndsWhenTheRunEndsWithoutDelivering)
{
    SwallowingPool pool(cpuOptions(), cpuFormats);
    // No result will ever complete this request, so the call returns only if the wait also notices
    // the end of the run.
    QImage image = renderTavrelImage(&pool, shape.graph, QSize(32, 32), 3, TweakList(), SourceList());
    EXPECT_TRUE(image.isNull());
    // One computed output proves that the engine did render and that the null image comes from the
    // lost delivery.
    EXPECT_EQ(pool.swallowed.load(), 1);
    EXPECT_EQ(pool.registeredRequestCount(), 0u);
}

// Counts the engine's cache traffic through the store.
class CountingStore : public TavrelCacheEvict
{
public:
    void cacheEvict(std::uint64_t key, const void* data, std::size_t size) override
    {
        evicts.fetch_add(1);
        // The call is passed on so that the data is really stored; counting alone would leave
        // later fetches with nothing to return.
        TavrelCacheEvict::cacheEvict(key, data, size);
    }
    void cacheFetch(std::uint64_t key, void* destination, std::size_t size) override
    {
        fetches.fetch_add(1);
        TavrelCacheEvict::cacheFetch(key, destination, size);
    }
    // Atomic, so the counts stay right whichever thread the engine calls from.
    std::atomic<int> evicts { 0 };
    std::atomic<int> fetches { 0 };
};

TEST_F(PoolFixture, ASmallBudgetEvictsNodeImagesIntoTheStoreAndARenderFetchesThemBack)
{
    CountingStore store; // before the pool: its engine context learns the cache callback
    // One 256 x 256 float image fits, a 128 x 128 one beside it does not.
    TavrelsPool pool(cpuOptions(256 * 256 * 16 + 1024), cpuFormats);
    // At 16 bytes per pixel the large image takes 1048576 bytes of the 1049600 allowed. The 1024
    // left are far too few for the 262144 of the small one. The tweaks stay the same throughout,
    // so the last render can use the stored image.
    const TweakList tweaks = hardnessTweak(0.3f);
    const QImage first = renderTavrelImage(&pool, shape.graph, QSize(256, 256), 3, tweaks, SourceList());
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(store.evicts.load(), 0);
    EXPECT_FALSE(renderTavrelImage(&pool, shape.graph, QSize(128, 128), 3, tweaks, SourceList()).isNull());
    // Making room for the small image pushes the large one out, and the store then holds exactly
    // its 1048576 bytes.
    EXPECT_EQ(store.evicts.load(), 1);
    EXPECT_EQ(store.storedBytes(), 256u * 256 * 16);

    const QImage again = renderTavrelImage(&pool, shape.graph, QSize(256, 256), 3, tweaks, SourceList());
    EXPECT_EQ(store.fetches.load(), 1);
    // The fetched image has to equal the first render exactly, so the trip through the store must
    // not change a byte.
    EXPECT_EQ(again, first);
    EXPECT_EQ(store.storedBytes(), 128u * 128 * 16) << "the fetched image is given up, the small one evicted";
}

TEST_F(PoolFixture, ImageRendersAskForThePowerOfTwoAndScaleKeepingTheAspect)
{
    TavrelsPool pool(cpuOptions(), cpuFormats);
    // This extra user keeps the shared instance alive between renders, so the input values they
    // set can still be read.
    InstanceHandle watch(&pool, shape.graphUrl(), shape.shelf);
    ASSERT_TRUE(watch);
    for (const float hardness : { 0.f, 0.5f }) {
        const QImage image
            = renderTavrelImage(&pool, shape.graph, QSize(300, 200), 3, hardnessTweak(hardness), SourceList());
        // 300 x 200 is rendered at the next powers of two, 512 x 256. Fitting that 2:1 image into
        // 300 x 200 gives 300 x 150.
        ASSERT_EQ(image.size(), QSize(300, 150));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(outputSizeOf(*watch.entry()->instance).x, 9);
        EXPECT_EQ(outputSizeOf(*watch.entry()->instance).y, 8);
        // The scaled 512 x 256 disc against the closed form, read back by PIL.
        const double difference = shapeDifference(image, hardness);
        EXPECT_GE(difference, 0.0);
        EXPECT_LE(difference, 2.0) << "hardness " << hardness;
    }

    // An unknown output uid renders the first image output; an unchanged size leaves the input alone.
    const QImage square = renderTavrelImage(&pool, shape.graph, QSize(256, 256), 77, hardnessTweak(1.f), SourceList());
    ASSERT_EQ(square.size(), QSize(256, 256));
    EXPECT_EQ(qRed(square.pixel(128, 128)), 255);
    EXPECT_EQ(qRed(square.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(square.pixel(0, 0)), 255);
    watch.entry()->instance->outputs[0]->takeDirty();
    // 200 is rounded up to 256, so x stays at 8, the value the previous render left.
    renderTavrelImage(&pool, shape.graph, QSize(200, 256), 3, hardnessTweak(1.f), SourceList());
    EXPECT_EQ(outputSizeOf(*watch.entry()->instance).x, 8);

    // A tweak of the output size wins over the requested size; the result is still scaled to it.
    TweakList sized = hardnessTweak(1.f);
    auto outputSize = std::make_unique<PaintData::DataTweakInt2>();
    outputSize->identifier = "$outputsize";
    // 4 stands for 16 pixels. The image is rendered at 16 x 16 and enlarged to the requested 64 x
    // 64, and x reads 4 where the request alone would have given 6.
    outputSize->value = PaintData::Int2(4, 4);
    sized.pushBack(std::move(outputSize));
    const QImage small = renderTavrelImage(&pool, shape.graph, QSize(64, 64), 3, sized, SourceList());
    EXPECT_EQ(small.size(), QSize(64, 64));
    EXPECT_EQ(outputSizeOf(*watch.entry()->instance).x, 4);
}

TEST_F(PoolFixture, ConcurrentRendersOfOneGraphNeverMixTheirValues)
{
    TavrelsPool pool(cpuOptions(), cpuFormats);
    std::vector<QFuture<QImage>> renders;
    std::vector<float> wanted;
    for (int i = 0; i < 12; ++i) {
        // Cycles through 0, 0.5 and 1, so neighbouring renders of the one shared instance want
        // different values.
        const float hardness = i % 3 == 0 ? 0.f : (i % 3 == 1 ? 0.5f : 1.f);
        wanted.push_back(hardness);
        // hardness is captured by value because the loop variable is gone by the time the task
        // runs. The pool may be captured by reference, as the results are waited for below.
        renders.push_back(QtConcurrent::run([&pool, this, hardness] {
            return renderTavrelImage(&pool, shape.graph, QSize(64, 64), 3, hardnessTweak(hardness), SourceList());
        }));
    }
    for (std::size_t i = 0; i < renders.size(); ++i) {
        const QImage image = renders[i].result();
        ASSERT_EQ(image.size(), QSize(64, 64));
        int wrong = 0;
        // Every third pixel in both directions gives 22 * 22 = 484 samples. Those more than one
        // 8-bit step away from the closed form for this render's own hardness are counted.
        for (int y = 0; y < 64; y += 3)
            for (int x = 0; x < 64; x += 3)
                wrong
                    += std::abs(qRed(image.pixel(x, y)) - int(std::lround(shapeAt(x, y, 64, 64, wanted[i]) * 255))) > 1;
        // A render that picked up another one's hardness would differ at many samples, so not a
        // single one is allowed.
        EXPECT_EQ(wrong, 0) << "render " << i << " hardness " << wanted[i] << " centre-ish "
                            << qRed(image.pixel(16, 32)) << " want " << shapeAt(16, 32, 64, 64, wanted[i]) * 255;
    }
}

} // namespace
} // namespace Qvx::ResourcesTest
