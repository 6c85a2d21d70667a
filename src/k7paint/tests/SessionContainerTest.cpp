// The session store the application installs: imports are written into its own folder and kept once; without
// a temporary root there is no store, and the reason is logged.

#include "k7paint/src/SessionContainer.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/tests/ShelfTestSupport.h"
#include "utils/src/TempDirManager.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(SessionContainer, ImportsAreWrittenIntoTheSessionAndKeptOnce)
{
    ResourcesTest::RegistryScope scope;
    ResourcesTest::ShelfWithStone shelf(*scope.registry);
    {
        // Another test may have left the process without a log manager.
        LogManager_::createInstance();
        ResourcesTest::LogCapture log(QStringLiteral("Main"));
        EXPECT_FALSE(createSessionContainer(QStringLiteral("session")));
        EXPECT_EQ(log.messages(LogSeverity::Error),
            QStringList { QStringLiteral("Failed to create a temp dir for ResourceContainer session") });
    }

    TempDirManager_::createInstance(false);
    {
        std::unique_ptr<SessionResourceContainer> session = createSessionContainer(QStringLiteral("session"));
        ASSERT_TRUE(session);
        AbstractResource* stone = shelf.stone.get();
        const WeakRef<AbstractResource> imported
            = session->importResource(Owner<AbstractResource>(std::move(shelf.stone)));
        EXPECT_EQ(imported.rawPointer(), stone);
        EXPECT_TRUE(scope.registry->findContext(QStringLiteral("session")));
        // The same image again is the one already held.
        Owner<ResourceImage> again = ResourceImage::create(
            QStringLiteral("stone.png"), QUrl(QStringLiteral("/stone.image")), shelf.context, "ab12.image");
        ASSERT_TRUE(again);
        EXPECT_EQ(session->importResource(Owner<AbstractResource>(std::move(again))).rawPointer(), stone);
    }
    TempDirManager_::destroyInstance();
}

} // namespace
} // namespace Qvx
