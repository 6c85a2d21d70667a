/*
 * Turns the engine's computing flag into timing records, a posted interface event and hang
 * reports. The direct handler refreshes the record and posts the event; the queued handler then
 * drives two single-shot timers and a repeating one that samples progress. The hang flag ties them
 * together: the hang timer sets it, and a later stop or reset() clears it. Until setSource()
 * supplies the flag getter, the engine counts as idle.
 */
#include "painteditor/src/EngineStatusMonitor.h"

#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"

namespace Qvx {

EngineStatusMonitor::EngineStatusMonitor()
{
    activity_.idleSince.start();
    hangTimer_.setSingleShot(true);
    hangTimer_.setInterval(kHangMs);
    stopHangTimer_.setSingleShot(true);
    stopHangTimer_.setInterval(kStopHangMs);
    progressTimer_.setInterval(kProgressMs);
    connect(&hangTimer_, &QTimer::timeout, this, &EngineStatusMonitor::onHangDetected);
    connect(&stopHangTimer_, &QTimer::timeout, this, &EngineStatusMonitor::stopHang);
    connect(&progressTimer_, &QTimer::timeout, this, &EngineStatusMonitor::updateComputationProgress);
}

void EngineStatusMonitor::setSource(Source source)
{
    source_ = std::move(source);
}

bool EngineStatusMonitor::computing() const
{
    return source_.isComputing && source_.isComputing();
}

void EngineStatusMonitor::reset()
{
    hang_ = false;
    hangTimer_.stop();
    stopHangTimer_.stop();
    progressTimer_.stop();
    emit computationProgress(0.f);
}

void EngineStatusMonitor::onEngineStatusChanged()
{
    const bool busy = computing();
    if (busy) {
        activity_.computing.start();
    } else {
        // A stop without an earlier start keeps the previous duration: the invalid timer measures nothing.
        if (activity_.computing.isValid())
            activity_.lastComputationMs = activity_.computing.elapsed();
        activity_.computing.invalidate();
        activity_.idleSince.restart();
    }
    if (K7AppState* state = K7AppState::instance()) {
        const PaintEngineStatusEvent event(busy);
        state->postEvent(&event);
    }
}

void EngineStatusMonitor::onEngineStatusChangedQueued()
{
    updateHangStatus();
    if (!computing())
        emit computationEnd();
}

void EngineStatusMonitor::updateHangStatus()
{
    if (computing()) {
        // start() on a running timer restarts it: computing statuses at 0 and 400 ms put the
        // timeout at 900 ms.
        hangTimer_.start();
        stopHangTimer_.stop();
        if (hang_ && progressTimer_.isActive()) {
            progressTimer_.stop();
            emit computationProgress(-1.f);
        }
        return;
    }
    // A reported hang lasts 125 ms more, so a computation that follows within that time takes the
    // report over before 0 is sent.
    if (!hangTimer_.isActive()) {
        if (hang_)
            stopHangTimer_.start();
        return;
    }
    hangTimer_.stop();
    if (hang_) {
        hang_ = false;
        progressTimer_.stop();
        emit computationProgress(0.f);
    }
}

void EngineStatusMonitor::onHangDetected()
{
    // Already stopped when the timer fired; called directly, it counts as that timeout.
    hangTimer_.stop();
    if (!hang_) {
        progressTimer_.start();
        // The repeating timer first fires after 250 ms, so the first value is sent by hand.
        updateComputationProgress();
    }
    hang_ = true;
}

void EngineStatusMonitor::stopHang()
{
    stopHangTimer_.stop();
    hang_ = false;
    progressTimer_.stop();
    emit computationProgress(0.f);
}

void EngineStatusMonitor::updateComputationProgress()
{
    if (!source_.progress)
        return;
    const auto [done, expected] = source_.progress();
    // 3 of 4 outputs give 0.75; an expected count of 0 gives 0 instead of a division by zero.
    emit computationProgress(expected == 0 ? 0.f : float(done) / float(expected));
}

} // namespace Qvx
