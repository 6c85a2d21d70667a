/*
 * Tests single ownership with weak references and scoped locks, first on plain structs and then on
 * resources. An Owner hands its object to a release once, a WeakRef reaches the object through a
 * shared block that counts references and users, and a LockedRef keeps the object from being
 * released while it lasts. In the plain tests the objects live on the stack and the release only
 * records that it ran. In the resource tests, ownResource also enters the object and its
 * sub-resources in the registry that a RegistryScope provides, so a scope must exist before
 * anything is owned that way.
 */
#include "ResourceTestSupport.h"
#include "resources/src/ResourceOwnership.h"

#include <QPointer>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace Qvx::ResourcesTest {
namespace {

struct Thing
{
    // Atomic because the racing test reads it on locker threads while the release clears it on the
    // main thread.
    std::atomic<bool> alive { true };
};

struct ReleaseCounter
{
    int calls = 0;
    void operator()(Thing* thing)
    {
        ++calls;
        thing->alive = false;
    }
};

TEST(Ownership, EmptyAndMovedFromOwnersReleaseNothing)
{
    int releases = 0;
    {
        Owner<Thing> empty;
        EXPECT_TRUE(empty.isEmpty());
        // The release is given, yet a null pointer still makes an empty owner, so the callable
        // must not run and the count stays 0.
        Owner<Thing> fromNull(static_cast<Thing*>(nullptr), [&](Thing*) { ++releases; });
        EXPECT_TRUE(fromNull.isEmpty());
        EXPECT_FALSE(fromNull.lock());
        EXPECT_TRUE(fromNull.weakRef().isNull());
    }
    EXPECT_EQ(releases, 0);

    Thing thing;
    {
        Owner<Thing> first(&thing, [&](Thing*) { ++releases; });
        // The move carries the pointer and the release together. Both owners end with the scope,
        // but only the second still has something to release, hence one call and not two.
        Owner<Thing> second(std::move(first));
        EXPECT_TRUE(first.isEmpty());
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_EQ(second.get(), &thing);
        first.reset(); // moved-from: nothing to release
        EXPECT_EQ(releases, 0);
    }
    EXPECT_EQ(releases, 1);
}

TEST(Ownership, MoveAssignmentReleasesTheOldObjectBeforeReturning)
{
    Thing a, b;
    std::vector<Thing*> released;
    auto release = [&](Thing* t) { released.push_back(t); };
    Owner<Thing> owner(&a, release);
    // The temporary that owned b is moved from and then destroyed within this statement. Only a
    // may be in the list afterwards; b there as well would mean that the emptied temporary still
    // released.
    owner = Owner<Thing>(&b, release);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], &a);
    EXPECT_EQ(owner.get(), &b);
    // Cancelling releases at once: the list grows from 1 to 2 and the owner is left empty, so its
    // destructor adds no third entry.
    owner.cancel();
    EXPECT_EQ(released.size(), 2u);
    EXPECT_TRUE(owner.isEmpty());
}

TEST(Ownership, WeakReferencesOutliveTheOwnerAndNeverLockAfterIt)
{
    Thing thing;
    WeakRef<Thing> weak;
    {
        Owner<Thing> owner(&thing, [](Thing*) {});
        weak = owner.weakRef();
        // One reference is the owner's and one is this weak reference.
        EXPECT_EQ(weak.block()->refs.load(), 2);
        LockedRef<Thing> locked = weak.lock();
        ASSERT_TRUE(locked);
        EXPECT_EQ(weak.block()->users.load(), 1);
        // The lock has to go before the scope ends, because the owner's release waits for the
        // users count to reach 0.
        locked.unlock();
        EXPECT_EQ(weak.block()->users.load(), 0);
    }
    EXPECT_TRUE(weak.isReleased());
    EXPECT_EQ(weak.rawPointer(), &thing); // still comparable
    EXPECT_EQ(weak.block()->refs.load(), 1); // only this reference keeps the block
    {
        // A failed lock must leave the users count as it found it. The block outlives the object,
        // so a leftover user would stay counted.
        LockedRef<Thing> late = weak.lock();
        EXPECT_FALSE(late);
        EXPECT_EQ(weak.block()->users.load(), 0);
    }
    WeakRef<Thing> copy = weak;
    EXPECT_EQ(copy.block()->refs.load(), 2);
}

TEST(Ownership, ReleaseWaitsForALockHeldOnAnotherThread)
{
    Thing thing;
    std::atomic<bool> released { false };
    // Held by pointer so that another thread can destroy the owner, and so trigger the release, at
    // a chosen moment.
    auto owner = std::make_unique<Owner<Thing>>(&thing, [&](Thing*) { released = true; });
    WeakRef<Thing> weak = owner->weakRef();
    std::atomic<bool> locked { false };
    std::atomic<bool> letGo { false };
    std::atomic<bool> lateLockFailed { false };
    std::thread user([&] {
        LockedRef<Thing> lock = weak.lock();
        locked = bool(lock);
        while (!letGo)
            std::this_thread::yield();
        EXPECT_FALSE(released.load()); // still ours while locked
        lock.unlock();
        // The flag is set from inside the release callable, so this late lock may be tried while
        // the release is still returning. It must fail even then.
        while (!released)
            std::this_thread::yield();
        lateLockFailed = !weak.lock();
    });
    // The release may start only once the lock is held; if it came first, the lock would fail and
    // this loop would never end.
    while (!locked)
        std::this_thread::yield();
    std::thread releaser([&] { owner.reset(); });
    // Gives the releaser time to reach its wait. On a slow machine the next check may run before
    // the release is tried, which makes it weaker but cannot make it fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(released.load());
    letGo = true;
    releaser.join();
    user.join();
    EXPECT_TRUE(released.load());
    EXPECT_TRUE(lateLockFailed.load());
}

// Many lockers race the owner's release: it runs once, after the last successful lock has gone, and no lock
// succeeds after it.
TEST(Ownership, LockersRacingAReleaseNeverSeeAReleasedObject)
{
    for (int round = 0; round < 50; ++round) {
        Thing thing;
        std::atomic<int> inUse { 0 };
        std::atomic<int> releases { 0 };
        std::atomic<int> violations { 0 };
        Owner<Thing> owner(&thing, [&](Thing* t) {
            // The release looks for users itself: a count above 0 here means that it ran while
            // some thread still held a lock.
            if (inUse.load() != 0)
                violations.fetch_add(1);
            releases.fetch_add(1);
            t->alive = false;
        });
        WeakRef<Thing> weak = owner.weakRef();
        std::atomic<bool> go { false };
        std::vector<std::thread> lockers;
        for (int i = 0; i < 6; ++i) {
            lockers.emplace_back([&] {
                while (!go)
                    std::this_thread::yield();
                for (int n = 0; n < 2000; ++n) {
                    LockedRef<Thing> lock = weak.lock();
                    if (!lock)
                        continue;
                    // Raised after the lock is taken and lowered before it is dropped, so the
                    // count is above 0 only inside a lock. Lowering it after the unlock would
                    // report violations that did not happen.
                    inUse.fetch_add(1);
                    if (!lock->alive.load())
                        violations.fetch_add(1);
                    inUse.fetch_sub(1);
                }
            });
        }
        go = true;
        // Moves the release to a different point of the race: rounds 0 to 4 wait 0, 200, 400, 600
        // and 800 microseconds, then the pattern repeats.
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 5)));
        owner.reset();
        for (std::thread& t : lockers)
            t.join();
        EXPECT_EQ(releases.load(), 1);
        EXPECT_EQ(violations.load(), 0);
        EXPECT_EQ(weak.block()->users.load(), 0);
    }
}

#ifndef NDEBUG
// The releasing thread is the one that holds the lock, so waiting could never end; an assertion
// whose text contains "locked" stops it instead. Assertions vanish with NDEBUG, so the test does
// too.
TEST(OwnershipDeathTest, ReleasingAnOwnerWhileHoldingItsLockAsserts)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            Thing thing;
            Owner<Thing> owner(&thing, [](Thing*) {});
            LockedRef<Thing> lock = owner.lock();
            owner.reset();
        },
        "locked");
}
#endif

TEST(ResourceOwnership, AnOwnerOfAResourceRegistersItAndItsSubResources)
{
    RegistryScope scope;
    QSignalSpy registered(scope.registry.get(), &ResourcesManager_::resourceRegistered);
    std::vector<AbstractResource*> unregisteredRaw; // dangling once deleted: compared, never used
    QObject::connect(scope.registry.get(), &ResourcesManager_::resourceUnregisteredRaw,
        [&](AbstractResource* resource) { unregisteredRaw.push_back(resource); });

    auto* parent = new TestResource(QStringLiteral("package"), nullptr);
    auto* graphA = new TestResource(QStringLiteral("package/a"), nullptr);
    auto* graphB = new TestResource(QStringLiteral("package/b"), nullptr);
    // The children are attached before the parent is owned, because owning the parent is what
    // registers all three.
    graphA->setParent(parent);
    graphB->setParent(parent);
    // Set as a plain property before registration and expected back below as metadata under the
    // originUrl key.
    parent->setProperty("originUrl", QStringLiteral("file:///shelf/package.tvar"));
    QPointer<AbstractResource> watch(parent);
    {
        Owner<AbstractResource> owner = ownResource<AbstractResource>(parent);
        EXPECT_TRUE(parent->hasSelfReference());
        EXPECT_EQ(parent->selfReference().rawPointer(), parent);
        EXPECT_EQ(scope.registry->resources().size(), 3);
        ASSERT_EQ(registered.size(), 3);
        // Registration goes from the parent to its children in order; unregistration, checked at
        // the end, takes the children first and the parent last.
        EXPECT_EQ(registered[0][0].value<WeakResourcePtr>().rawPointer(), parent);
        EXPECT_EQ(registered[1][0].value<WeakResourcePtr>().rawPointer(), graphA);
        EXPECT_EQ(registered[2][0].value<WeakResourcePtr>().rawPointer(), graphB);
        EXPECT_EQ(parent->metaData(MetaDataKeys::originUrl()).toString(), QStringLiteral("file:///shelf/package.tvar"));
    }
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(scope.registry->resources().isEmpty());
    EXPECT_EQ(unregisteredRaw, std::vector<AbstractResource*>({ graphA, graphB, parent }));
}

TEST(ResourceOwnership, AnOwnerWithItsOwnReleaseRegistersNothing)
{
    RegistryScope scope;
    auto* resource = new TestResource(QStringLiteral("cache"), nullptr);
    int releases = 0;
    {
        // A release passed in replaces the default one, so it has to delete the resource itself,
        // and the registry is never told of it.
        Owner<TestResource> owner(resource, [&](TestResource* r) {
            ++releases;
            delete r;
        });
        EXPECT_TRUE(resource->hasSelfReference()); // still an Ownable: it gets its self reference
        EXPECT_TRUE(scope.registry->resources().isEmpty());
        Owner<AbstractResource> base(std::move(owner)); // derived to base keeps the release
        EXPECT_TRUE(owner.isEmpty());
    }
    EXPECT_EQ(releases, 1);
}

TEST(ResourceOwnership, ValidOrDeleteKeepsOnlyValidResources)
{
    auto* good = new TestResource(QStringLiteral("good"), nullptr);
    auto* bad = new TestResource(QStringLiteral("bad"), nullptr);
    bad->valid = false;
    QPointer<TestResource> badWatch(bad);
    // A valid resource comes back still unowned, which is why the test deletes it by hand; an
    // invalid one is deleted inside the call, as the QPointer shows.
    EXPECT_EQ(validOrDelete(good), good);
    EXPECT_EQ(validOrDelete(bad), nullptr);
    EXPECT_TRUE(badWatch.isNull());
    EXPECT_EQ(validOrDelete<TestResource>(nullptr), nullptr);
    delete good;

    RegistryScope scope;
    Owner<TestResource> none = ownResource<TestResource>(nullptr);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(scope.registry->resources().isEmpty());
}

} // namespace
} // namespace Qvx::ResourcesTest
