/*
 * Each counted frame takes the gate's hold if it is not yet held and restarts a one-shot timer,
 * whose timeout gives the hold back.
 */
#include "painteditor/src/PreviewsComputingLocker.h"

#include "previews/src/PreviewsComputingGate.h"

namespace Qvx {

PreviewsComputingLocker::PreviewsComputingLocker(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kHoldMs);
    connect(&timer_, &QTimer::timeout, this, &PreviewsComputingLocker::onTimeout);
}

PreviewsComputingLocker::~PreviewsComputingLocker()
{
    if (locked_)
        PreviewsComputingGate::instance().release();
}

void PreviewsComputingLocker::onFrame()
{
    if (skipNext_) {
        skipNext_ = false;
        return;
    }
    if (!locked_) {
        PreviewsComputingGate::instance().hold();
        locked_ = true;
    }
    // Starting a running timer restarts it, so a steady run of frames keeps one hold until 300 ms
    // after the last.
    timer_.start();
}

void PreviewsComputingLocker::onTimeout()
{
    if (!locked_)
        return;
    PreviewsComputingGate::instance().release();
    locked_ = false;
}

} // namespace Qvx
