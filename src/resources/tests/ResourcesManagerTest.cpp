/*
 * Exercises the registry that knows the live resources and contexts: its signals, its searches by
 * name and by URL, its ownership of contexts and the memory manager it sets up. In the fixture,
 * taking ownership of a resource is what registers it, so resources built on the stack stand for
 * unregistered ones. Tests watch signals through direct lambdas or signal spies and compare search
 * results by pointer. The last test checks the budget rule by itself.
 */
#include "ResourceTestSupport.h"
#include "archive/src/MemoryArchive.h"
#include "resources/src/MemoryManager.h"
#include "resources/src/ResourceOwnership.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {
namespace {

// owners is declared last and so destroyed first, which lets the resources leave while the
// registry still exists.
struct RegistryFixture : ::testing::Test
{
    TestResource* add(const QString& name, ResourceContext* context, const QByteArray& version = {})
    {
        auto* resource = new TestResource(name, context, version);
        owners.emplace_back(ownResource<AbstractResource>(resource));
        return resource;
    }

    RegistryScope scope;
    ResourcesManager_& registry = *scope.registry;
    std::vector<Owner<AbstractResource>> owners;
};

TEST_F(RegistryFixture, RegistrationSignalsComeInOrderAndOnlyOnce)
{
    // The lambdas are connected without a receiver object, so they run directly during the emit
    // and the list shows the true order of the signals.
    std::vector<QString> events;
    QObject::connect(
        &registry, &ResourcesManager_::resourceRegistered, [&](WeakResourcePtr) { events.push_back("registered"); });
    QObject::connect(&registry, &ResourcesManager_::resourceUnregisteredRaw,
        [&](AbstractResource* r) { events.push_back(QStringLiteral("raw ") + r->name()); });
    QObject::connect(&registry, &ResourcesManager_::resourceUnregistered, [&](WeakResourcePtr ref) {
        // Tells the two ways of leaving apart: on removal by hand the object still exists, so its
        // reference is not released yet.
        events.push_back(ref.isReleased() ? "unregistered released" : "unregistered live");
    });

    auto* resource = new TestResource(QStringLiteral("r"), nullptr);
    {
        Owner<AbstractResource> owner(resource);
        // The second call and the later end of the owner add no events, which leaves exactly three
        // in the list.
        registry.unregisterResource(resource); // by hand: still alive, reference not released
        registry.unregisterResource(resource); // not there any more: nothing
    }
    EXPECT_EQ(events, std::vector<QString>({ "registered", "raw r", "unregistered live" }));

    TestResource loose(QStringLiteral("loose"), nullptr);
    // A resource without an owner cannot be registered; the attempt throws instead of adding it.
    EXPECT_THROW(registry.registerResource(&loose), std::bad_optional_access);
}

TEST_F(RegistryFixture, AnnouncementsNeedALiveRegisteredResource)
{
    QSignalSpy renamed(&registry, &ResourcesManager_::resourceRenamed);
    QSignalSpy updated(&registry, &ResourcesManager_::resourceUpdated);
    TestResource loose(QStringLiteral("loose"), nullptr);
    loose.rename(QStringLiteral("other"));
    registry.notifyUpdated(&loose);
    // Two counts that cannot be negative add up to zero only if both are, so one check covers both
    // signals.
    EXPECT_EQ(renamed.size() + updated.size(), 0);

    TestResource* resource = add(QStringLiteral("old"), nullptr);
    resource->rename(QStringLiteral("new"));
    registry.notifyUpdated(resource);
    ASSERT_EQ(renamed.size(), 1);
    // The second argument carries the former name, since the resource already answers with the new
    // one when a slot looks at it.
    EXPECT_EQ(renamed[0][1].toString(), QStringLiteral("old"));
    EXPECT_EQ(resource->name(), QStringLiteral("new"));
    EXPECT_EQ(updated.size(), 1);
}

TEST_F(RegistryFixture, FindResourcesMatchesWholeNamesLiterally)
{
    ResourceContext* shelf = registry.createContext(QStringLiteral("shelf"), nullptr);
    TestResource* a = add(QStringLiteral("a"), shelf);
    TestResource* ab = add(QStringLiteral("ab"), shelf);
    TestResource* upper = add(QStringLiteral("A"), shelf);
    // A name that is also a wildcard pattern: read as a pattern it would find "x.png" too, so the
    // searches below prove a literal match. "a", "ab" and "A" do the same for part names and
    // letter case.
    TestResource* star = add(QStringLiteral("*.png"), shelf, "v1");
    TestResource* png = add(QStringLiteral("x.png"), shelf);
    TestResource* unnamed = add(QString(), shelf);
    TestResource* detached = add(QStringLiteral("d"), nullptr);

    // The order of results is not part of the contract, so both sides are sorted by address before
    // they are compared.
    auto sorted = [](QList<AbstractResource*> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    // A null context, a null name and an empty version each mean no filter, so all seven resources
    // come back, the unnamed and the detached one included.
    EXPECT_EQ(sorted(registry.findResources(nullptr, QString(), {}, 0)),
        sorted({ a, ab, upper, star, png, unnamed, detached }));
    EXPECT_EQ(registry.findResources(shelf, QStringLiteral("a"), {}, 0), QList<AbstractResource*>({ a }));
    EXPECT_EQ(registry.findResources(shelf, QStringLiteral("*.png"), {}, 0), QList<AbstractResource*>({ star }));
    EXPECT_EQ(registry.findResources(shelf, QStringLiteral("*.png"), "v2", 0), QList<AbstractResource*>());
    EXPECT_EQ(registry.findResources(nullptr, QString(), "v1", 0), QList<AbstractResource*>({ star }));
    // Seven resources less the unnamed one leave six, and the next line loses the detached one
    // instead.
    EXPECT_EQ(registry.findResources(nullptr, QString(), {}, ResourcesManager_::SkipUnnamed).size(), 6);
    EXPECT_EQ(registry.findResources(nullptr, QString(), {}, ResourcesManager_::SkipDetached).size(), 6);

    png->setOutdated(true);
    EXPECT_TRUE(registry.findResources(shelf, QStringLiteral("x.png"), {}, ResourcesManager_::SkipOutdated).isEmpty());
    png->setOutdated(false);
    EXPECT_EQ(registry.findResources(shelf, QStringLiteral("x.png"), {}, ResourcesManager_::SkipOutdated).size(), 1);
    EXPECT_EQ(registry.resourceCount(shelf), 6u);
    // Null has another meaning here than in findResources: it counts the resources without a
    // context, which is d alone, and not the whole registry.
    EXPECT_EQ(registry.resourceCount(nullptr), 1u);
}

TEST_F(RegistryFixture, LookupByUrl)
{
    ResourceContext* root = registry.createContext(QStringLiteral("a"), nullptr);
    ResourceContext* shelf = registry.createContext(QStringLiteral("b"), nullptr, 0, root);
    TestResource* image = add(QStringLiteral("folder/img.png"), shelf, "v1");
    TestResource* older = add(QStringLiteral("old.png"), shelf);
    older->setOutdated(true);

    // The authority is the full name of the context, so "a.b" finds the image; "b" alone, two
    // checks further on, does not.
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("resource://a.b/folder/img.png"), nullptr)), image);
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("/folder/img.png?version=v1"), shelf)), image);
    // A version in the URL must match exactly, while a URL without one accepts whatever version is
    // registered.
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("/folder/img.png?version=v2"), shelf)), nullptr);
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("resource://b/folder/img.png"), nullptr)), nullptr);
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("resourcealias://a.b/folder/img.png"), nullptr)), nullptr);
    // The second argument decides about outdated resources: with 0 the outdated one is passed
    // over, with 1 it may be returned.
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("/old.png"), shelf), 0), nullptr);
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("/old.png"), shelf), 1), older);
    // The name is matched literally, regular-expression characters included.
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QStringLiteral("/folder/img.pn."), shelf)), nullptr);
    EXPECT_EQ(registry.findResourceByUrl(ResourceUrl(QStringLiteral("/folder/img.png"), shelf)), image);
    EXPECT_EQ(findResourceByUrl<TestResource>(ResourceUrl(QStringLiteral("/old.png"), shelf), 1), older);
    // The typed form gives null when nothing matches, like the untyped one.
    EXPECT_EQ(findResourceByUrl<TestResource>(ResourceUrl(QStringLiteral("/none.png"), shelf), 1), nullptr);

    LogCapture log(QStringLiteral("Find Resource"));
    // Same name and context, another version: a URL without a version now fits two resources.
    // Either is accepted as the answer, and the warning is the sign that the choice was open.
    TestResource* twin = add(QStringLiteral("folder/img.png"), shelf, "v2");
    AbstractResource* first = findResourceByUrl(ResourceUrl(QStringLiteral("/folder/img.png"), shelf));
    EXPECT_TRUE(first == image || first == twin);
    EXPECT_EQ(log.messages(LogSeverity::Warning),
        QStringList({ QStringLiteral("findResourceByUrl has more than one result") }));
}

TEST_F(RegistryFixture, ContextsAreOwnedFoundAndRemovedByTheRegistry)
{
    ResourceContext* a = registry.createContext(QStringLiteral("a"), nullptr);
    ResourceContext* b = registry.createContext(QStringLiteral("b"), nullptr, 0, a);
    EXPECT_EQ(registry.findContext(QStringLiteral("a.b")), b);
    EXPECT_EQ(registry.findContext(QStringLiteral("b")), nullptr);
    // With true the context's own name is compared, with false the full one, and the full name of
    // this context is "a.b".
    EXPECT_TRUE(registry.hasContext(QStringLiteral("b"), true));
    EXPECT_FALSE(registry.hasContext(QStringLiteral("b"), false));
    EXPECT_EQ(registry.contexts().size(), 2);

    TestResource* resource = add(QStringLiteral("r"), b);
    registry.removeContext(b); // the resource keeps its pointer; the registry never touches it again
    EXPECT_EQ(registry.contexts(), QList<ResourceContext*>({ a }));
    ResourceContext stranger(QStringLiteral("s"), nullptr, 0, nullptr);
    // This context was not created by the registry and lives on the stack, so removing it must
    // leave both the list and the object alone.
    registry.removeContext(&stranger);
    EXPECT_EQ(registry.contexts().size(), 1);
    // The search runs without a context filter, so a resource whose context was removed is still
    // found by its name.
    EXPECT_EQ(registry.findResources(nullptr, QStringLiteral("r"), {}, 0), QList<AbstractResource*>({ resource }));
}

TEST_F(RegistryFixture, SignalArgumentsTravelQueuedUnderEveryRegisteredName)
{
    // Qt finds the types of string-based and queued connections by their written name, so the
    // three spellings must lead to one type id; a name that is not registered gives 0.
    for (const char* name : { "WeakResourcePtr", "Qvx::WeakResourcePtr", "WeakRef<AbstractResource>" })
        EXPECT_EQ(QMetaType::type(name), qMetaTypeId<WeakResourcePtr>()) << name;
    EXPECT_NE(QMetaType::type("AbstractResource*"), 0);
    EXPECT_NE(QMetaType::type("Qvx::AbstractResource::Usages"), 0);
    EXPECT_NE(QMetaType::type("Qvx::ResourceMetaData::Key"), 0);
}

TEST_F(RegistryFixture, TheMemoryManagerRunsOnTheThreadItIsGiven)
{
    // 536870912 bytes are 512 MiB, the budget in force until setupMemoryManager gives another one.
    EXPECT_EQ(registry.memoryManager()->budget(), 536870912u);
    QThread loading;
    loading.setObjectName(QStringLiteral("Loading Thread"));
    loading.start();
    registry.setupMemoryManager(1000, &loading);
    EXPECT_EQ(registry.memoryManager()->budget(), 1000u);
    EXPECT_EQ(registry.memoryManager()->thread(), &loading);

    TestResource* resource = add(QStringLiteral("r"), nullptr);
    resource->setSize(10);
    resource->load(); // emitted here, handled there
    // The load signal is handled on the other thread at some later moment, so the test polls for
    // about a second (200 times 5 ms) before the check below decides.
    for (int i = 0; i < 200 && registry.memoryManager()->resourcesInUseOrder().isEmpty(); ++i)
        QThread::msleep(5);
    EXPECT_EQ(registry.memoryManager()->resourcesInUseOrder(), QList<AbstractResource*>({ resource }));
    owners.clear();
    // The manager has to be moved by the thread it lives on, and that thread must still run
    // events, so this comes before quit(). Afterwards the fixture can destroy it from the main
    // thread.
    QMetaObject::invokeMethod(
        registry.memoryManager(), [this] { registry.memoryManager()->moveToThread(qApp->thread()); },
        Qt::BlockingQueuedConnection);
    loading.quit();
    loading.wait();
}

TEST(MemoryBudget, StartUpRule)
{
    constexpr uint64_t GiB = 1073741824ull;
    // An eighth of the memory, but at least 1 GiB: 4 GiB would give 512 MiB and is raised to the
    // minimum, 8 GiB gives exactly 1 GiB, and 32 GiB gives 4 GiB.
    EXPECT_EQ(memoryBudgetForPhysicalMemory(4 * GiB), GiB);
    EXPECT_EQ(memoryBudgetForPhysicalMemory(8 * GiB - 1), GiB);
    EXPECT_EQ(memoryBudgetForPhysicalMemory(8 * GiB), GiB);
    EXPECT_EQ(memoryBudgetForPhysicalMemory(32 * GiB), 4 * GiB);
    // The division rounds down: the 7 odd bytes vanish and 12 GiB + 7 gives 1.5 GiB.
    EXPECT_EQ(memoryBudgetForPhysicalMemory(12 * GiB + 7), (12 * GiB + 7) >> 3);
}

} // namespace
} // namespace Qvx::ResourcesTest
