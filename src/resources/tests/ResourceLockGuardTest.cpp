/*
 * Checks how a scoped guard takes, converts, hands over and gives up a resource's read/write lock,
 * and how it loads the resource on the way. The tests compare the guard's reported state with the
 * lock itself, which they probe with tries that do not wait. A probe that succeeds is undone at
 * once, since a lock left behind would distort the checks after it.
 */
#include "resources/src/ResourceLockGuard.h"

#include "ResourceTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace Qvx::ResourcesTest {
namespace {

using Guard = ResourceLockGuard;

TEST(ResourceLockGuard, ReadFormLoadsUnderTheWriteLockAndEndsReadLocked)
{
    TestResource resource(QStringLiteral("r"), nullptr, {}, 16);
    {
        // With the last argument true, the guard stays unlocked on a resource that is not loaded,
        // and does not load it either.
        Guard onlyIfLoaded(Guard::Read, &resource, true);
        EXPECT_FALSE(onlyIfLoaded.isLocked());
        EXPECT_FALSE(resource.isLoaded());
    }
    // The test's own pin makes the count 1 beforehand. Reading 1 again under the guard shows that
    // the pin used for loading was dropped and that the test's pin was left alone.
    resource.pin();
    {
        Guard guard(Guard::Read, &resource);
        EXPECT_EQ(guard.state(), Guard::ReadLocked);
        EXPECT_TRUE(resource.isLoaded());
        EXPECT_EQ(resource.pinCount(), 1); // its own pin is gone again
        // A reader can join; a writer cannot.
        EXPECT_TRUE(resource.readWriteLock()->tryLockForRead(0));
        resource.readWriteLock()->unlock();
        EXPECT_FALSE(resource.readWriteLock()->tryLockForWrite(0));
    }
    EXPECT_TRUE(resource.readWriteLock()->tryLockForWrite(0));
    resource.readWriteLock()->unlock();
    resource.unpin();
}

TEST(ResourceLockGuard, WriteFormLoadsAndTimesOutOnABusyResource)
{
    TestResource resource(QStringLiteral("r"), nullptr, {}, 16);
    {
        Guard guard(Guard::Write, &resource);
        EXPECT_EQ(guard.state(), Guard::WriteLocked);
        EXPECT_TRUE(resource.isLoaded());
    }
    Guard reader(Guard::TryRead, &resource, 0);
    ASSERT_TRUE(reader.isLocked());
    // The writers run on a second thread while this one holds the read lock. Their timeout of 0
    // makes them give up at once, otherwise `join()` would wait forever.
    std::thread other([&] {
        Guard writer(Guard::Write, &resource, false, 0);
        EXPECT_FALSE(writer.isLocked());
        Guard tryWriter(Guard::TryWrite, &resource, 0);
        EXPECT_FALSE(tryWriter.isLocked());
    });
    other.join();
    Guard none(Guard::Read, nullptr);
    EXPECT_EQ(none.state(), Guard::Unlocked);
}

// Walks one guard from write to read, back to write and then to unlocked. Each refused step
// returns false and leaves the state as it was.
TEST(ResourceLockGuard, RelockingMovesBetweenSidesOnlyFromTheRightState)
{
    TestResource resource(QStringLiteral("r"), nullptr, {}, 16);
    Guard guard(Guard::TryWrite, &resource);
    EXPECT_FALSE(guard.relockForWrite()); // not read-locked: nothing changes
    EXPECT_EQ(guard.state(), Guard::WriteLocked);
    EXPECT_TRUE(guard.relockForRead());
    EXPECT_EQ(guard.state(), Guard::ReadLocked);
    EXPECT_EQ(resource.pinCount(), 0);
    EXPECT_FALSE(guard.relockForRead());
    EXPECT_FALSE(guard.tryLockForWrite()); // a guard holds one side at most
    EXPECT_TRUE(guard.relockForWrite());
    EXPECT_EQ(guard.state(), Guard::WriteLocked);
    guard.unlock();
    guard.unlock(); // twice: unlocked once
    EXPECT_FALSE(guard.relockForWrite());
    // Succeeds only if the relocking and the double unlock left no lock behind on either side.
    EXPECT_TRUE(resource.readWriteLock()->tryLockForWrite(0));
    resource.readWriteLock()->unlock();
}

TEST(ResourceLockGuard, ReleaseHandsTheLockToTheCallable)
{
    TestResource resource(QStringLiteral("r"), nullptr);
    // Declared outside the block so that it outlives the guard whose lock it takes over.
    std::function<void()> unlockLater;
    {
        Guard guard(Guard::TryWrite, &resource);
        unlockLater = guard.release();
        EXPECT_FALSE(guard.isLocked());
        EXPECT_EQ(guard.resource(), nullptr);
    }
    EXPECT_FALSE(resource.readWriteLock()->tryLockForRead(0)); // the guard's end did not unlock
    unlockLater();
    unlockLater(); // harmless
    EXPECT_TRUE(resource.readWriteLock()->tryLockForWrite(0));
    resource.readWriteLock()->unlock();
    Guard unlocked;
    unlocked.release()(); // nothing held: does nothing
}

TEST(ResourceLockGuard, MovingLeavesExactlyOneGuardResponsible)
{
    TestResource resource(QStringLiteral("r"), nullptr);
    Guard moved;
    {
        Guard guard(Guard::TryWrite, &resource);
        moved = std::move(guard);
        // Looking at the moved-from guard is intended: a move has to leave it unlocked and without
        // a resource, so that its destructor releases nothing.
        EXPECT_EQ(guard.state(), Guard::Unlocked);
        EXPECT_EQ(guard.resource(), nullptr);
    }
    EXPECT_FALSE(resource.readWriteLock()->tryLockForRead(0));
    Guard swapped;
    // The lock goes to `swapped`, and `moved` gets the unlocked state in exchange. Unlocking
    // through `swapped` then frees the resource.
    swapped.swap(moved);
    EXPECT_FALSE(moved.isLocked());
    swapped.unlock();
    EXPECT_TRUE(resource.readWriteLock()->tryLockForRead(0));
    resource.readWriteLock()->unlock();
}

} // namespace
} // namespace Qvx::ResourcesTest
