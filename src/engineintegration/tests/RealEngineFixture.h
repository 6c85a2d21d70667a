#pragma once

// The integration fixture over the paint engine's own front end instead of the fake: the OpenGL manager gives
// the test thread and the engine thread contexts of one share group, and the services create the real binding.

#include "IntegrationFixture.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"

#include <functional>

namespace EngineIntegrationTest {

class RealEngineFixture : public IntegrationTest
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<QGLManager_>();
        QString message;
        ASSERT_TRUE(manager->isInitialized(&message)) << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        ASSERT_TRUE(OglUtils::initializeGl());
        IntegrationTest::SetUp();
        manager->createThreadContext(&thread, false);
    }
    void TearDown() override
    {
        IntegrationTest::TearDown();
        manager.reset();
    }
    // `made` runs on every binding created, before the integration hands it a document.
    EngineIntegrationServices realServices(std::function<void(EngineFrontEndBinding&)> made = {})
    {
        EngineIntegrationServices s = services();
        s.createEngine
            = [this, made](const PaintEngine::EngineBudgets& budgets, QThread* engineThread, const char* name) {
                  std::unique_ptr<IEngineFrontEnd> created = EngineFrontEndBinding::create(budgets, engineThread, name);
                  real = static_cast<EngineFrontEndBinding*>(created.get());
                  if (made)
                      made(*real);
                  return created;
              };
        return s;
    }

    std::unique_ptr<QGLManager_> manager;
    EngineFrontEndBinding* real = nullptr;
};

} // namespace EngineIntegrationTest
