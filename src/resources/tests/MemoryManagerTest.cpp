#include "resources/src/MemoryManager.h"

#include "ResourceTestSupport.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace Qvx::ResourcesTest {
namespace {

struct MemoryFixture : ::testing::Test
{
    TestResource* add(const QString& name, uint64_t size)
    {
        auto* resource = new TestResource(name, nullptr, {}, size);
        owners.emplace_back(ownResource<AbstractResource>(resource));
        return resource;
    }
    MemoryManager& memory() const { return *scope.registry->memoryManager(); }
    QStringList loadedNames() const
    {
        QStringList names;
        for (AbstractResource* resource : memory().resourcesInUseOrder())
            names << resource->name();
        return names;
    }

    RegistryScope scope;
    std::vector<Owner<AbstractResource>> owners;
};

// Resources are loaded in the listed order (the first is the least recently used), then "new" (1 byte)
// pushes the total of 1,000 over the budget of 1,000: the pass must free 1,001 - 800 = 201 bytes.
TEST(MemoryManagerPass, UnloadsTheLeastRecentlyUsedUnpinnedResourcesDownToFourFifths)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, uint64_t>> loads;
        std::vector<const char*> pinned;
        QStringList left; // most recently used first
    };
    const Case cases[] = {
        { "oldest two reach the target", { { "a", 150 }, { "b", 100 }, { "c", 250 }, { "d", 500 } }, {},
            { "new", "d", "c" } },
        { "a pinned one is skipped", { { "a", 150 }, { "b", 100 }, { "c", 250 }, { "d", 500 } }, { "a" },
            { "new", "d", "a" } },
        { "the new one goes only when the older ones are not enough", { { "a", 100 }, { "b", 900 } }, { "b" },
            { "b" } },
        { "everything pinned: nothing goes", { { "a", 400 }, { "b", 600 } }, { "a", "b", "new" }, { "new", "b", "a" } },
    };
    for (const Case& c : cases) {
        RegistryScope local;
        std::vector<Owner<AbstractResource>> held;
        MemoryManager& manager = *local.registry->memoryManager();
        manager.setBudget(1000);
        std::map<QString, TestResource*> byName;
        for (const auto& [name, size] : c.loads) {
            auto* resource = new TestResource(QString::fromLatin1(name), nullptr, {}, size);
            held.emplace_back(ownResource<AbstractResource>(resource));
            byName[resource->name()] = resource;
            resource->load();
        }
        auto* newest = new TestResource(QStringLiteral("new"), nullptr, {}, 1);
        held.emplace_back(ownResource<AbstractResource>(newest));
        byName[newest->name()] = newest;
        for (const char* name : c.pinned)
            byName[QString::fromLatin1(name)]->pin();
        EXPECT_EQ(manager.loadedMemorySize(), 1000u) << c.what; // at the budget: nothing unloaded yet
        newest->load();
        QStringList left;
        for (AbstractResource* resource : manager.resourcesInUseOrder())
            left << resource->name();
        EXPECT_EQ(left, c.left) << c.what;
        for (const char* name : c.pinned)
            byName[QString::fromLatin1(name)]->unpin();
    }
}

TEST_F(MemoryFixture, LocksMoveResourcesToTheFrontOnlyWhileLoaded)
{
    memory().setBudget(1000);
    TestResource* a = add(QStringLiteral("a"), 10);
    TestResource* b = add(QStringLiteral("b"), 10);
    TestResource* idle = add(QStringLiteral("idle"), 10);
    a->load();
    b->load();
    EXPECT_EQ(loadedNames(), QStringList({ "b", "a" }));
    {
        ResourceLockGuard guard(ResourceLockGuard::TryRead, a, 0);
    }
    EXPECT_EQ(loadedNames(), QStringList({ "a", "b" }));
    {
        ResourceLockGuard guard(ResourceLockGuard::TryRead, idle, 0); // not loaded: not inserted
    }
    EXPECT_EQ(loadedNames(), QStringList({ "a", "b" }));
    ASSERT_TRUE(a->unload());
    EXPECT_EQ(loadedNames(), QStringList({ "b" }));
    idle->load();
    owners.erase(owners.begin() + 2); // unregistered while loaded: forgotten
    EXPECT_EQ(loadedNames(), QStringList({ "b" }));
    owners.erase(owners.begin()); // "a", not loaded: nothing to forget
    EXPECT_EQ(loadedNames(), QStringList({ "b" }));
}

TEST_F(MemoryFixture, SettingTheBudgetChecksAtOnceAndABusyResourceIsSkipped)
{
    memory().setBudget(1000);
    TestResource* a = add(QStringLiteral("a"), 300);
    TestResource* b = add(QStringLiteral("b"), 300);
    TestResource* c = add(QStringLiteral("c"), 300);
    a->load();
    b->load();
    c->load();
    memory().setBudget(1000); // unchanged: nothing happens
    EXPECT_EQ(loadedNames().size(), 3);

    // "a" is read elsewhere: the pass does not wait for it and takes the next ones instead.
    std::atomic<bool> holding { false }, done { false };
    std::thread reader([&] {
        a->readWriteLock()->lockForRead();
        holding = true;
        while (!done)
            QThread::msleep(1);
        a->readWriteLock()->unlock();
    });
    while (!holding)
        QThread::msleep(1);
    // 900 > 500: free 900 - 400 = 500, which "a" and "b" would give; "a" is busy, so only "b" goes.
    memory().setBudget(500);
    done = true;
    reader.join();
    EXPECT_TRUE(a->isLoaded());
    EXPECT_FALSE(b->isLoaded());
    EXPECT_TRUE(c->isLoaded());
    EXPECT_EQ(loadedNames(), QStringList({ "c", "a" }));
}

// Readers on several threads lock random resources (loading them when needed) while the memory manager, on
// a loading thread of its own, keeps unloading under a tiny budget: a reader never sees unloaded content.
TEST_F(MemoryFixture, LoadsRaceEvictionsWithoutEverReadingUnloadedContent)
{
    QThread loading;
    loading.start();
    scope.registry->setupMemoryManager(2500, &loading);
    std::vector<TestResource*> resources;
    for (int i = 0; i < 24; ++i)
        resources.push_back(add(QStringLiteral("r%1").arg(i), 100 + 10 * i));
    std::atomic<int> violations { 0 };
    std::atomic<int> reads { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&, t] {
            std::mt19937 random(t);
            for (int n = 0; n < 1500; ++n) {
                TestResource* resource = resources[random() % resources.size()];
                ResourceLockGuard guard(ResourceLockGuard::Read, resource);
                if (!guard.isLocked() || !resource->isLoaded() || resource->computeMemorySize() == 0)
                    violations.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(reads.load(), 6 * 1500);
    // Let the manager catch up, then the loaded total is back under the budget.
    QMetaObject::invokeMethod(
        &memory(), [] {}, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        &memory(), [this] { memory().checkBudget(); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        &memory(), [] {}, Qt::BlockingQueuedConnection);
    EXPECT_LE(memory().loadedMemorySize(), 2500u);
    owners.clear();
    QMetaObject::invokeMethod(
        &memory(), [this] { memory().moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
    loading.quit();
    loading.wait();
}

} // namespace
} // namespace Qvx::ResourcesTest
