// The resources container: keys and duplicates, re-keying on renames, saving into a session's own folder, the
// error without a temporary root, the destruction order, and adds from a worker while renames arrive.

#include "resources/src/ResourcesContainer.h"

#include "ResourceTestSupport.h"
#include "ShelfTestSupport.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "utils/src/TempDirManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace Qvx {
namespace {

using ResourcesTest::TestResource;

// The same name and version as a TestResource, of another class.
class OtherTestResource : public TestResource
{
    Q_OBJECT

public:
    using TestResource::TestResource;
};

Owner<AbstractResource> resource(const QString& name, const QByteArray& version = "v1")
{
    return Owner<AbstractResource>(ownResource(new TestResource(name, nullptr, version)));
}

// "name@version" of every stored resource, in the order forEach gives them.
QStringList listing(const ResourcesContainer& container)
{
    QStringList names;
    container.forEach([&names](AbstractResource* stored) {
        names << stored->name() + QLatin1Char('@') + QString::fromLatin1(stored->version());
    });
    return names;
}

struct ContainerFixture : ResourcesTest::ShelfFixture
{
    ContainerFixture() { TempDirManager_::createInstance(false); }
    ~ContainerFixture() override { TempDirManager_::destroyInstance(); }
};

TEST_F(ContainerFixture, KeysDuplicatesAndRenames)
{
    ResourcesContainer container(QStringLiteral("folder"), 1, nullptr);
    ASSERT_TRUE(container.context());
    EXPECT_EQ(container.rootContext(), container.context());

    Owner<AbstractResource> first = resource(QStringLiteral("b"));
    AbstractResource* firstRaw = first.get();
    const WeakRef<AbstractResource> stored = container.add(std::move(first));
    EXPECT_EQ(stored.rawPointer(), firstRaw);
    EXPECT_EQ(firstRaw->context(), container.context()) << "a resource without a context takes the container's";

    struct
    {
        const char* what;
        Owner<AbstractResource> owner;
        bool sameAsFirst;
    } rows[] = {
        { "the same file again", resource(QStringLiteral("b")), true },
        { "another class, same key",
            Owner<AbstractResource>(ownResource(new OtherTestResource(QStringLiteral("b"), nullptr, "v1"))), false },
        { "another version", resource(QStringLiteral("b"), "v0"), false },
        { "another name", resource(QStringLiteral("a")), false },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        AbstractResource* raw = row.owner.get();
        const WeakRef<AbstractResource> answer = container.add(std::move(row.owner));
        EXPECT_EQ(answer.rawPointer() == firstRaw, row.sameAsFirst);
        if (!row.sameAsFirst) {
            EXPECT_EQ(answer.rawPointer(), raw);
        }
    }
    EXPECT_EQ(container.size(), 4);
    EXPECT_EQ(listing(container), (QStringList { "b@v0", "a@v1", "b@v1", "b@v1" })) << "version, then name";

    // Renamed: found under its new name, gone from its old key.
    firstRaw->rename(QStringLiteral("c"));
    QCoreApplication::processEvents();
    EXPECT_EQ(container.add(resource(QStringLiteral("c"))).rawPointer(), firstRaw);
    const WeakRef<AbstractResource> fresh = container.add(resource(QStringLiteral("b")));
    EXPECT_NE(fresh.rawPointer(), firstRaw);
    EXPECT_EQ(container.size(), 5);

    // A resource of another context renamed leaves the index alone.
    const QStringList before = listing(container);
    stone->rename(QStringLiteral("pebble.png"));
    QCoreApplication::processEvents();
    EXPECT_EQ(listing(container), before);

    // An empty function fails on the first resource.
    EXPECT_THROW(container.forEach(std::function<void(AbstractResource*)>()), std::bad_function_call);
}

TEST_F(ContainerFixture, SessionSavesIntoItsOwnFolderWhichGoesWithIt)
{
    QString folder;
    {
        ResourcesContainer session(QStringLiteral("session"), 1, nullptr);
        folder = session.temporaryFolderPath();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("resource-container")));
        ASSERT_TRUE(session.context()->archive());
        const auto files = [&folder] {
            int count = 0;
            for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
                ++count;
            return count;
        };

        // Without the flag nothing is written.
        session.add(resource(QStringLiteral("kept")));
        EXPECT_EQ(files(), 0);
        // With it, on the container's own thread, the image is written there (its signals reach the slot while
        // the add runs) and points there afterwards.
        Owner<ResourceImage> image = std::move(stone);
        AbstractResource* raw = image.get();
        const WeakRef<AbstractResource> saved
            = session.add(Owner<AbstractResource>(std::move(image)), ResourcesContainer::SaveIntoContainer);
        EXPECT_EQ(saved.rawPointer(), raw);
        EXPECT_GT(files(), 0);
        EXPECT_EQ(session.size(), 2);

        // A container over a given archive makes no folder.
        ResourcesContainer shelfFolder(QStringLiteral("shelf2"), 1, shelfSpace.folder.get());
        EXPECT_TRUE(shelfFolder.temporaryFolderPath().isEmpty());
        EXPECT_EQ(shelfFolder.context()->archive(), shelfSpace.folder.get());
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the temporary folder goes with the container";

    // Without a temporary root no container is made.
    TempDirManager_::destroyInstance();
    try {
        ResourcesContainer none(QStringLiteral("session"), 1, nullptr);
        ADD_FAILURE() << "made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to create a temp dir for ResourceContainer session");
    }
    TempDirManager_::createInstance(false);
}

TEST_F(ContainerFixture, AddsFromAWorkerWhileRenamesArrive)
{
    ResourcesContainer container(QStringLiteral("crawled"), 1, nullptr);
    constexpr int kCount = 200;
    std::atomic<int> added { 0 };
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; i < kCount; ++i) {
            container.add(resource(QStringLiteral("r%1").arg(i)));
            added.fetch_add(1);
        }
    }));
    worker->start();
    int renamed = 0;
    while (!worker->isFinished() || renamed < added.load()) {
        container.forEach([&renamed](AbstractResource* stored) {
            if (!stored->name().startsWith(QLatin1Char('x'))) {
                stored->rename(QStringLiteral("x") + stored->name());
                ++renamed;
            }
        });
        QCoreApplication::processEvents();
        if (worker->isFinished() && renamed >= kCount)
            break;
    }
    ASSERT_TRUE(worker->wait(30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(container.size(), kCount);
    const QStringList names = listing(container);
    EXPECT_EQ(names.filter(QRegularExpression(QStringLiteral("^xr\\d+@v1$"))).size(), kCount);
    // Every resource is found again under its new name.
    EXPECT_EQ(container.add(resource(QStringLiteral("xr7"))).rawPointer() != nullptr, true);
    EXPECT_EQ(container.size(), kCount);
}

} // namespace
} // namespace Qvx

#include "ResourcesContainerTest.moc"
