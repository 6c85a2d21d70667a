#pragma once

// What the paint viewer core makes of the engine's status changes: the activity record the viewers pace their
// redraws with, a PaintEngineStatusEvent posted to the interface at every change, and hang detection: a
// computation that runs 500 ms without a status change is reported with its progress every 250 ms, -1 (busy)
// when a new computing status arrives meanwhile, and 0 125 ms after it stops; computationEnd() follows every
// queued status change that finds the engine idle.
//
// The core connects the integration's engineStatusChanged() twice: directly to onEngineStatusChanged() (so the
// record and the event are current before any queued handler) and queued to onEngineStatusChangedQueued().
//
// Threads: the GUI thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>

namespace Qvx {

// How long the last computation took and since when the engine is idle.
struct EngineActivity
{
    int64_t lastComputationMs = 0;
    // Valid while the engine computes.
    QElapsedTimer computing;
    // Restarted when the engine stops computing.
    QElapsedTimer idleSince;
};

class EngineStatusMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHangMs = 500;
    static constexpr int kStopHangMs = 125;
    static constexpr int kProgressMs = 250;

    // The engine's computing flag and its (done, expected) outputs; either may be empty while no engine exists.
    struct Source
    {
        std::function<bool()> isComputing;
        std::function<std::pair<uint64_t, uint64_t>()> progress;
    };

    EngineStatusMonitor();

    void setSource(Source source);
    const EngineActivity& activity() const { return activity_; }
    bool isHang() const { return hang_; }
    bool isProgressActive() const { return progressTimer_.isActive(); }
    bool isHangTimerActive() const { return hangTimer_.isActive(); }
    bool isStopHangTimerActive() const { return stopHangTimer_.isActive(); }
    // Ends a report at once (a project closed): clears the hang flag, stops the progress and emits 0.
    void reset();

public slots:
    void onEngineStatusChanged();
    void onEngineStatusChangedQueued();
    void updateHangStatus();
    void onHangDetected();
    void stopHang();
    void updateComputationProgress();

signals:
    void computationProgress(float progress);
    void computationEnd();

private:
    bool computing() const;

    Source source_;
    EngineActivity activity_;
    QTimer hangTimer_;
    QTimer stopHangTimer_;
    QTimer progressTimer_;
    bool hang_ = false;
};

} // namespace Qvx
