#pragma once

// Keeps previews paused while the paint engine computes and for 300 ms after it stops: state 0 holds nothing,
// 1 holds one count of the previews pause lock, 2 still holds it while the release timer runs. A computing
// status within those 300 ms keeps the count.
//
// Threads: the GUI thread only; the engine's status signal reaches it there.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace Qvx {

class EngineIntegration;

class EngineComputingLocker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReleaseDelayMs = 300;

    EngineComputingLocker();
    // Releases a count still held.
    ~EngineComputingLocker() override;

    // Null gives state 0. Disconnects from the previous engine first.
    void setEngine(EngineIntegration* engine);
    // The same for any object with an engineStatusChanged() signal and its computing flag.
    void setEngine(QObject* engine, std::function<bool()> isComputing);
    int state() const { return state_; }
    bool isTimerActive() const { return timer_.isActive(); }

public slots:
    void onTimeout();
    void onEngineStatusChanged();

private:
    void applyState(int requested);

    QTimer timer_;
    QPointer<QObject> engine_;
    std::function<bool()> isComputing_;
    QMetaObject::Connection connection_;
    int state_ = 0;
};

} // namespace Qvx
