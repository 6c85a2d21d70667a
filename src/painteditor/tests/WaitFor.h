#pragma once

// Runs the event loop until the condition holds or the time is up; whether it holds. No QTest here: its GUI
// part brings Qt's GL headers, which the GL-side headers of the including tests must precede.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace Qvx::test {

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return condition();
}

} // namespace Qvx::test
