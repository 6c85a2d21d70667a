// The result binding forwards the engine's "dirty" of a delivered output to whoever connected to it, on the
// connecting object's thread even when the engine reports from its own.
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineResultBinding.h"
#include "paintengine/src/core/EngineResult.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace Qvx {
namespace {

TEST(EngineResultDirty, TheBindingForwardsTheEnginesNoticeToTheConnectingThread)
{
    auto registry = std::make_shared<EngineResultRegistry>();
    auto engine = std::make_unique<PaintEngine::EngineResult>(11);
    PaintEngine::EngineResult& result = *engine;
    EngineResultBinding binding(std::move(engine), registry);
    QObject context;
    int notices = 0;
    const QMetaObject::Connection connection = binding.connectDirty(&context, [&] {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        ++notices;
    });
    ASSERT_TRUE(connection);

    result.markDropped();
    EXPECT_EQ(notices, 1);
    std::thread([&] { result.markDropped(); }).join();
    EXPECT_EQ(notices, 1) << "queued to the context's thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(binding.isDirty());

    QObject::disconnect(connection);
    result.markDropped();
    EXPECT_EQ(notices, 2);
}

} // namespace
} // namespace Qvx
