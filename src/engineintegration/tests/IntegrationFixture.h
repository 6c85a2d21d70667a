/*
 * Runs an integration against the fake engine and records what it logs and signals. SetUp prepares
 * the log, the document and the running thread, but no integration: a test first adapts the
 * document or the services, then calls build. After that it makes edits, spins the event loop so
 * that work queued to the test thread gets done, and compares the counters, kept subsets and the
 * engine's records. TearDown takes the integration down while the engine thread still runs.
 */
#pragma once

// A document of one used texture set (sceneMaterialUID 101, log2 size 9 by 9) whose main stack has two
// channels, an engine thread, and an integration built over them with the fake engine; the data change listener carries
// the edits.

#include "FakeEngine.h"
#include "data/src/DataContext.h"
#include "engineintegration/src/EngineIntegration.h"
#include "paintedition/src/IEditionDelegate.h"
#include "log/src/LogManager.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace EngineIntegrationTest {

using Qvx::PaintData::EnumBase;
using Qvx::PaintData::Int2;

// Processes events until `done` holds; false after `ms` (a guard against hangs, not a measurement).
// The output kinds of registrations, in order.
inline std::vector<int> kindsOf(const std::vector<Registration>& registrations)
{
    std::vector<int> out;
    for (const Registration& r : registrations)
        out.push_back(r.options.kind);
    return out;
}

inline bool spinUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any event is processed, so one that already holds returns at
    // once. Time is checked only between rounds, so a slow condition or event handler can overrun
    // the limit.
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

class LogLines : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        // Messages may come from the engine thread while the test reads, so each access goes
        // through the mutex.
        QMutexLocker lock(&mutex);
        lines << channel + ": " + message;
    }
    // Lines holding `text`, and `prefix` too when given.
    int count(const QString& text, const QString& prefix = QString())
    {
        QMutexLocker lock(&mutex);
        int n = 0;
        // Both texts may stand anywhere in the line. As lines are stored as "channel: message", a
        // channel name works as prefix.
        for (const QString& line : lines)
            n += line.contains(text) && line.contains(prefix) ? 1 : 0;
        return n;
    }
    QStringList all()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }
    QMutex mutex;
    QStringList lines;
};

class IntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogManager_::createInstance();
        LogManager_::installMessageHandler();
        log = QSharedPointer<LogLines>::create();
        LogManager_::instance()->addDelegate(log);
        LogManager_::instance()->stopBuffering();

        Qvx::PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        // The log2 size 9 makes the texture set 512 x 512 texels. The stack's channel pairs are
        // type, then format.
        material = addMaterial(101, 9);
        stack = addStack(material, "", { { 1, 0 }, { 2, 1 } });
        thread.setObjectName("GL Render Thread");
        thread.start();
    }
    void TearDown() override
    {
        // The fake engine's destructor makes a blocking call to its thread, which would never
        // return once the event loop has quit. The log delegate goes last, so messages from the
        // tear-down are still collected.
        integration.reset();
        thread.quit();
        thread.wait();
        LogManager_::instance()->removeDelegate(log);
    }

    Object append(Object owner, const std::string& member, const std::string& className)
    {
        // Attached while still empty; callers fill it in through the returned handle, which refers
        // to the same object in the document.
        Object made = context.createObject(className);
        owner.appendObject(member, made);
        return made;
    }
    Object addMaterial(uint64_t uid, int log2Size)
    {
        Object made = append(document, "materials", "DataMaterial");
        made.setPrimitive("sceneMaterialUID", Primitive(uid));
        made.setPrimitive("resolutionLog2", Primitive(Int2(log2Size, log2Size)));
        return made;
    }
    Object addStack(Object owner, const std::string& label, std::initializer_list<std::pair<int, int>> channels)
    {
        Object made = append(owner, "stacks", "DataMaterialStack");
        made.setPrimitive("label", Primitive(label));
        made.setObject("stack", context.createObject("DataStackLayers"));
        // Channels are appended in list order, which fixes the indices by which a test can remove
        // them.
        for (const auto& [type, format] : channels)
            addChannel(made, type, format);
        return made;
    }
    Object addChannel(Object owner, int type, int format)
    {
        Object channel = append(owner, "channels", "DataChannel");
        channel.setPrimitive("type", Primitive(EnumBase(type)));
        channel.setPrimitive("format", Primitive(EnumBase(format)));
        return channel;
    }
    static Int2 resolutionOf(const Object& m) { return m.getPrimitive("resolutionLog2").int2Value(); }

    EngineIntegrationServices services()
    {
        EngineIntegrationServices s;
        // Ownership of the engine goes to the caller, while the fixture keeps a plain pointer for
        // the test to steer it. That pointer dangles once the integration has destroyed the
        // engine.
        s.createEngine = [this](const PaintEngine::EngineBudgets& budgets, QThread* engineThread, const char*) {
            createdBudgets = budgets;
            auto made = std::make_unique<FakeEngine>(engineThread, &releases);
            engine = made.get();
            return made;
        };
        // Fixed at 16 GiB, 17179869184 bytes, instead of asking the machine. The cast comes before
        // the shift because 16 << 30 does not fit an int.
        s.systemMemoryBytes = uint64_t(16) << 30;
        s.machineRamBytes = uint64_t(16) << 30;
        s.glRenderer = "llvmpipe";
        return s;
    }
    void build(int mode, unsigned flags, EngineIntegrationServices s)
    {
        // The signals are connected only after construction, so whatever the constructor emits is
        // not counted. On a second call the new integration is built before the old one is
        // destroyed.
        integration = std::make_unique<EngineIntegration>(
            mode, &thread, SceneResources(), &context, "TEST", flags, std::move(s));
        QObject::connect(integration.get(), &EngineIntegration::engineStatusChanged, [this] { ++statusChanges; });
        QObject::connect(integration.get(), &EngineIntegration::resultsUpdated, [this] { ++resultsUpdates; });
        // Without a context object these lambdas run directly in the thread that emits.
        QObject::connect(integration.get(), &EngineIntegration::resultsSubsetUpdated, [this](const RenderResults& r) {
            if (keepSubsets)
                subsets.push_back(r);
        });
    }
    void build(int mode, unsigned flags) { build(mode, flags, services()); }
    bool frameEnds()
    {
        // Also true at once when the engine is not busy, so it says something about a frame only
        // after that frame was requested.
        return spinUntil([this] { return !integration->isEngineBusy(); });
    }

    QSharedPointer<LogLines> log;
    DataContext context;
    Object document, material, stack;
    QThread thread;
    // Declared before subsets and so destroyed after them: results kept there can outlive the
    // engine and still count their deletion here.
    ReleaseCounts releases;
    FakeEngine* engine = nullptr;
    PaintEngine::EngineBudgets createdBudgets {};
    std::unique_ptr<EngineIntegration> integration;
    int statusChanges = 0;
    int resultsUpdates = 0;
    // Kept subsets hold their results until the test ends.
    bool keepSubsets = true;
    std::vector<RenderResults> subsets;
};

} // namespace EngineIntegrationTest
