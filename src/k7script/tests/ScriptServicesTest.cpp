/*
 * Checks a global registry that owns at most one service per type, and the project check of the
 * application service kept in it. The first test follows services through registering, replacing
 * and destroying, with a counter that each deleted service raises. The second moves the core
 * application through its project states and asks the service after each step. Registry and core
 * application are global state, so each test has to leave them destroyed for the next.
 */
#include "k7script/src/ScriptServices.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7script/src/ApplicationService.h"

#include <gtest/gtest.h>

using namespace Qvx;

namespace {

// Counts its deletions, so that replacing and destroying can be seen.
class CountedService : public ScriptService
{
public:
    // The counter belongs to the caller and must outlive the service, whose destructor writes to
    // it.
    explicit CountedService(int* deleted)
        : deleted_(deleted)
    {
    }
    ~CountedService() override { ++*deleted_; }

private:
    int* deleted_;
};

// A second type, to show that a lookup goes by type and doesn't return whatever is registered.
class OtherService : public ScriptService
{
};

class ScriptServicesTest : public ::testing::Test
{
public:
    // Also runs when an ASSERT ends a test early, so the next one still starts without a registry.
    ~ScriptServicesTest() override { ScriptServices::destroy(); }
};

} // namespace

TEST_F(ScriptServicesTest, OneOwnedServicePerTypeWhileTheRegistryLives)
{
    int deleted = 0;
    EXPECT_FALSE(ScriptServices::exists());
    ScriptServices::registerService(std::make_unique<CountedService>(&deleted));
    EXPECT_EQ(deleted, 1) << "without a registry a service dies at once";
    EXPECT_EQ(ScriptServices::service<CountedService>(), nullptr);

    ScriptServices::create();
    EXPECT_TRUE(ScriptServices::exists());
    EXPECT_EQ(ScriptServices::service<CountedService>(), nullptr) << "never registered";
    ScriptServices::registerService(std::make_unique<CountedService>(&deleted));
    CountedService* first = ScriptServices::service<CountedService>();
    ASSERT_NE(first, nullptr);
    ScriptServices::create();
    EXPECT_EQ(ScriptServices::service<CountedService>(), first) << "a second create keeps the first registry";

    // The count goes from 1 to 2 here: the newcomer lives, and the one it replaces is deleted.
    ScriptServices::registerService(std::make_unique<CountedService>(&deleted));
    EXPECT_EQ(deleted, 2) << "the replaced service is deleted";
    EXPECT_NE(ScriptServices::service<CountedService>(), nullptr);
    EXPECT_EQ(ScriptServices::service<OtherService>(), nullptr) << "types do not mix";
    ScriptServices::registerService(std::make_unique<OtherService>());
    EXPECT_NE(ScriptServices::service<OtherService>(), nullptr);

    ScriptServices::destroy();
    // Only the last CountedService adds to the count; OtherService dies too but doesn't count.
    EXPECT_EQ(deleted, 3);
    EXPECT_FALSE(ScriptServices::exists());
    EXPECT_EQ(ScriptServices::service<OtherService>(), nullptr) << "a late caller finds nothing";
    ScriptServices::destroy(); // twice is harmless
}

TEST_F(ScriptServicesTest, OnlyALoadedProjectPassesTheProjectCheck)
{
    using App = K7CoreApplication_;
    ScriptServices::create();
    ScriptServices::registerService(std::make_unique<ApplicationService>());
    const ApplicationService* service = ScriptServices::service<ApplicationService>();
    ASSERT_NE(service, nullptr);
    // `error` starts with a known text, so "loaded untouched" also proves that a successful check
    // leaves it alone.
    const auto check = [&] {
        QString error = "untouched";
        const bool loaded = service->checkProjectLoaded(error);
        return (loaded ? "loaded " : "refused ") + error.toStdString();
    };

    // An earlier test may have made the core application. existingInstance() only looks, while
    // instance() makes one, so the order of the next lines matters.
    App::destroyInstance();
    EXPECT_EQ(check(), "refused No project loaded") << "no core application";
    EXPECT_EQ(App::existingInstance(), nullptr) << "the check creates none";
    App* app = App::instance();
    EXPECT_EQ(check(), "refused No project loaded") << "closed";
    ASSERT_TRUE(app->createProject(QString()));
    EXPECT_EQ(check(), "loaded untouched");
    ASSERT_TRUE(app->doAction(App::LOCK_PROJECT));
    EXPECT_EQ(check(), "refused No project loaded") << "locked while saving";
    ASSERT_TRUE(app->doAction(App::CLOSE_PROJECT));
    EXPECT_EQ(check(), "refused No project loaded") << "closed again";
    App::destroyInstance();
}
