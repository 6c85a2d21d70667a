/*
 * Turns the engine's busy flag into at most one hold on the shared previews gate. Status signals
 * and engine changes are reduced to a requested state that applyState compares with the current
 * one; the single-shot timer ends the delayed release.
 */
#include "painteditor/src/EngineComputingLocker.h"

#include "engineintegration/src/EngineIntegration.h"
#include "previews/src/PreviewsComputingGate.h"

namespace Qvx {

EngineComputingLocker::EngineComputingLocker()
{
    timer_.setSingleShot(true);
    timer_.setInterval(kReleaseDelayMs);
    connect(&timer_, &QTimer::timeout, this, &EngineComputingLocker::onTimeout);
}

EngineComputingLocker::~EngineComputingLocker()
{
    if (state_ != 0)
        PreviewsComputingGate::instance().release();
}

void EngineComputingLocker::setEngine(EngineIntegration* engine)
{
    // The lambda may outlive the engine, so it tests a QPointer and reports not busy once the
    // engine is gone.
    QPointer<EngineIntegration> guarded(engine);
    setEngine(engine, [guarded] { return guarded && guarded->isEngineBusy(); });
}

void EngineComputingLocker::setEngine(QObject* engine, std::function<bool()> isComputing)
{
    disconnect(connection_);
    engine_ = engine;
    isComputing_ = engine ? std::move(isComputing) : std::function<bool()>();
    if (engine)
        connection_ = connect(engine, SIGNAL(engineStatusChanged()), this, SLOT(onEngineStatusChanged()));
    // Requests 0, not 2, when idle: switching to an idle engine drops a held count at once,
    // without the delay.
    applyState(engine_ && isComputing_ && isComputing_() ? 1 : 0);
}

void EngineComputingLocker::onEngineStatusChanged()
{
    applyState(engine_ && isComputing_ && isComputing_() ? 1 : 2);
}

void EngineComputingLocker::onTimeout()
{
    if (state_ == 1)
        PreviewsComputingGate::instance().release();
    else if (state_ == 2) {
        timer_.stop();
        PreviewsComputingGate::instance().release();
    }
    state_ = 0;
}

// Pairs not listed change nothing. Busy, idle, then busy again after 100 ms goes 1, 2, 1: hold is
// called once, and stopping the timer prevents the release.
void EngineComputingLocker::applyState(int requested)
{
    if (state_ == 0 && requested == 1) {
        PreviewsComputingGate::instance().hold();
        state_ = 1;
    } else if (state_ == 1 && requested == 0) {
        PreviewsComputingGate::instance().release();
        state_ = 0;
    } else if (state_ == 1 && requested == 2) {
        timer_.start();
        state_ = 2;
    } else if (state_ == 2 && requested == 0) {
        timer_.stop();
        PreviewsComputingGate::instance().release();
        state_ = 0;
    } else if (state_ == 2 && requested == 1) {
        timer_.stop();
        state_ = 1;
    }
}

} // namespace Qvx
