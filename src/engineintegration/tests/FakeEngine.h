#pragma once

// A paint engine for the integration's tests: it works on its own thread, delivers every registered output
// that was asked for (kind other than 0) one by one, then ends the frame, emitting from that thread as the
// real engine does. It can be stalled before a frame, refuses requests for chosen uids, honours the output
// hold, and records what it was asked and whether a GL context was current when each result was deleted.

#include "engineintegration/src/IEngineFrontEnd.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace EngineIntegrationTest {

using namespace Qvx;

class FakeEngine;
struct ReleaseCounts;

class FakeResult : public IEngineResult
{
public:
    FakeResult(FakeEngine* engine, uint64_t id, const OutputRequest& request, const OutputOptions& options);
    ~FakeResult() override;

    uint64_t id() const override { return id_; }
    int status() const override { return status_.load(); }
    bool isDirty() const override { return dirty_.load(); }
    uint64_t textureBytes() const override;
    void collectDirty(DirtyRegion& region) const override;
    EngineTexture texture() override;
    EngineTexture takeTexture() override;

    void markDirty() { dirty_ = true; }

    FakeEngine* engine_; // null once the engine is gone
    ReleaseCounts* orphanCounts_ = nullptr;
    const uint64_t id_;
    const OutputRequest request_;
    const OutputOptions options_;
    std::atomic<int> status_ { NothingDelivered };
    std::atomic<bool> dirty_ { false };
    bool pending_ = false; // under the engine's mutex
    bool inDelivery_ = false;
};

// Outlives the engine, so that its tear-down can be checked too.
struct ReleaseCounts
{
    std::atomic<int> deleted { 0 };
    std::atomic<int> inContext { 0 };
};

struct Registration
{
    OutputRequest request;
    OutputOptions options;
};

class FakeEngine : public IEngineFrontEnd
{
public:
    FakeEngine(QThread* thread, ReleaseCounts* counts);
    ~FakeEngine() override;

    void setDocument(const Object& document) override { document_ = document; }
    void setProjectNode(const QVariant&) override { }
    void setSceneResources(const SceneResources&) override { }
    void update(const Object& document, const DocumentChanges& changes) override;
    std::unique_ptr<IEngineResult> registerOutput(const OutputRequest& request, const OutputOptions& options) override;
    std::unique_ptr<IEngineResult> registerOutput(
        const MaterialRenderRequest& request, const OutputOptions& options) override;
    void requestRender(const RenderOptions& options) override;
    void cancelRender() override;
    void waitIdle() override;
    void holdOutputs() override;
    void releaseOutputs() override;
    bool isHoldingOutputs() const override { return held_.load(); }
    std::pair<uint64_t, uint64_t> computationProgress() const override { return { progressDone, progressExpected }; }
    // Records the budgets with whether the engine's signals were blocked and a frame ran meanwhile.
    void setBudgets(const std::array<uint64_t, 6>& budgets) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        budgetChanges.push_back({ budgets, signalsBlocked(), framesWaiting_ != 0 });
    }
    struct BudgetChange
    {
        std::array<uint64_t, 6> budgets;
        bool signalsBlocked;
        bool duringFrame;
    };
    std::vector<BudgetChange> budgetChanges;
    // What computationProgress answers.
    std::atomic<uint64_t> progressDone { 0 };
    std::atomic<uint64_t> progressExpected { 2 };
    uint64_t liveParticleCount(uint64_t emitterUid) const override;

    // Frames wait before they start while stalled.
    void setStalled(bool stalled);
    // Blocks until the engine thread waits under an output hold.
    bool waitUntilHeld(int timeoutMs);
    void refuse(uint64_t uid) { refused_.insert(uid); }
    void setBytesPerOutput(uint64_t bytes) { bytesPerOutput_ = bytes; }
    // Off: tiled outputs arrive complete (status 3). On: the first delivery of an output after a document
    // update is coarse (status 4, tiled), a repeat of it is the refined whole texture.
    void setCoarseFirst(bool on) { coarseFirst_ = on; }
    // The live particles of a physics emitter, by its uid (0 when never set).
    void setLiveParticles(uint64_t emitterUid, uint64_t count);

    std::vector<Registration> registrations() const;
    std::vector<RenderOptions> renders() const;
    int updateCount() const;
    int liveResults() const;

private:
    friend class FakeResult;
    void runFrame();
    void forget(FakeResult* result);

    QThread* thread_;
    ReleaseCounts* counts_;
    QObject* worker_;
    Object document_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<FakeResult*> results_;
    std::vector<Registration> registrations_;
    std::vector<RenderOptions> renders_;
    std::set<uint64_t> refused_;
    std::map<uint64_t, uint64_t> liveParticles_;
    uint64_t nextId_ = 1000;
    uint64_t bytesPerOutput_ = 0;
    int framesWaiting_ = 0;
    int updates_ = 0;
    std::set<std::pair<uint64_t, int32_t>> deliveredSinceUpdate_;
    bool coarseFirst_ = false;
    bool stalled_ = false;
    bool cancel_ = false;
    bool waitingUnderHold_ = false;
    std::atomic<bool> held_ { false };
};

} // namespace EngineIntegrationTest
